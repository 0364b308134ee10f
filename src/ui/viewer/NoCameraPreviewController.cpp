/*
 * Builds a screen with a centred message and a Cancel button when its view loads, and closes
 * itself in the way that fits how it was shown. The button reaches the controller through a weak
 * reference only.
 */
#include "ui/viewer/NoCameraPreviewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"

namespace kestrin {

void NoCameraPreviewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString(kTitle));
    auto root = view();
    root->setBackgroundColor(platform::UIColor::whiteColor());
    const auto bounds = root->bounds();
    // In a view of 320 by 480 the label starts at (20, 160) and is 280 wide. The flexible width
    // keeps the side margins when the view is resized, and 0 lines lets the message wrap freely.
    messageLabel_ = std::make_shared<platform::UILabel>(
        platform::CGRectMake(20, bounds.size.height / 3, bounds.size.width - 40, 88));
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    messageLabel_->setText(platform::NSLocalizedString(kMessage));
    messageLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(messageLabel_);
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    // The controller holds its navigation item, which holds the button; a strong reference in the
    // action would close that ring and keep the screen alive.
    std::weak_ptr<NoCameraPreviewController> weak = sharedAs<NoCameraPreviewController>();
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(cancel);
}

void NoCameraPreviewController::cancelButtonPressed() {
    auto navigation = navigationController();
    // The first controller of a stack has none beneath it to go back to, so only a later one is
    // popped; the first, or one without a stack, is dismissed.
    if (navigation && !navigation->viewControllers().empty() && navigation->viewControllers().front().get() != this) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    dismissViewControllerAnimated(true);
}

}  // namespace kestrin
