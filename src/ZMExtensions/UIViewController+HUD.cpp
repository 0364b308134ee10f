/*
 * Drives two kinds of feedback: the shared HUD and the loading overlay on a controller's top view.
 * The HUD functions set a content view on ProgressHUD::sharedHUD(), then show it or plan a later
 * hide, and run the caller's closure; since that HUD is one object, a later call replaces the
 * content of an earlier one. The overlay functions pass topView() to showLoading and hideLoading.
 * Errors take the HUD down and go to displayError.
 */
#include "ZMExtensions/UIViewController+HUD.h"

#include <cmath>

#include "ZMExtensions/DispatchMainAfter.h"
#include "ZMExtensions/ProgressHUD.h"
#include "ZMExtensions/ProgressHUDProgressView.h"
#include "ZMExtensions/ProgressHUDSubtitleView.h"
#include "ZMExtensions/ProgressHUDTitleView.h"
#include "ZMExtensions/UIView+LoadingOverlay.h"
#include "ZMExtensions/UIViewController+Alerts.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"

namespace zm {

std::shared_ptr<platform::UIImage> hudCheckmarkImage() {
    platform::assertMainQueue();
    if (auto image = platform::UIImage::imageNamed(kHUDCheckmarkImageName)) return image;
    return ProgressHUD::checkmarkImage();
}

std::shared_ptr<platform::UIImage> hudCrossImage() {
    platform::assertMainQueue();
    if (auto image = platform::UIImage::imageNamed(kHUDCrossImageName)) return image;
    return ProgressHUD::crossImage();
}

void showHUDWithClosure(platform::UIViewController&, double seconds, std::function<void()> completion) {
    platform::assertMainQueue();
    ProgressHUD::sharedHUD()->show(true);
    if (!completion) return;
    // NaN, infinity and negative waits become 0: -2 gives a timer of 0 seconds. Even then
    // completion runs from the timer and not inside this call.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // A timer rather than a sleep: the interface keeps answering while the HUD shows.
    platform::NSTimer::scheduledTimerWithTimeInterval(
        seconds, false, [completion = std::move(completion)](platform::NSTimer&) { completion(); });
}

void showHUDWithClosure(platform::UIViewController&, std::function<void()> closure) {
    platform::assertMainQueue();
    ProgressHUD::sharedHUD()->show(true);
    // Called inside this function, so showProgressHUD, showTitleHUD and showSubtitleHUD also
    // return after their closure has run.
    if (closure) closure();
}

void showProgressHUD(platform::UIViewController& controller, std::function<void()> closure) {
    platform::assertMainQueue();
    // The content goes in before the show, so the HUD does not appear with what an earlier call
    // left in it.
    ProgressHUD::sharedHUD()->setContentView(
        ProgressHUDProgressView::create(platform::UIImage::imageNamed("progress")));
    showHUDWithClosure(controller, std::move(closure));
}

void showTitleHUD(platform::UIViewController& controller, const std::string& title,
                  std::function<void()> completion) {
    platform::assertMainQueue();
    ProgressHUD::sharedHUD()->setContentView(ProgressHUDTitleView::create(title, hudCheckmarkImage()));
    showHUDWithClosure(controller, std::move(completion));
}

void showSubtitleHUD(platform::UIViewController& controller, std::function<void()> closure) {
    platform::assertMainQueue();
    ProgressHUD::sharedHUD()->setContentView(
        ProgressHUDSubtitleView::create(kHUDErrorSubtitle, hudCrossImage()));
    showHUDWithClosure(controller, std::move(closure));
}

void showQuickCheckAndHide(platform::UIViewController& controller, std::function<void()> closure) {
    platform::assertMainQueue();
    ProgressHUD::sharedHUD()->setContentView(
        ProgressHUDTitleView::create(std::nullopt, hudCheckmarkImage()));
    // A strong reference goes into the delayed closure, so the controller lives at least until the
    // hide.
    auto self = controller.sharedAs<platform::UIViewController>();
    dispatchMainAfter(kHUDQuickHideDelay, [self, closure = std::move(closure)] {
        // Hide first, then the closure, so a closure that shows the HUD again is not undone by
        // this hide.
        hideHUD(*self, true);
        if (closure) closure();
    });
}

void showCheckAndHide(platform::UIViewController& controller, const std::optional<platform::Error>& error,
                      std::function<void()> success) {
    platform::assertMainQueue();
    if (error) {
        // Hidden without animation, so no fading HUD overlaps the alert that follows.
        hideHUD(controller, false);
        displayError(controller, *error);
        return;
    }
    showQuickCheckAndHide(controller, std::move(success));
}

void showMessage(platform::UIViewController& controller, const std::optional<platform::Error>& error,
                 const std::optional<std::string>& title, const std::string& message,
                 std::function<void()> success) {
    platform::assertMainQueue();
    // Done on both paths, before either alert; success then hangs on the message alert's button,
    // so it waits for the tap.
    hideHUD(controller, false);
    if (error) {
        displayError(controller, *error);
        return;
    }
    showAlert(controller, title, message, std::move(success));
}

void hideHUD(platform::UIViewController&, bool animated) { ProgressHUD::sharedHUD()->hide(animated); }

std::shared_ptr<platform::UIView> topView(platform::UIViewController& controller) {
    platform::assertMainQueue();
    // The navigation controller's view also holds its bar, so an overlay there covers the bar too.
    if (auto navigation = controller.navigationController()) return navigation->view();
    return controller.view();
}

void showWaiting(platform::UIViewController& controller) { showLoading(topView(controller)); }

void hideWaiting(platform::UIViewController& controller) { hideLoading(topView(controller)); }

void showWaiting(platform::UIViewController& controller, std::function<void()> closure) {
    platform::assertMainQueue();
    showWaiting(controller);
    // Nothing here hides the overlay after the closure; the caller ends it with hideWaiting.
    if (closure) dispatchMainAfter(kHUDQuickHideDelay, std::move(closure));
}

}  // namespace zm
