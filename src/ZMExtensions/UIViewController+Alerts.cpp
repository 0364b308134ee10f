/*
 * Builds alerts, presents and dismisses controllers and embeds one controller in another, all
 * through the controller passed in. The alert functions share one path: make an alert-style
 * controller, wrap the caller's closures into buttons with action(), add them, then hand the alert
 * to present(). Nothing is kept here between calls; a closure travels with its button. The
 * animated embedding runs the plain one first and adds a fade on top of it.
 */
#include "ZMExtensions/UIViewController+Alerts.h"

#include <map>

#include "ZMExtensions/String+Extensions.h"
#include "ZMExtensions/ZMExtensionsBundle.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace zm {

using platform::UIAlertAction;
using platform::UIAlertActionStyle;
using platform::UIAlertController;
using platform::UIAlertControllerStyle;

namespace {

// A button whose handler runs the closure when there is one.
std::shared_ptr<UIAlertAction> action(const std::string& title, UIAlertActionStyle style,
                                      std::function<void()> closure) {
    // An empty std::function throws when called, so a missing closure leaves the handler empty too
    // instead of being wrapped.
    UIAlertAction::Handler handler;
    if (closure) handler = [closure = std::move(closure)](UIAlertAction&) { closure(); };
    return UIAlertAction::actionWithTitle(title, style, std::move(handler));
}

void present(platform::UIViewController& controller, const std::shared_ptr<UIAlertController>& alert) {
    controller.presentViewController(alert, true);
}

}  // namespace

void showAlert(platform::UIViewController& controller, const std::optional<std::string>& title,
               const std::string& message, std::function<void()> completion) {
    platform::assertMainQueue();
    auto alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyle::Alert);
    alert->addAction(action(localized(kAlertOKKey), UIAlertActionStyle::Default, std::move(completion)));
    present(controller, alert);
}

void displayError(platform::UIViewController& controller, const platform::Error& error) {
    platform::assertMainQueue();
    auto alert = UIAlertController::alertControllerWithTitle(std::nullopt, error.localizedDescription(),
                                                             UIAlertControllerStyle::Alert);
    alert->addAction(action(kErrorAlertButtonTitle, UIAlertActionStyle::Cancel, {}));
    present(controller, alert);
}

void showRetryAlert(platform::UIViewController& controller, const std::string& message,
                    std::function<void()> cancelation, std::function<void()> retry) {
    platform::assertMainQueue();
    auto alert = UIAlertController::alertControllerWithTitle(std::nullopt, message, UIAlertControllerStyle::Alert);
    alert->addAction(action(ZMExtensionsLocalizedString(kRetryAlertRetryKey), UIAlertActionStyle::Default,
                            std::move(retry)));
    alert->addAction(action(ZMExtensionsLocalizedString(kRetryAlertAbortKey), UIAlertActionStyle::Cancel,
                            std::move(cancelation)));
    present(controller, alert);
}

void showTextfieldAlert(platform::UIViewController& controller, const std::optional<std::string>& title,
                        const std::optional<std::string>& message, const std::optional<std::string>& placeHolder,
                        const std::optional<std::string>& defaultValue,
                        std::function<void(const std::string&)> completion) {
    platform::assertMainQueue();
    auto alert = UIAlertController::alertControllerWithTitle(title, message, UIAlertControllerStyle::Alert);
    // The lambda captures the optionals by reference, so it counts on being run before this
    // function returns. An absent value leaves the field untouched rather than setting an empty
    // text.
    alert->addTextFieldWithConfigurationHandler([&](platform::UITextField& field) {
        if (defaultValue) field.setText(*defaultValue);
        if (placeHolder) field.setPlaceholder(*placeHolder);
    });
    // The button holds the alert weakly: the alert holds its buttons.
    std::weak_ptr<UIAlertController> weakAlert = alert;
    std::function<void()> ok;
    if (completion) {
        ok = [weakAlert, completion = std::move(completion)] {
            std::string text;
            // If the alert is gone by the time of the tap, or has no field, completion still runs,
            // with the empty text. The lock also keeps the alert alive while the field is read.
            if (auto alert = weakAlert.lock(); alert && !alert->textFields().empty()) {
                text = alert->textFields().front()->text();
            }
            completion(text);
        };
    }
    alert->addAction(action(localized(kTextfieldAlertOKKey), UIAlertActionStyle::Default, std::move(ok)));
    // Cancel gets no closure, so completion is not told of a cancelled input.
    alert->addAction(action(localized(kTextfieldAlertCancelKey), UIAlertActionStyle::Cancel, {}));
    present(controller, alert);
}

void presentController(platform::UIViewController& controller,
                       const std::shared_ptr<platform::UIViewController>& presented) {
    platform::assertMainQueue();
    controller.presentViewController(presented, true);
}

void dismissController(platform::UIViewController& controller) { controller.dismissViewControllerAnimated(true); }

void addChildViewController(platform::UIViewController& controller,
                            const std::shared_ptr<platform::UIViewController>& child,
                            const std::shared_ptr<platform::UIView>& containerView) {
    platform::assertMainQueue();
    // Containment goes in a fixed order: the parent link first, then the view into the container,
    // then the constraints, and last the child's notice that the move is done. UIKit sends the
    // child willMove by itself on adding, but leaves didMove to the container.
    controller.addChildViewController(child);
    const auto childView = child->view();
    // The view must be in the container before constraints between the two are added there, since
    // both have to belong to one hierarchy.
    containerView->addSubview(childView);
    // Otherwise the autoresizing mask would turn into constraints of its own and clash with the
    // ones below.
    childView->setTranslatesAutoresizingMaskIntoConstraints(false);
    const std::map<std::string, std::shared_ptr<platform::UILayoutItem>> views{{"childView", childView}};
    // One format per axis: a format that fails is logged and skipped, so the other axis is still
    // pinned. With the vertical one failing, the view still gets the container's width.
    for (const char* format : {"V:|[childView]|", "H:|[childView]|"}) {
        platform::Error error;
        const auto constraints =
            platform::NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views, &error);
        if (constraints.empty()) {
            DDLogError("The layout \"{}\" made no constraint: {}", format, error.localizedDescription());
            continue;
        }
        containerView->addConstraints(constraints);
    }
    child->didMoveToParentViewController(controller.sharedAs<platform::UIViewController>());
}

void addChildViewController(platform::UIViewController& controller,
                            const std::shared_ptr<platform::UIViewController>& child,
                            const std::shared_ptr<platform::UIView>& containerView, bool animated) {
    platform::assertMainQueue();
    addChildViewController(controller, child, containerView);
    if (!animated) return;
    const auto childView = child->view();
    // The child is fully embedded by now. The fade ends at 1, whatever alpha the view had before.
    childView->setAlpha(0);
    platform::UIView::animateWithDuration(0.3, [childView] { childView->setAlpha(1); });
}

}  // namespace zm
