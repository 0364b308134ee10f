/*
 * Keeps one observer for the whole process behind a mutex. A notification copies it under the lock
 * and calls the copy after unlocking, so an observer may itself call setObserver without deadlock.
 */
#include "platform/foundation/NSUserDefaultsKeyObserver.h"

#include <mutex>

namespace platform {

namespace {

std::mutex& observerMutex() {
    static std::mutex mutex;
    return mutex;
}

NSUserDefaultsKeyObserver::Observer& observerSlot() {
    static NSUserDefaultsKeyObserver::Observer observer;
    return observer;
}

}  // namespace

void NSUserDefaultsKeyObserver::setObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(observerMutex());
    observerSlot() = std::move(observer);
}

void NSUserDefaultsKeyObserver::keyWasChanged(const std::string& suiteName, const std::string& key) {
    Observer observer;
    {
        std::lock_guard<std::mutex> lock(observerMutex());
        observer = observerSlot();
    }
    // An observer replaced by another thread after the copy can still get this call.
    if (observer) observer(suiteName, key);
}

}  // namespace platform
