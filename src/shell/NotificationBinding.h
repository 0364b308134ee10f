#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSNotificationCenter.h"

namespace kestrin {

// Calls `operation` on the object each time the notification of that name is
// posted (any sender), as long as the object lives and the answered token is
// kept.
template <class T>
[[nodiscard]] std::shared_ptr<platform::NotificationObserver> observeNotification(const std::weak_ptr<T>& object,
                                                                                  const std::string& name,
                                                                                  void (T::*operation)()) {
    return platform::NSNotificationCenter::defaultCenter().addObserverForName(
        name, nullptr, [object, operation](const platform::NSNotification&) {
            if (auto target = object.lock()) ((*target).*operation)();
        });
}

}  // namespace kestrin
