/*
 * Turns two time settings and the app's moves between foreground and background into lock
 * requests, sent as notifications. The idle timer and the grace timer share one action,
 * autolock(), which posts the request and starts the idle wait over. Without a registered tracker,
 * entering the background replaces the idle wait with a grace timer and a background task, or
 * forces the lock at once when no grace period is set. becameActive() ends that wait and returns
 * to the idle timer.
 */
#include "shell/AutoLockTimers.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "settings/TimePickerModel.h"
#include "shell/ActivityTrackerLock.h"
#include "common/DoorNotifications.h"
#include "shell/PasteboardClearing.h"

namespace kestrin {

namespace {
void post(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }
std::shared_ptr<platform::UIApplication> application() { return platform::UIApplication::sharedApplication(); }
}  // namespace

AutoLockTimers::~AutoLockTimers() {
    if (idleTimer_) idleTimer_->invalidate();
    if (gracePeriodTimer_) gracePeriodTimer_->invalidate();
}

// The timer fires once and holds only a weak reference, so a pending timer neither keeps this
// object alive nor calls into a destroyed one.
std::shared_ptr<platform::NSTimer> AutoLockTimers::scheduleAutolock(double seconds) {
    std::weak_ptr<AutoLockTimers> weak = weak_from_this();
    return platform::NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak](platform::NSTimer&) {
        if (auto self = weak.lock()) self->autolock();
    });
}

void AutoLockTimers::resetIdleTimer() {
    invalidateIdleTimer();
    // Read anew at each restart, so a changed setting counts from the next reset: 60 starts a 60 s
    // timer, 0 leaves none.
    const long long seconds = TimePickerModel::secondsForPersistentKey(TimePickerModel::kAutoLockTimeKey);
    if (seconds >= 1) idleTimer_ = scheduleAutolock(static_cast<double>(seconds));
}

void AutoLockTimers::invalidateIdleTimer() {
    if (idleTimer_) idleTimer_->invalidate();
    idleTimer_.reset();
}

void AutoLockTimers::autolock() {
    idleTimer_.reset();
    // A grace timer that is still running keeps its pointer, so that it can be stopped later.
    if (gracePeriodTimer_ && !gracePeriodTimer_->isValid()) gracePeriodTimer_.reset();
    // Posted before the background task ends, because the system may suspend the app once no task
    // is left.
    post(kTryToLockDoorNotification);
    if (isBackgrounded_ && isGracePeriodAllowed()) invalidateGracePeriodBackgroundTaskIfNecessary();
    resetIdleTimer();
}

long long AutoLockTimers::gracePeriodTime() {
    return TimePickerModel::secondsForPersistentKey(TimePickerModel::kGracePeriodTimeKey);
}

bool AutoLockTimers::isGracePeriodAllowed() { return gracePeriodTime() > 0; }

void AutoLockTimers::startGracePeriodTimer() {
    invalidateGracePeriodTimer();
    if (isGracePeriodAllowed()) gracePeriodTimer_ = scheduleAutolock(static_cast<double>(gracePeriodTime()));
}

void AutoLockTimers::invalidateGracePeriodTimer() {
    if (gracePeriodTimer_) gracePeriodTimer_->invalidate();
    gracePeriodTimer_.reset();
}

void AutoLockTimers::configureAppForBackgroundModes() {
    isBackgrounded_ = true;
    invalidateIdleTimer();
    // A paired tracker holds the lock open: it locks when the tracker leaves.
    if (!activityTracker_->isActivityTrackerRegistered()) {
        if (isGracePeriodAllowed()) {
            if (showCover_) showCover_();
            // Ends a task left from an earlier call before its id is overwritten; otherwise
            // nothing could end it.
            invalidateGracePeriodBackgroundTaskIfNecessary();
            std::weak_ptr<AutoLockTimers> weak = weak_from_this();
            gracePeriodBackgroundId_ = application()->beginBackgroundTaskWithExpirationHandler([weak] {
                // Stands outside the weak check, so the lock is forced even when this object is
                // gone.
                post(kForceLockDoorNotification);
                if (auto self = weak.lock()) {
                    self->invalidateGracePeriodTimer();
                    self->invalidateGracePeriodBackgroundTaskIfNecessary();
                }
            });
            startGracePeriodTimer();
        } else {
            if (showCover_) showCover_();
            post(kForceLockDoorNotification);
            // The closed door is laid over the window: the cover goes back on top.
            if (showCover_) showCover_();
        }
    }
    if (pasteboard_->isClearPasswordOptionActivated()) {
        invalidatePasteBoardBackgroundTaskIfNecessary();
        std::weak_ptr<AutoLockTimers> weak = weak_from_this();
        // The handler shares ownership of the pasteboard object, so clearing does not depend on
        // this object still living.
        pasteboardBackgroundId_ = application()->beginBackgroundTaskWithExpirationHandler([weak, pasteboard = pasteboard_] {
            pasteboard->clearPasteBoardContentIfAny();
            // Ended here too: nothing of the app's may be left to clear.
            if (auto self = weak.lock()) self->invalidatePasteBoardBackgroundTaskIfNecessary();
        });
    }
}

void AutoLockTimers::becameActive() {
    invalidateGracePeriodTimer();
    invalidateGracePeriodBackgroundTaskIfNecessary();
    invalidatePasteBoardBackgroundTaskIfNecessary();
    resetIdleTimer();
}

void AutoLockTimers::didPasteBoardCleared() { invalidatePasteBoardBackgroundTaskIfNecessary(); }

void AutoLockTimers::invalidateGracePeriodBackgroundTaskIfNecessary() {
    if (gracePeriodBackgroundId_ != platform::UIBackgroundTaskInvalid) {
        application()->endBackgroundTask(gracePeriodBackgroundId_);
    }
    // Resetting the id makes a repeated call harmless, as the timer, the expiry handler and
    // becameActive() may each get here.
    gracePeriodBackgroundId_ = platform::UIBackgroundTaskInvalid;
}

void AutoLockTimers::invalidatePasteBoardBackgroundTaskIfNecessary() {
    if (pasteboardBackgroundId_ != platform::UIBackgroundTaskInvalid) {
        application()->endBackgroundTask(pasteboardBackgroundId_);
    }
    pasteboardBackgroundId_ = platform::UIBackgroundTaskInvalid;
}

}  // namespace kestrin
