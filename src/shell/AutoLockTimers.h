#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/UIApplication.h"

namespace platform {
class NSTimer;
}

namespace kestrin {

class ActivityTrackerLock;
class PasteboardClearing;

// The idle auto-lock and the background lock of the app: the idle timer
// ("autoLockTime" seconds, restarted by activity), the grace-period timer
// ("gracePeriodTime" seconds in the background) and the background tasks that
// keep the app alive for the grace period and for the pasteboard clearing.
// The timers only ask the door ("TryToLockDoor"); the background without a
// grace period forces it ("ForceLockDoor"). Every task begun is ended: by its
// timer, its expiry handler, "pasteBoardCleared" or the return to the
// foreground. Main thread.
class AutoLockTimers : public std::enable_shared_from_this<AutoLockTimers> {
public:
    // `showCover` draws the cover over the window before any lock request; a
    // registered activity tracker holds the background lock; the pasteboard
    // is cleared by a background task when its option is on.
    AutoLockTimers(std::function<void()> showCover, std::shared_ptr<ActivityTrackerLock> activityTracker,
                   std::shared_ptr<PasteboardClearing> pasteboard)
        : showCover_(std::move(showCover)),
          activityTracker_(std::move(activityTracker)),
          pasteboard_(std::move(pasteboard)) {}
    ~AutoLockTimers();
    AutoLockTimers(const AutoLockTimers&) = delete;
    AutoLockTimers& operator=(const AutoLockTimers&) = delete;

    // Stops the idle timer and, when "autoLockTime" is 1 s or more, starts a
    // new one; a value below 1 turns the idle lock off.
    void resetIdleTimer();
    void invalidateIdleTimer();
    // The action of both timers: asks the door to lock, ends the grace task
    // in the background, and restarts the idle timer.
    void autolock();

    static bool isGracePeriodAllowed();
    static long long gracePeriodTime();
    void startGracePeriodTimer();
    void invalidateGracePeriodTimer();

    // Entering the background once the first installation is finished.
    void configureAppForBackgroundModes();
    // Becoming active: stops the grace timer, ends the tasks left running,
    // restarts the idle timer.
    void becameActive();
    void didPasteBoardCleared();

    bool isBackgrounded() const { return isBackgrounded_; }
    void setBackgrounded(bool on) { isBackgrounded_ = on; }
    bool hasIdleTimer() const { return idleTimer_ != nullptr; }
    bool hasGracePeriodTimer() const { return gracePeriodTimer_ != nullptr; }
    platform::UIBackgroundTaskIdentifier gracePeriodBackgroundId() const { return gracePeriodBackgroundId_; }
    platform::UIBackgroundTaskIdentifier pasteboardBackgroundId() const { return pasteboardBackgroundId_; }

    void invalidateGracePeriodBackgroundTaskIfNecessary();
    void invalidatePasteBoardBackgroundTaskIfNecessary();

private:
    std::shared_ptr<platform::NSTimer> scheduleAutolock(double seconds);

    std::function<void()> showCover_;
    std::shared_ptr<ActivityTrackerLock> activityTracker_;
    std::shared_ptr<PasteboardClearing> pasteboard_;
    std::shared_ptr<platform::NSTimer> idleTimer_;
    std::shared_ptr<platform::NSTimer> gracePeriodTimer_;
    platform::UIBackgroundTaskIdentifier gracePeriodBackgroundId_ = platform::UIBackgroundTaskInvalid;
    platform::UIBackgroundTaskIdentifier pasteboardBackgroundId_ = platform::UIBackgroundTaskInvalid;
    bool isBackgrounded_ = false;
};

}  // namespace kestrin
