/*
 * Builds a split view once, in viewDidLoad, and embeds it as a child that fills this controller's
 * view. The list is both the root of the left navigation controller and the split view's delegate,
 * so it answers the collapse question and puts screens in the right column. Each layout pass
 * copies the bounds to the child again.
 */
#include "ui/settings/SettingContainerController.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UITraitCollection.h"
#include "platform/uikit/UIView.h"
#include "ui/settings/SettingController.h"
#include "ui/settings/SettingsTabLinks.h"

namespace kestrin {

void SettingContainerController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    list_ = std::make_shared<SettingController>();
    split_ = std::make_shared<platform::UISplitViewController>();
    // The detail column starts empty; the list fills it when it appears.
    auto detail = SettingsTabLinks::sharedInstance()->makeDetailNavigationController(
        std::make_shared<platform::UIViewController>());
    split_->setViewControllers({std::make_shared<platform::UINavigationController>(list_), detail});
    split_->setPreferredDisplayMode(platform::UISplitViewControllerDisplayMode::AllVisible);
    split_->setDelegate(list_);
    // UIKit collapses a split view whose width class is compact; forcing regular keeps both
    // columns.
    platform::UITraitCollection regular;
    regular.horizontalSizeClass = platform::UIUserInterfaceSizeClass::Regular;
    regular.verticalSizeClass = platform::UIUserInterfaceSizeClass::Regular;
    setOverrideTraitCollection(regular, split_);
    addChildViewController(split_);
    split_->view()->setFrame(view()->bounds());
    view()->addSubview(split_->view());
    split_->didMoveToParentViewController(sharedAs<platform::UIViewController>());
}

void SettingContainerController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    // Null until viewDidLoad has built it.
    if (split_) split_->view()->setFrame(view()->bounds());
}

}  // namespace kestrin
