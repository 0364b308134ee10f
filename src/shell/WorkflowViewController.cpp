/*
 * Sets up the common parts of a non-table step when its view loads: gradient at the back, clear
 * navigation bar, continue button, then translation. Subclasses choose through
 * shouldHaveContinueButton whether the button shows.
 */
#include "shell/WorkflowViewController.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/UIButton+CUSTOM_GUI.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/UIViewWithGradientAndBackground.h"

namespace kestrin {

void WorkflowViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    textureView_ = std::make_shared<UIViewWithGradientAndBackground>(bounds);
    textureView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                      platform::UIViewAutoresizingFlexibleHeight);
    textureView_->setGradientWithStartColorEndColor(platform::UIColor::whiteColor(),
                                                    WorkflowAppearance::backgroundColor());
    // Index 0 puts the gradient behind the subviews the root already has.
    root->insertSubviewAtIndex(textureView_, 0);
    if (auto navigation = navigationController()) WorkflowAppearance::makeBarTransparent(*navigation->navigationBar(), false);
    continueButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    // The 64 is the button's 44 plus a 20 point margin: on a height of 568 it spans 504 to 548.
    continueButton_->setFrame(platform::CGRectMake(20, bounds.size.height - 64, bounds.size.width - 40, 44));
    continueButton_->setTitle(std::string("Continue"), platform::UIControlStateNormal);
    // The button is created even when hidden, so continueButton() is set after loading. The choice
    // is read only once, here.
    continueButton_->setHidden(!shouldHaveContinueButton());
    root->addSubview(continueButton_);
    CUSTOM_GUI::makeStrechable(continueButton_);
    // Runs last, when the button and its title are already under the root.
    UTIL::translateViewWithTable(root, std::string("Localizable"));
}

platform::UIInterfaceOrientationMask WorkflowViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

}  // namespace kestrin
