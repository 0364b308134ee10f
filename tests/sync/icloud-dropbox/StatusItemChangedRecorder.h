/*
 * Subscribes to the status notification on construction and appends each announced item ID to a
 * public list, which tests search and clear.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "items/ItemStatusManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "sync/icloud-dropbox/iCloudItemStatusManager.h"

namespace kestrin::test {

// The items named by "StatusItemChanged", in the order posted, while it lives.
class StatusItemChangedRecorder {
public:
    StatusItemChangedRecorder()
        : observer_(platform::NSNotificationCenter::defaultCenter().addObserverForName(
              ItemStatusManager::kStatusItemChangedNotification, nullptr,
              [this](const platform::NSNotification& note) {
                  announced.push_back(note.userInfo[iCloudItemStatusManager::kItemIDKey].stringOr());
              })) {}
    // The observer's block holds `this`, so a copy would not receive anything itself.
    StatusItemChangedRecorder(const StatusItemChangedRecorder&) = delete;
    StatusItemChangedRecorder& operator=(const StatusItemChangedRecorder&) = delete;

    std::vector<std::string> announced;

private:
    // Declared after `announced`, so it is released while the list still exists.
    std::shared_ptr<platform::NotificationObserver> observer_;
};

}  // namespace kestrin::test
