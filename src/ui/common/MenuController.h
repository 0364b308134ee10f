#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "ui/common/MenuControllerDelegate.h"

namespace kestrin {

// A popup panel of icon buttons with a small arrow, shown next to an anchor
// view: above it when the anchor lies in the lower half of the controller's
// view, below it otherwise. Its look comes from the layout "MenuController"
// (the panel, its background, two arrows and one template button cell); the
// owner adds buttons, which clone the template cell, then calls updateLayout.
// One to three cells make one row, four to six two rows. The owner adds the
// controller's view over its screen and removes it when told of the
// dismissal. Main thread.
class MenuController : public platform::UIViewController {
public:
    // The layout, and the tags of its outlets.
    static constexpr const char* kLayoutName = "MenuController";
    enum OutletTag : long {
        kPanelViewTag = 1,
        kArrowTopTag = 2,
        kArrowBottomTag = 3,
        kBackgroundPanelTag = 4,
        kButtonViewTag = 5,
        kButtonBackgroundTag = 6,
        kButtonLabelTag = 7,
        kButtonButtonTag = 8,
    };
    // An anchor with this tag is placed by the touch point, as a text view is.
    static constexpr long kTouchAnchorTag = 65465794;
    // Distance between a touch point and the panel.
    static constexpr double kTouchGap = 18;

    std::shared_ptr<platform::UIView> actionButton() const { return actionButton_; }
    void setActionButton(std::shared_ptr<platform::UIView> anchor) { actionButton_ = std::move(anchor); }
    std::shared_ptr<platform::UIView> associatedView() const { return associatedView_; }
    void setAssociatedView(std::shared_ptr<platform::UIView> view) { associatedView_ = std::move(view); }
    // In the anchor's coordinates.
    platform::CGPoint touchPoint() const { return touchPoint_; }
    void setTouchPoint(platform::CGPoint point) { touchPoint_ = point; }
    // Held weakly.
    void setDelegate(const std::shared_ptr<MenuControllerDelegate>& delegate) { delegate_ = delegate; }

    // Adds a cell cloned from the template with the image, the title and the
    // button's action (run on touch-up inside while the target lives); does
    // nothing before the layout has loaded.
    void createButtonWithIcon(std::shared_ptr<platform::UIImage> icon, const std::string& title,
                              const std::weak_ptr<void>& target, const std::string& selector,
                              platform::UIControl::Action action);
    // layoutPanel, then refreshlayout.
    void updateLayout();
    // Places the cells in one or two rows and sizes the panel around them
    // (more than six cells keep their frames and give an empty panel).
    void layoutPanel();
    // Puts the panel above or below the anchor, inside the controller's view,
    // and shows the arrow that points at the anchor.
    void refreshlayout();
    // Whether the anchor's centre lies in the lower half of the controller's view.
    bool isAbove();
    // Fades the panel out over 0.3 s, then tells the delegate.
    void dismiss();
    void actionDelete() {}

    bool isXibLoaded() const { return isXibLoaded_; }
    // The superview of the controller's view; null before the view is shown.
    std::shared_ptr<platform::UIView> parentView();
    const std::vector<std::shared_ptr<platform::UIView>>& buttonList() const { return buttonList_; }

    // Outlets, once the view has loaded.
    std::shared_ptr<platform::UIView> panelView() const { return panelView_; }
    std::shared_ptr<platform::UIImageView> arrowTop() const { return arrowTop_; }
    std::shared_ptr<platform::UIImageView> arrowBottom() const { return arrowBottom_; }
    std::shared_ptr<platform::UIImageView> backgroundPanel() const { return backgroundPanel_; }
    std::shared_ptr<platform::UIView> buttonView() const { return buttonView_; }

    // Reads the layout; a layout that cannot be read leaves a plain view and
    // isXibLoaded unset, so no button is ever added.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload();

    static constexpr double kDismissDuration = 0.3;

private:
    bool placedByTouch() const;

    std::shared_ptr<platform::UIView> actionButton_;
    std::shared_ptr<platform::UIView> associatedView_;
    platform::CGPoint touchPoint_;
    std::weak_ptr<MenuControllerDelegate> delegate_;
    std::vector<std::shared_ptr<platform::UIView>> buttonList_;
    bool isXibLoaded_ = false;

    std::shared_ptr<platform::UIView> panelView_;
    std::shared_ptr<platform::UIImageView> arrowTop_;
    std::shared_ptr<platform::UIImageView> arrowBottom_;
    std::shared_ptr<platform::UIImageView> backgroundPanel_;
    std::shared_ptr<platform::UIView> buttonView_;
    std::shared_ptr<platform::UIImageView> buttonBackground_;
    std::shared_ptr<platform::UILabel> buttonLabel_;
    std::shared_ptr<platform::UIButton> buttonButton_;
};

}  // namespace kestrin
