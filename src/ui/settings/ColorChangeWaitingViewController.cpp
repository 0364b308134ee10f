/*
 * Covers the screen with a white view and a centred label, then closes it with a one-shot timer
 * that starts once the view has appeared and is cancelled if the view goes away first.
 */
#include "ui/settings/ColorChangeWaitingViewController.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"
#include "settings/UIFont+kestrin.h"

namespace kestrin {

void ColorChangeWaitingViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::UIColor::whiteColor());
    label_ = std::make_shared<platform::UILabel>(root->bounds());
    label_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    label_->setTextAlignment(platform::NSTextAlignment::Center);
    label_->setFont(customHeadLine());
    label_->setText(platform::NSLocalizedString("Setting tint color..."));
    root->addSubview(label_);
}

void ColorChangeWaitingViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // Appearing again restarts the full kDisplayDuration, so two timers never run side by side.
    if (timer_) timer_->invalidate();
    // The controller owns the timer, so its block holds the controller weakly; a strong reference
    // would keep the controller alive until the timer fired.
    std::weak_ptr<ColorChangeWaitingViewController> weak = sharedAs<ColorChangeWaitingViewController>();
    timer_ = platform::NSTimer::scheduledTimerWithTimeInterval(kDisplayDuration, false, [weak](platform::NSTimer&) {
        if (auto self = weak.lock()) {
            // Dropped before the dismissal, so viewWillDisappear finds no timer left to
            // invalidate.
            self->timer_.reset();
            self->dismissViewControllerAnimated(true);
        }
    });
}

void ColorChangeWaitingViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace kestrin
