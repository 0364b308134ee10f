/*
 * Shows a title, an explanation and a progress bar while the data is erased, then ends the
 * process. viewDidLoad() starts two independent lines of work: the wipe, which leaves its result
 * in wipeResult_, and the countdown, in which timeDecrease() keeps scheduling itself on the main
 * queue. They meet in finishWhenWiped(), which polls for the result and passes it to end().
 */
#include "ui/auth/LoginAutodestructionViewController.h"

#include <cstdlib>

#include "auth/AppDataEraser.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "ui/auth/LockIconImages.h"

namespace kestrin {

void LoginAutodestructionViewController::viewDidLoad() {
    auto root = view();
    const platform::CGRect b = root->bounds();
    root->setBackgroundColor(platform::UIColor::clearColor());
    // The layout hangs from 22% of the height: in a view 500 high the icon starts at 110, the
    // title at 210, the text at 250 and the bar at 360.
    icon_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(b.size.width / 2 - 40, b.size.height * 0.22, 80, 80));
    icon_->setImage(LockIconImages::lockImage(true, platform::UIColor::whiteColor(), 80));
    root->addSubview(icon_);
    maintitle_ = std::make_shared<platform::UILabel>(platform::CGRectMake(20, b.size.height * 0.22 + 100, b.size.width - 40, 34));
    maintitle_->setText(platform::NSLocalizedString("Auto-destruction"));
    maintitle_->setFont(platform::UIFont::boldSystemFontOfSize(22));
    maintitle_->setTextColor(platform::UIColor::whiteColor());
    maintitle_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(maintitle_);
    explanations_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(30, b.size.height * 0.22 + 140, b.size.width - 60, 90));
    explanations_->setText(platform::NSLocalizedString(
        "Too many wrong passcodes were entered. All the data of the app is being erased."));
    explanations_->setNumberOfLines(0);
    explanations_->setFont(platform::UIFont::systemFontOfSize(16));
    explanations_->setTextColor(platform::UIColor::whiteColor());
    explanations_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(explanations_);
    progressBar_ = std::make_shared<platform::UIProgressView>();
    progressBar_->setFrame(platform::CGRectMake(40, b.size.height * 0.22 + 250, b.size.width - 80, 4));
    progressBar_->setProgress(0);
    root->addSubview(progressBar_);

    std::weak_ptr<LoginAutodestructionViewController> weak =
        std::static_pointer_cast<LoginAutodestructionViewController>(shared_from_this());
    // The log line is written even if the controller is gone by then; the result is kept only
    // while it lives.
    deleteAllApplicationDataWithCompletion([weak](bool wiped) {
        DDLogInfo("auto-destruction: the wipe {}", wiped ? "succeeded" : "failed");
        if (auto self = weak.lock()) self->wipeResult_ = wiped;
    });
    startCountDown();
}

void LoginAutodestructionViewController::deleteAllApplicationDataWithCompletion(std::function<void(bool)> completion) {
    AppDataEraser::eraseAllWithCompletion(std::move(completion));
}

void LoginAutodestructionViewController::startCountDown() {
    autoDestructionTime_ = kCountDownSeconds;
    timeDecrease();
}

void LoginAutodestructionViewController::timeDecrease() {
    // The test is for below zero, so a remaining time of exactly 0 still gets one more tick. From
    // 5 s in steps of 0.01 s this takes about 500 ticks.
    if (autoDestructionTime_ < 0) {
        if (progressBar_) progressBar_->setProgress(1);
        finishWhenWiped(0);
        return;
    }
    // With 3.75 s left this is (5 - 3.75) / 5 = 0.25.
    if (progressBar_) progressBar_->setProgress((kCountDownSeconds - autoDestructionTime_) / kCountDownSeconds);
    autoDestructionTime_ -= static_cast<float>(kTickSeconds);
    std::weak_ptr<LoginAutodestructionViewController> weak =
        std::static_pointer_cast<LoginAutodestructionViewController>(shared_from_this());
    platform::DispatchQueue::main()->after(kTickSeconds, [weak] {
        if (auto self = weak.lock()) self->timeDecrease();
    });
}

void LoginAutodestructionViewController::finishWhenWiped(double waited) {
    // Looked at before the cap, so a result that arrives by the last poll still counts.
    if (wipeResult_) return end(*wipeResult_);
    if (waited >= kWipeWaitCap) {
        DDLogError("auto-destruction: the wipe did not finish in time");
        return end(false);
    }
    std::weak_ptr<LoginAutodestructionViewController> weak =
        std::static_pointer_cast<LoginAutodestructionViewController>(shared_from_this());
    platform::DispatchQueue::main()->after(0.1, [weak, waited] {
        // Adds up the planned delays, not measured time, so late timers stretch the real wait.
        if (auto self = weak.lock()) self->finishWhenWiped(waited + 0.1);
    });
}

void LoginAutodestructionViewController::end(bool wiped) {
    // A handler set by setTerminationHandler() can return, so a second call has to be stopped
    // here.
    if (ended_) return;
    ended_ = true;
    if (terminate_) return terminate_(wiped);
    // The platform offers an app no orderly way to quit: the process ends here.
    std::_Exit(wiped ? EXIT_SUCCESS : EXIT_FAILURE);
}

}  // namespace kestrin
