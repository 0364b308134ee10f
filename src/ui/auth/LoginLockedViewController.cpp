/*
 * Counts a lock-out down on a repeating one-second timer, rewriting a label at each step and
 * telling a weakly held delegate when 0 is reached. viewDidLoad builds the views from the settings
 * present at that moment and starts the timer, unless the overlay waits for the app. From then on
 * decreaseTime alone changes the remaining time, and it also stops the timer.
 */
#include "ui/auth/LoginLockedViewController.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/auth/AuthColors.h"
#include "ui/auth/LockIconImages.h"

namespace kestrin {

std::string LoginLockedViewController::stillText(long seconds) {
    std::string text = platform::NSLocalizedString("Still %d s.");
    // 15 gives "Still 15 s." A translation without "%d" is returned unchanged, where an unguarded
    // replace would throw.
    if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(seconds));
    return text;
}

LoginLockedViewController::~LoginLockedViewController() {
    // The run loop keeps a scheduled repeating timer alive, so it would go on firing after the
    // overlay is gone.
    if (lockTimer_) lockTimer_->invalidate();
}

void LoginLockedViewController::viewDidLoad() {
    auto root = view();
    const platform::CGRect b = root->bounds();
    root->setBackgroundColor(platform::UIColor::clearColor());
    root->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);

    icon_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(b.size.width / 2 - 40, b.size.height * 0.25, 80, 80));
    root->addSubview(icon_);
    temporaryLockLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(20, b.size.height * 0.25 + 96, b.size.width - 40, 60));
    temporaryLockLabel_->setText(platform::NSLocalizedString("Too many wrong passcodes"));
    temporaryLockLabel_->setFont(platform::UIFont::boldSystemFontOfSize(20));
    temporaryLockLabel_->setNumberOfLines(2);
    temporaryLockLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    temporaryLockLabel_->setAdjustsFontSizeToFitWidth(true);
    root->addSubview(temporaryLockLabel_);
    stillLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(20, b.size.height * 0.25 + 160, b.size.width - 40, 28));
    stillLabel_->setFont(platform::UIFont::systemFontOfSize(18));
    stillLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(stillLabel_);

    // Comes after the views are created, because applyDarkMode skips those that don't exist yet.
    if (isDarkMode_) {
        applyDarkMode();
    } else {
        temporaryLockLabel_->setTextColor(platform::UIColor::whiteColor());
        stillLabel_->setTextColor(platform::UIColor::whiteColor());
        icon_->setImage(LockIconImages::lockImage(false, platform::UIColor::whiteColor(), 80));
    }
    if (waitsForAppUnlock_) {
        stillLabel_->setNumberOfLines(2);
        // Two lines need 48 points of height instead of 28. The return below leaves out the timer,
        // so nothing counts down.
        stillLabel_->setFrame(platform::CGRectMake(20, b.size.height * 0.25 + 160, b.size.width - 40, 48));
        stillLabel_->setText(platform::NSLocalizedString(kUntilAppUnlockText));
        return;
    }
    showRemainingTime();
    std::weak_ptr<LoginLockedViewController> weak =
        std::static_pointer_cast<LoginLockedViewController>(shared_from_this());
    lockTimer_ = platform::NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weak](platform::NSTimer&) {
        if (auto self = weak.lock()) self->decreaseTime();
    });
    // Takes the first step at once: 16 becomes 15 now and 0 after 15 ticks. The timer must already
    // be stored, since a start value of 1 reaches 0 right here and has to stop it.
    decreaseTime();
}

void LoginLockedViewController::applyDarkMode() {
    if (temporaryLockLabel_) temporaryLockLabel_->setTextColor(platform::UIColor::blackColor());
    if (stillLabel_) stillLabel_->setTextColor(platform::UIColor::blackColor());
    if (icon_) icon_->setImage(LockIconImages::lockImage(false, AuthColors::mainTintForLightBackground(), 80));
}

void LoginLockedViewController::showRemainingTime() {
    if (stillLabel_) stillLabel_->setText(stillText(lockRemainingTime_));
}

void LoginLockedViewController::decreaseTime() {
    // Past 0 a further call does nothing, so the delegate isn't told twice. A start value of 0 or
    // less doesn't count down at all.
    if (waitsForAppUnlock_ || lockRemainingTime_ <= 0) return;
    --lockRemainingTime_;
    showRemainingTime();
    if (lockRemainingTime_ > 0) return;
    // Stopped before the delegate is called, as the delegate may remove the overlay in response.
    if (lockTimer_) lockTimer_->invalidate();
    if (auto delegate = delegate_.lock()) delegate->loginLockedControllerDidTimeout();
}

}  // namespace kestrin
