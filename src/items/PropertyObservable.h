#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSNotificationCenter.h"

namespace kestrin {

// Change announcements of named properties, standing in for the platform's
// key-value observation: an observer follows one key and hears a "will
// change" (prior YES) and then a "did change" (prior NO) each time that key is
// announced, and nothing of the other keys. Observers are called on the
// announcing thread, in the order they were added. Not copyable.
class PropertyObservable {
public:
    using KeyObserver = std::function<void(const std::string& key, bool prior)>;

    PropertyObservable() = default;
    virtual ~PropertyObservable() = default;
    PropertyObservable(const PropertyObservable&) = delete;
    PropertyObservable& operator=(const PropertyObservable&) = delete;

    // Follows `key`; the observation lasts as long as the answered token. An
    // empty key follows nothing.
    [[nodiscard]] std::shared_ptr<platform::NotificationObserver> addObserverForKey(const std::string& key,
                                                                                    KeyObserver observer);

    // The two halves of one announcement, and both at once.
    void willChangeValueForKey(const std::string& key);
    void didChangeValueForKey(const std::string& key);
    void triggerChangeValueForKey(const std::string& key);

protected:
    // Called once, when the first key observer is added: a subclass that
    // relays outside notifications to its keys need listen only from then on,
    // as nobody hears its announcements before.
    virtual void keysObservedForTheFirstTime() {}

private:
    void announce(const std::string& key, bool prior);

    platform::NSNotificationCenter observers_;
    bool observed_ = false;
};

}  // namespace kestrin
