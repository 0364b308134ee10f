/*
 * Chooses what an item shares: the one process-wide provider answers if set, otherwise the item's
 * title does, with a mutex guarding the provider between threads.
 */
#include "media/QuickLookActivityItems.h"

#include <mutex>
#include <string>

#include "items/ItemInterationController.h"

namespace kestrin {

namespace {

std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}

QuickLookActivityItems::Provider& provider() {
    static QuickLookActivityItems::Provider p;
    return p;
}

}  // namespace

void QuickLookActivityItems::registerProvider(Provider p) {
    std::lock_guard lock(providerMutex());
    provider() = std::move(p);
}

std::vector<std::any> QuickLookActivityItems::activityItemsForItem(
    const std::shared_ptr<ItemInterationController>& item) {
    // The provider is copied under the lock and called after its release, so it may itself call
    // registerProvider without deadlock.
    Provider p;
    {
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    if (p) return p(item);
    if (!item) return {};
    return {std::any(item->title().value_or(std::string()))};
}

}  // namespace kestrin
