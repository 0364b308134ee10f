/*
 * Takes a launched app through idle time, trips to the background and back, and posted
 * notifications, and checks after each stage whether the door is locked. Time limits are written
 * to the user defaults before launch(), then unlock() opens the vault, so each test controls what
 * the timers find when they start. settle() lets the given number of seconds pass. Several checks
 * follow a notification with no settle() between, so they also require that the lock happens
 * during the post itself. The last test needs no running app and reads the time settings directly.
 */
#include "platform/uikit/UIApplication.h"
#include "settings/PasteBaordManager.h"
#include "settings/TimePickerModel.h"
#include "shell/AutoLockTimers.h"
#include "shell/LaunchScreenCover.h"
#include "store/AuthenticationManagement.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/sharing/SharingSendSteps.h"

namespace kestrin::test {
namespace {

class AutoLockTest : public DoorAppTest {
protected:
    // Stores the seconds as text, the form TimePickerModel parses. The tests call it before
    // launch(), so the value is there from the start.
    static void setTime(const char* key, const char* seconds) {
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(seconds), key);
    }
    // A touch on the open interface.
    void touch() { run("tap All items"); }
};

TEST_F(AutoLockTest, TheIdleTimerLocksAfterItsTimeAndATouchRestartsIt) {
    setTime(TimePickerModel::kAutoLockTimeKey, "60");
    launch();
    unlock();
    // 58 s stays under the 60 s limit. The next check comes 58 + 59 = 117 s after the unlock but
    // 59 s after the touch, so a count the touch had not restarted would have locked by then. Two
    // more seconds make 61 and pass the limit.
    settle(58);
    touch();
    settle(59);
    EXPECT_FALSE(door->isLocked()) << "the touch at 58 s restarted the count";
    settle(2);
    EXPECT_TRUE(door->isLocked());
    EXPECT_TRUE(announced(kLockDoorDidCloseNotification));
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
}

TEST_F(AutoLockTest, TheIdleTimerNeverLocksWhileItemsAreShared) {
    setTime(TimePickerModel::kAutoLockTimeKey, "60");
    launch();
    unlock();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    center.postNotificationName(SharingSendSteps::kStartItemSharing);
    // Five times the idle limit, with no touch in between, so only the started sharing can be what
    // holds the lock back.
    settle(300);
    EXPECT_FALSE(door->isLocked()) << "a send or an import keeps the vault open past the idle time";
    center.postNotificationName(SharingSendSteps::kEndItemSharing);
    // The touch starts a fresh count, so 61 s later the limit is passed whether or not the end of
    // the sharing restarts the timer by itself.
    touch();
    settle(61);
    EXPECT_TRUE(door->isLocked()) << "after the sharing the idle time counts again";
}

TEST_F(AutoLockTest, AnIdleTimeBelowOneSecondNeverLocks) {
    setTime(TimePickerModel::kAutoLockTimeKey, "0");
    launch();
    unlock();
    // More than a day. A zero taken literally would lock at once; here it means that no idle timer
    // exists at all, which the last check confirms.
    settle(100000);
    EXPECT_FALSE(door->isLocked());
    EXPECT_FALSE(app->timers()->hasIdleTimer());
}

TEST_F(AutoLockTest, TheBackgroundWithoutGracePeriodCoversAndLocksAtOnce) {
    launch();
    unlock();
    // No grace period is set, so cover, lock and log-out are all checked straight after the step
    // to the background, without any time passing.
    run("background");
    EXPECT_TRUE(app->isLaunchScreenVisible());
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
    EXPECT_TRUE(announced(kLockDoorDidCloseNotification));
    picture("cover.png");
    run("foreground");
    // The cover may take a moment to go after the return, so its absence is checked a second
    // later. The vault stays locked underneath and asks for the passcode.
    settle(1);
    EXPECT_FALSE(app->isLaunchScreenVisible());
    EXPECT_NE(screenText().find("Enter your passcode"), std::string::npos) << screenText();
}

TEST_F(AutoLockTest, AGracePeriodKeepsTheVaultOpenForItsTimeOnly) {
    setTime(TimePickerModel::kGracePeriodTimeKey, "30");
    launch();
    unlock();
    // The cover goes up even though the vault stays open: it hides the content, while the grace
    // period decides about the lock. The background task keeps the app running so that the lock
    // can still happen when the 30 s are over.
    run("background");
    EXPECT_TRUE(app->isLaunchScreenVisible());
    EXPECT_NE(app->timers()->gracePeriodBackgroundId(), platform::UIBackgroundTaskInvalid);
    // 10 of the 30 s are used, so the return finds the vault open and ends the task.
    settle(10);
    run("foreground");
    settle(1);
    EXPECT_FALSE(door->isLocked());
    EXPECT_FALSE(app->isLaunchScreenVisible());
    EXPECT_EQ(app->timers()->gracePeriodBackgroundId(), platform::UIBackgroundTaskInvalid) << "ended on return";

    run("background");
    // 40 s exceed the 30 s, so the lock falls while the app is still in the background. The task
    // must end there too, because iOS terminates an app that holds a background task past its
    // allowance.
    settle(40);
    EXPECT_TRUE(door->isLocked());
    EXPECT_EQ(app->timers()->gracePeriodBackgroundId(), platform::UIBackgroundTaskInvalid);
    EXPECT_TRUE(platform::UIApplication::sharedApplication()->runningBackgroundTasks().empty());
}

TEST_F(AutoLockTest, AForcedLockRefusedWhileTheTouchScreenIsDisabledRunsWhenEnabled) {
    launch();
    unlock();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    center.postNotificationName(kDisableTouchScreenNotification);
    EXPECT_TRUE(app->touchScreenDisabled());
    center.postNotificationName(kForceLockDoorNotification);
    // The plain request comes after the forced one to show that it does not wipe out the pending
    // forced lock.
    center.postNotificationName(kTryToLockDoorNotification);
    EXPECT_FALSE(door->isLocked());
    EXPECT_TRUE(door->hasPendingForcedLock());
    center.postNotificationName(kEnableTouchScreenNotification);
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
}

TEST_F(AutoLockTest, AForcedLockRefusedInTheBackgroundRunsBeforeTheReturnShowsAnything) {
    launch();
    unlock();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kDisableTouchScreenNotification);
    // No lock notification is posted here: the step to the background asks for the lock itself and
    // is refused. The touch screen is not enabled again before the return, so the return alone has
    // to carry out the lock, and it is checked without a settle().
    run("background");
    EXPECT_FALSE(door->isLocked());
    run("foreground");
    EXPECT_TRUE(door->isLocked());
    EXPECT_FALSE(AuthenticationManagement::isAuthenticated());
}

TEST_F(AutoLockTest, EventsAreDroppedWhileTheTouchScreenIsDisabled) {
    launch();
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kDisableTouchScreenNotification);
    enterCode(kPasscode);
    EXPECT_TRUE(door->isLocked()) << "no digit reached the screen";
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kEnableTouchScreenNotification);
    // The whole code is entered again, since nothing of the first attempt was kept.
    enterCode(kPasscode);
    EXPECT_FALSE(door->isLocked());
}

TEST_F(AutoLockTest, APairedTrackerHoldsTheLock) {
    launch();
    unlock();
    // A reference, so that the assignments below change the slots the running app uses; a copy
    // would leave them as they were.
    auto& hooks = services->slots;
    hooks.isActivityTrackerRegistered = [] { return true; };
    hooks.isPairedActivityTrackerInRange = [] { return true; };
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kTryToLockDoorNotification);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kLockDoorNotification);
    EXPECT_FALSE(door->isLocked()) << "a tracker in range refuses the lock";
    run("background");
    EXPECT_FALSE(door->isLocked()) << "a paired tracker keeps the background from locking";
    EXPECT_FALSE(app->isLaunchScreenVisible());
    run("foreground");
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kForceLockDoorNotification);
    EXPECT_TRUE(door->isLocked()) << "a forced lock ignores the tracker";
}

TEST_F(AutoLockTest, ThePasteboardTaskEndsWhenTheCopiedSecretIsCleared) {
    services->slots.isClearPasswordOptionActivated = [] { return true; };
    launch();
    unlock();
    // The clear-password option was switched on before launch. The task begun here keeps the app
    // alive until the pasteboard is cleared, which the posted notification reports.
    run("background");
    EXPECT_NE(app->timers()->pasteboardBackgroundId(), platform::UIBackgroundTaskInvalid);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(PasteBaordManager::kPasteBoardClearedNotification);
    EXPECT_EQ(app->timers()->pasteboardBackgroundId(), platform::UIBackgroundTaskInvalid);
}

TEST_F(AutoLockTest, TimeSettingsReadAsWholeSeconds) {
    struct Case {
        const char* stored;
        long long seconds;
    };
    // Leading digits count and the rest is ignored, so "30s" gives 30 and "abc" gives 0. A
    // negative number keeps its sign. The last number is beyond the range of long long and gives
    // 0, not the largest value.
    for (const Case& c : {Case{"60", 60}, Case{"0", 0}, Case{"-5", -5}, Case{"abc", 0}, Case{"30s", 30},
                          Case{"99999999999999999999999", 0}}) {
        SCOPED_TRACE(c.stored);
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(c.stored), "gracePeriodTime");
        EXPECT_EQ(TimePickerModel::secondsForPersistentKey("gracePeriodTime"), c.seconds);
    }
    // With nothing stored, the model falls back to its default text, "360", which is six minutes.
    platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey("autoLockTime");
    EXPECT_EQ(TimePickerModel::getCurrentTimeForPersistentKey("autoLockTime"), "360");
    // Takes away the value the loop left in the shared defaults.
    platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey("gracePeriodTime");
}

}  // namespace
}  // namespace kestrin::test
