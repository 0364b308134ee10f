/*
 * Carries key announcements over a private notification center, with the key as the notification
 * name and the will or did half as a flag in its userInfo.
 */
#include "items/PropertyObservable.h"

#include <utility>

namespace kestrin {

namespace {
constexpr const char* kPriorKey = "prior";
}

std::shared_ptr<platform::NotificationObserver> PropertyObservable::addObserverForKey(const std::string& key,
                                                                                      KeyObserver observer) {
    // The center treats an empty name as "every name": never hand it one.
    if (key.empty() || !observer) return std::make_shared<platform::NotificationObserver>();
    auto token = observers_.addObserverForName(key, nullptr, [observer = std::move(observer)](const auto& notification) {
        observer(notification.name, notification.userInfo[kPriorKey].boolOr(false));
    });
    // The flag is set before the hook runs, so an observer added inside the hook does not call it
    // again; the first observer is already registered by then and hears what the hook announces.
    if (!std::exchange(observed_, true)) keysObservedForTheFirstTime();
    return token;
}

void PropertyObservable::willChangeValueForKey(const std::string& key) { announce(key, true); }

void PropertyObservable::didChangeValueForKey(const std::string& key) { announce(key, false); }

void PropertyObservable::triggerChangeValueForKey(const std::string& key) {
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

void PropertyObservable::announce(const std::string& key, bool prior) {
    if (key.empty()) return;
    platform::Value info;
    info.set(kPriorKey, prior);
    observers_.postNotificationName(key, this, info);
}

}  // namespace kestrin
