#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {

class UISplitViewController;

enum class UISplitViewControllerDisplayMode { Automatic = 0, PrimaryHidden, AllVisible, PrimaryOverlay };

// What a split view controller asks and tells its delegate.
class UISplitViewControllerDelegate {
public:
    virtual ~UISplitViewControllerDelegate() = default;
    // True when the delegate dealt with the secondary screen on collapsing.
    virtual bool splitViewControllerCollapseSecondaryViewControllerOntoPrimaryViewController(
        UISplitViewController&, const std::shared_ptr<UIViewController>&, const std::shared_ptr<UIViewController>&) {
        return false;
    }
    // The mode the display-mode button switches to; Automatic leaves the choice to the controller.
    virtual UISplitViewControllerDisplayMode targetDisplayModeForActionInSplitViewController(UISplitViewController&) {
        return UISplitViewControllerDisplayMode::Automatic;
    }
    virtual void splitViewControllerWillChangeToDisplayMode(UISplitViewController&, UISplitViewControllerDisplayMode) {}
    // True when the delegate showed the controller itself.
    virtual bool splitViewControllerShowViewControllerSender(UISplitViewController&,
                                                             const std::shared_ptr<UIViewController>&,
                                                             const UISender&) {
        return false;
    }
    virtual bool splitViewControllerShowDetailViewControllerSender(UISplitViewController&,
                                                                   const std::shared_ptr<UIViewController>&,
                                                                   const UISender&) {
        return false;
    }
};

}  // namespace platform
