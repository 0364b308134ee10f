#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"

namespace kestrin {

class ActivityStatusManager;

// Counts the record calls under way of one engine (each creation, update,
// deletion and full pass is one) and announces the first start and the last
// end: "syncStatusChanged" with a boolean YES / NO as user info under
// "status" and as the notification's object identity, the status-bar
// manager, and the busy handler (YES at the first start, NO at the last end,
// before the announcements). Main thread.
class SyncOperationCounter {
public:
    static constexpr const char* kSyncStatusChangedNotification = "syncStatusChanged";
    // The user-info key of the boolean that the notification carries.
    static constexpr const char* kStatusKey = "status";
    static constexpr const char* kNotEnoughStorageReason = "Not Enough Storage";
    static constexpr const char* kNoInternetReason = "No internet available";

    using BusyHandler = std::function<void(bool)>;
    explicit SyncOperationCounter(std::shared_ptr<ActivityStatusManager> statusBar, BusyHandler busy = nullptr);

    void startOperation();
    // Never below 0: an end without a start changes nothing.
    void endOperationWithError(const std::optional<platform::Error>& error);
    long operationInProgress() const { return operationInProgress_; }

    // The identities of the notification's object for YES and NO.
    static const void* yesObject();
    static const void* noObject();

private:
    void post(bool syncing);

    std::shared_ptr<ActivityStatusManager> statusBar_;
    BusyHandler busy_;
    long operationInProgress_ = 0;
};

}  // namespace kestrin
