/*
 * Collects reset callbacks under a mutex and runs them from a copied list, so a reset added
 * meanwhile waits for the next resetAll.
 */
#include "platform/foundation/SingletonGroup.h"

#include <utility>

#include "platform/foundation/MutexLock.h"

namespace platform {

void SingletonGroup::add(std::function<void()> reset) {
    if (!reset) return;
    MutexLock lock(mutex_);
    resets_.push_back(std::move(reset));
}

void SingletonGroup::resetAll() const {
    std::vector<std::function<void()>> resets;
    {
        MutexLock lock(mutex_);
        resets = resets_;
    }
    for (const auto& reset : resets) reset();
}

}  // namespace platform
