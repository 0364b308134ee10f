#pragma once

#include <any>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/Value.h"

namespace platform {

// One posted notification: a name, an optional sender and a user-info dictionary.
// The sender is kept only as an identity (a pointer compared for equality).
// User-info entries that are objects rather than property-list values travel
// in `objects` by key, each a std::shared_ptr of a type the poster documents;
// they are held only while the notification is delivered.
struct NSNotification {
    std::string name;
    const void* object = nullptr;
    Value userInfo;
    std::map<std::string, std::any> objects{};
};

// The token of one observation: the observation ends when the token is
// destroyed (or removeObserver is called with it).
class NotificationObserver {
public:
    virtual ~NotificationObserver() = default;
};

// Notifications by name. Observers are called synchronously on the poster's
// thread, in the order they were added. An observer added or removed while a
// notification is being delivered does not change that delivery. Thread-safe.
class NSNotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // Observes `name` (every name when empty) from `object` (any sender when
    // null). The observation lasts as long as the answered token.
    [[nodiscard]] std::shared_ptr<NotificationObserver> addObserverForName(const std::string& name,
                                                                           const void* object,
                                                                           Block block);
    // Observes on behalf of `owner`: the observation ends by itself when the
    // owner is destroyed; the block is never called after that.
    void addObserver(const std::weak_ptr<const void>& owner, const std::string& name,
                     const void* object, Block block);
    // Ends every observation of `owner` (of `name` only when given).
    void removeObserver(const void* owner, const std::string& name = {});
    void removeObserver(const std::shared_ptr<NotificationObserver>& token);

    void postNotification(const NSNotification& notification);
    void postNotificationName(const std::string& name, const void* object = nullptr,
                              const Value& userInfo = {});

private:
    struct Entry;
    Mutex mutex_;
    std::list<std::shared_ptr<Entry>> entries_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
