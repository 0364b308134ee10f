#pragma once

#include <memory>

#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UISplitViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace kestrin {

// A controller that embeds a split view (by its embed segue) whose master is
// always shown over the detail, never beside it: hidden at first, shown with
// a swipe or the display-mode button, 260 points wide at least, its columns
// laid out as on a wide screen. The master (the category list) is told it
// shows as an overlay, and the detail (the item container) that the master
// is its split root. Main thread.
class CustomSplitViewContainer : public platform::UIViewController,
                                 public platform::UISplitViewControllerDelegate {
public:
    static constexpr double kMinimumMasterWidth = 260.0;

    std::shared_ptr<platform::UISplitViewController> embeddedSplitViewController() const { return split_; }
    std::shared_ptr<platform::UIViewController> masterViewController() const { return master_; }

    void viewDidLoad() override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;
    void traitCollectionDidChange(const platform::UITraitCollection& previous) override;
    // The all-visible mode is never chosen here.
    bool isOrientationSupportingAllVisible() const { return false; }

    platform::UISplitViewControllerDisplayMode targetDisplayModeForActionInSplitViewController(
        platform::UISplitViewController& split) override;
    // The split view shows a controller itself.
    bool splitViewControllerShowViewControllerSender(platform::UISplitViewController&,
                                                     const std::shared_ptr<platform::UIViewController>&,
                                                     const platform::UISender&) override {
        return false;
    }

private:
    std::shared_ptr<platform::UISplitViewController> split_;
    std::shared_ptr<platform::UIViewController> master_;
};

}  // namespace kestrin
