/*
 * Builds the welcome screen in code and reacts to its one button. registerStoryboard hands the
 * storyboard layer a factory that makes a bare controller; the labels and the button exist only
 * once viewDidLoad has run, so their getters answer null before it. The two appearance overrides
 * switch the status bar on the way in and out. A tap runs okButtonPressed, which starts the
 * dismissal and leaves the writing of the flag to its completion.
 */
#include "shell/Kestrin3WelcomeViewController.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/WorkflowAppearance.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

// The storyboard's name is taken from Kestrin3WithingsWelcomeViewController, so changing that
// constant moves this screen too.
void Kestrin3WelcomeViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        Kestrin3WithingsWelcomeViewController::kStoryboardName, kSceneIdentifier,
        [](platform::UIStoryboard&) { return std::make_shared<Kestrin3WelcomeViewController>(); }, true);
}

void Kestrin3WelcomeViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    if (auto navigation = navigationController()) WorkflowAppearance::makeBarTransparent(*navigation->navigationBar(), false);
    auto root = view();
    const platform::CGRect bounds = root->bounds();
    root->setBackgroundColor(WorkflowAppearance::backgroundColor());
    titleLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(20, 90, bounds.size.width - 40, 40));
    titleLabel_->setText(std::string("Welcome to Kestrin 3"));
    titleLabel_->setFont(platform::UIFont::boldSystemFontOfSize(24));
    titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    root->addSubview(titleLabel_);
    detailLabel_ = std::make_shared<platform::UILabel>(platform::CGRectMake(24, 150, bounds.size.width - 48, 220));
    detailLabel_->setText(std::string(
        "Your vault now synchronises between your devices, protects categories with their own password and keeps "
        "a report of every wrong passcode."));
    detailLabel_->setFont(WorkflowAppearance::bodyFont());
    detailLabel_->setNumberOfLines(0);
    detailLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    root->addSubview(detailLabel_);
    okButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    // Measured up from the bottom edge: in a view 667 high the button runs from 577 to 621,
    // leaving 46 below it. The frames are worked out once, from the bounds at load time.
    okButton_->setFrame(platform::CGRectMake(20, bounds.size.height - 90, bounds.size.width - 40, 44));
    okButton_->setTitle(std::string("OK"), platform::UIControlStateNormal);
    okButton_->setTitleColor(WorkflowAppearance::mainTintColor(), platform::UIControlStateNormal);
    // The controller owns the button and the button keeps this handler, so a strong capture would
    // close a cycle and neither would be freed.
    std::weak_ptr<Kestrin3WelcomeViewController> weak = sharedAs<Kestrin3WelcomeViewController>();
    okButton_->addTarget(nullptr, "okButtonPressed:", [weak](platform::UIControl&) {
        if (auto self = weak.lock()) self->okButtonPressed();
    }, platform::UIControlEventTouchUpInside);
    root->addSubview(okButton_);
    UTIL::translateView(root);
}

void Kestrin3WelcomeViewController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::Default, true);
}

void Kestrin3WelcomeViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    // Sets light content outright; the style in force before the screen appeared is not
    // remembered.
    platform::UIApplication::sharedApplication()->setStatusBarStyle(platform::UIStatusBarStyle::LightContent, true);
}

void Kestrin3WelcomeViewController::okButtonPressed() {
    dismissViewControllerAnimated(true, [] {
        // Runs as the dismissal's completion, so an app that ends before then leaves the flag
        // unset.
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setBool(true, kWelcomeScreenKestrin3Key);
        defaults->synchronize();
    });
}

}  // namespace kestrin
