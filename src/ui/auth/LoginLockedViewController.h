#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UIViewController.h"
#include "ui/auth/LoginLockedViewControllerDelegate.h"

namespace platform {
class NSTimer;
class UILabel;
class UIImageView;
}  // namespace platform

namespace kestrin {

// The lock-out overlay: a lock, the title and "Still %d s.", counting down one
// step a second from `lockRemainingTime` − 1 to 0; at 0 the delegate is told.
// Its host sets the mode, the delegate and (for a lock-out resumed after a
// relaunch) the starting time before the view loads. An overlay that waits
// for the app's unlock (the extension's, past the app's limit of wrong codes)
// shows kUntilAppUnlockText instead and never ends by itself. Main thread.
class LoginLockedViewController : public platform::UIViewController {
public:
    static constexpr long kDefaultLockTime = 16;
    static constexpr const char* kUntilAppUnlockText = "Open Kestrin to try again.";
    // "Still %d s." with the number, after translation.
    static std::string stillText(long seconds);

    ~LoginLockedViewController() override;

    void viewDidLoad() override;

    void setDelegate(const std::weak_ptr<LoginLockedViewControllerDelegate>& delegate) { delegate_ = delegate; }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }
    long lockRemainingTime() const { return lockRemainingTime_; }
    // The value the countdown starts from (the first one shown is one less).
    void setLockRemainingTime(long seconds) { lockRemainingTime_ = seconds; }
    bool waitsForAppUnlock() const { return waitsForAppUnlock_; }
    void setWaitsForAppUnlock(bool on) { waitsForAppUnlock_ = on; }

    // One step of the countdown.
    void decreaseTime();
    void applyDarkMode();

    std::shared_ptr<platform::UILabel> temporaryLockLabel() const { return temporaryLockLabel_; }
    std::shared_ptr<platform::UILabel> stillLabel() const { return stillLabel_; }

private:
    void showRemainingTime();

    std::weak_ptr<LoginLockedViewControllerDelegate> delegate_;
    bool isDarkMode_ = false;
    long lockRemainingTime_ = kDefaultLockTime;
    bool waitsForAppUnlock_ = false;
    std::shared_ptr<platform::NSTimer> lockTimer_;
    std::shared_ptr<platform::UILabel> temporaryLockLabel_;
    std::shared_ptr<platform::UILabel> stillLabel_;
    std::shared_ptr<platform::UIImageView> icon_;
};

}  // namespace kestrin
