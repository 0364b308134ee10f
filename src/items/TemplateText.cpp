/*
 * Looks up template texts through a replaceable localizer, or in the main bundle when none is set;
 * a mutex guards the shared slot.
 */
#include "items/TemplateText.h"

#include <mutex>

#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {
std::mutex& localizerMutex() {
    static std::mutex mutex;
    return mutex;
}
TemplateText::Localizer& localizerSlot() {
    static TemplateText::Localizer localizer;
    return localizer;
}
}  // namespace

void TemplateText::setLocalizer(Localizer localizer) {
    std::lock_guard lock(localizerMutex());
    localizerSlot() = std::move(localizer);
}

std::string TemplateText::localize(const std::string& key) {
    Localizer localizer;
    {
        std::lock_guard lock(localizerMutex());
        // Copied under the lock but called outside it, so a localizer may itself call setLocalizer
        // without a deadlock.
        localizer = localizerSlot();
    }
    if (localizer) return localizer(key, kTable);
    return platform::NSBundle::mainBundle().localizedStringForKey(key, "", kTable);
}

}  // namespace kestrin
