#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSNotificationCenter.h"

namespace platform {
class NSTimer;
}

namespace kestrin {

// Where the synchronisation activity would be shown in the status bar. The
// app shows no such indicator: every operation is accepted and does nothing,
// so the engine, the viewers and the lock screen can call it freely. One
// shared instance, made at launch; main thread.
class ActivityStatusManager : public std::enable_shared_from_this<ActivityStatusManager> {
public:
    static std::shared_ptr<ActivityStatusManager> sharedInstance();

    ActivityStatusManager() = default;
    ActivityStatusManager(const ActivityStatusManager&) = delete;
    ActivityStatusManager& operator=(const ActivityStatusManager&) = delete;

    // Starts following "syncStatusChanged" (once).
    void observeSyncStatus();
    void networkActivityStatusChanged(const platform::NSNotification& notification);

    void startCloudKitDownload() {}
    void cloudKitDownloadingWithProgress(double) {}
    void cloudKitSynchFailedWithReason(const std::string&) {}
    void cloudKitDownloadFinished() {}
    void stopCloudKitSynchroStatus() {}
    void startStatusTimer() {}
    void invalidateStatusTimer() {}
    void hideStatusBarTemporaryAnimated(bool) {}
    void showStatusBarBackAfterHideTemporary() {}

    bool isStatusDisplayed() const { return isStatusDisplayed_; }

private:
    bool isStatusDisplayed_ = false;
    bool observing_ = false;
    std::shared_ptr<platform::NSTimer> statusTimer_;
};

}  // namespace kestrin
