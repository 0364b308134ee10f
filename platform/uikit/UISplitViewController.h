#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UISplitViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

class UIBarButtonItem;

// A primary (master) and a secondary (detail) screen side by side on a
// regular-width screen. The display mode says whether the primary column shows
// beside, over or not at all; on a compact width (a phone) the split view is
// collapsed and shows the primary screen only, pushing details onto it.
class UISplitViewController : public UIViewController {
public:
    UISplitViewController();

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers);
    UISplitViewControllerDisplayMode preferredDisplayMode() const { return preferredDisplayMode_; }
    void setPreferredDisplayMode(UISplitViewControllerDisplayMode mode);
    // The mode in force: the preferred one, or for Automatic all visible in
    // landscape and primary hidden in portrait.
    UISplitViewControllerDisplayMode displayMode() const;
    bool isCollapsed() const;
    // The button that switches the primary column (made on first use).
    std::shared_ptr<UIBarButtonItem> displayModeButtonItem();
    bool presentsWithGesture = true;
    double minimumPrimaryColumnWidth = 320;
    double maximumPrimaryColumnWidth = 320;
    double preferredPrimaryColumnWidthFraction = -1;
    double primaryColumnWidth() const;
    std::shared_ptr<UISplitViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISplitViewControllerDelegate>& d) { delegate_ = d; }

    void showViewController(const std::shared_ptr<UIViewController>& controller, const UISender& sender) override;
    void showDetailViewController(const std::shared_ptr<UIViewController>& controller,
                                  const UISender& sender) override;
    void loadView() override;
    void viewWillLayoutSubviews() override;

private:
    void changeDisplayMode(UISplitViewControllerDisplayMode mode);
    void placeChildren();

    std::vector<std::shared_ptr<UIViewController>> controllers_;
    UISplitViewControllerDisplayMode preferredDisplayMode_ = UISplitViewControllerDisplayMode::Automatic;
    std::optional<UISplitViewControllerDisplayMode> currentMode_;
    std::shared_ptr<UIBarButtonItem> displayModeButtonItem_;
    std::weak_ptr<UISplitViewControllerDelegate> delegate_;
};

}  // namespace platform
