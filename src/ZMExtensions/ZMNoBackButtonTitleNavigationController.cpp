#include "ZMExtensions/ZMNoBackButtonTitleNavigationController.h"

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"

namespace zm {

void ZMNoBackButtonTitleNavigationController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    setDelegate(sharedAs<platform::UINavigationControllerDelegate>());
}

void ZMNoBackButtonTitleNavigationController::viewWillAppear(bool animated) {
    UINavigationController::viewWillAppear(animated);
    // The platform tells the delegate about the root as the stack first shows;
    // the stand-in does not, so the root is handled here.
    if (delegate().get() != static_cast<platform::UINavigationControllerDelegate*>(this)) return;
    if (auto top = topViewController()) navigationControllerWillShowViewControllerAnimated(*this, top, animated);
}

void ZMNoBackButtonTitleNavigationController::navigationControllerWillShowViewControllerAnimated(
    platform::UINavigationController&, const std::shared_ptr<platform::UIViewController>& viewController, bool) {
    if (!viewController) return;
    viewController->navigationItem()->setBackBarButtonItem(
        std::make_shared<platform::UIBarButtonItem>(std::string(kBlankBackTitle), platform::UIBarButtonItemStyle::Plain));
}

}  // namespace zm
