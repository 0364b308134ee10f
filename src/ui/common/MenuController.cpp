/*
 * Builds a popup menu from a layout, clones its template cell for each button and places the panel
 * beside an anchor view. The view has to be loaded before buttons are added, and in the superview
 * before updateLayout, since positions are worked out in the superview's coordinates. updateLayout
 * first arranges the cells and sizes the panel, then moves the panel to the anchor. A null
 * panelView_ marks a layout that failed to load, and the layout and dismissal methods then do
 * nothing.
 */
#include "ui/common/MenuController.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/NibLayout.h"
#include "platform/uikit/UITextView.h"

namespace kestrin {

using platform::CGPoint;
using platform::CGRect;
using platform::UIView;

namespace {

// Caps of the stretchable panel and cell backgrounds.
constexpr long kCap = 20;
// Margin around the cells.
constexpr double kMargin = 5;

// A view of the wrong class gives null just as a missing one does, so the completeness check in
// loadView catches both.
template <class T>
std::shared_ptr<T> outlet(const std::shared_ptr<UIView>& root, long tag) {
    return std::dynamic_pointer_cast<T>(root->viewWithTag(tag));
}

// The caps keep 20 points at the left and top unstretched, so corners hold their shape as the
// image grows. A null image stays null.
std::shared_ptr<platform::UIImage> stretchable(const std::shared_ptr<platform::UIImage>& image) {
    return image ? image->stretchableImageWithLeftCapWidth(kCap, kCap) : nullptr;
}

}  // namespace

void MenuController::loadView() {
    platform::Error error;
    auto layout = platform::NibLayout::layoutNamed(kLayoutName, nullptr, &error);
    auto root = layout ? layout->instantiate() : nullptr;
    if (root) {
        panelView_ = outlet<UIView>(root, kPanelViewTag);
        arrowTop_ = outlet<platform::UIImageView>(root, kArrowTopTag);
        arrowBottom_ = outlet<platform::UIImageView>(root, kArrowBottomTag);
        backgroundPanel_ = outlet<platform::UIImageView>(root, kBackgroundPanelTag);
        buttonView_ = outlet<UIView>(root, kButtonViewTag);
        buttonBackground_ = outlet<platform::UIImageView>(root, kButtonBackgroundTag);
        buttonLabel_ = outlet<platform::UILabel>(root, kButtonLabelTag);
        buttonButton_ = outlet<platform::UIButton>(root, kButtonButtonTag);
    }
    // All eight outlets are required, because later code uses the arrows and the template's parts
    // after testing no more than panelView_ or isXibLoaded_.
    const bool complete = panelView_ && arrowTop_ && arrowBottom_ && backgroundPanel_ && buttonView_ &&
                          buttonBackground_ && buttonLabel_ && buttonButton_;
    if (!complete) {
        DDLogError("MenuController: the layout {} is missing or incomplete: {}", kLayoutName, error.localizedDescription());
        // Other outlets may have been found, but clearing this one is enough to switch off
        // layoutPanel, refreshlayout and dismiss.
        panelView_.reset();
        platform::UIViewController::loadView();
        return;
    }
    // The template cell is only copied, never shown; its parts follow the
    // cell's width, so that a wide cell is wide inside too.
    buttonView_->setHidden(true);
    for (const auto& part : buttonView_->subviews()) {
        part->setAutoresizingMask(part->autoresizingMask() | platform::UIViewAutoresizingFlexibleWidth);
    }
    // The background follows the panel's size and the lower arrow its bottom.
    backgroundPanel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                          platform::UIViewAutoresizingFlexibleHeight);
    arrowBottom_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleTopMargin);
    setView(root);
}

void MenuController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    // After a failed load isXibLoaded_ stays false, which also keeps createButtonWithIcon from
    // touching missing template parts.
    if (!panelView_) return;
    backgroundPanel_->setImage(stretchable(backgroundPanel_->image()));
    isXibLoaded_ = true;
}

void MenuController::viewDidUnload() { isXibLoaded_ = false; }

// isViewLoaded is asked first because view() would itself load the view.
std::shared_ptr<UIView> MenuController::parentView() { return isViewLoaded() ? view()->superview() : nullptr; }

void MenuController::createButtonWithIcon(std::shared_ptr<platform::UIImage> icon, const std::string& title,
                                          const std::weak_ptr<void>& target, const std::string& selector,
                                          platform::UIControl::Action action) {
    if (!isXibLoaded_) return;
    // The template's hidden flag is deliberately absent from the copied properties, so the clone
    // is visible. Its position is provisional until layoutPanel runs.
    auto cell = std::make_shared<UIView>(buttonView_->bounds());
    cell->setBackgroundColor(buttonView_->backgroundColor());
    cell->setAutoresizingMask(buttonView_->autoresizingMask());
    cell->setContentMode(buttonView_->contentMode());

    // The parts keep the template's frames and autoresizing masks. The flexible width added in
    // loadView stretches them when layoutPanel makes a cell wider than the template.
    auto background = std::make_shared<platform::UIImageView>(buttonBackground_->frame());
    background->setAutoresizingMask(buttonBackground_->autoresizingMask());
    background->setBackgroundColor(buttonBackground_->backgroundColor());
    background->setContentMode(buttonBackground_->contentMode());
    background->setImage(stretchable(buttonBackground_->image()));
    cell->addSubview(background);

    auto label = std::make_shared<platform::UILabel>(buttonLabel_->frame());
    label->setFont(buttonLabel_->font());
    label->setAutoresizingMask(buttonLabel_->autoresizingMask());
    label->setTextAlignment(buttonLabel_->textAlignment());
    label->setTextColor(buttonLabel_->textColor());
    label->setBackgroundColor(buttonLabel_->backgroundColor());
    label->setNumberOfLines(buttonLabel_->numberOfLines());
    label->setLineBreakMode(buttonLabel_->lineBreakMode());
    label->setText(title);
    cell->addSubview(label);

    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setFrame(buttonButton_->frame());
    button->setAutoresizingMask(buttonButton_->autoresizingMask());
    button->showsTouchWhenHighlighted = buttonButton_->showsTouchWhenHighlighted;
    button->setContentHorizontalAlignment(buttonButton_->contentHorizontalAlignment());
    button->contentEdgeInsets = buttonButton_->contentEdgeInsets;
    button->imageEdgeInsets = buttonButton_->imageEdgeInsets;
    button->titleEdgeInsets = buttonButton_->titleEdgeInsets;
    // The button itself carries just an icon, so the title is repeated for accessibility.
    button->setAccessibilityLabel(title);
    if (action) button->addTarget(target, selector, std::move(action), platform::UIControlEventTouchUpInside);
    button->setImage(std::move(icon), platform::UIControlStateNormal);
    // Added last, the button lies above the background and label and receives the touches.
    cell->addSubview(button);

    panelView_->addSubview(cell);
    // The order of this list decides each cell's place in layoutPanel.
    buttonList_.push_back(cell);
}

void MenuController::updateLayout() {
    // This order matters: layoutPanel resets the panel's origin to (0, 0), and refreshlayout needs
    // the new size to position it.
    layoutPanel();
    refreshlayout();
}

void MenuController::layoutPanel() {
    if (!panelView_) return;
    const double bw = buttonView_->frame().size.width;
    const double bh = buttonView_->frame().size.height;
    // Room for the upper arrow is kept even when that arrow is hidden, so cells don't shift
    // between the two placements.
    const double top = arrowTop_->frame().size.height + kMargin;
    const double row1 = top;
    const double row2 = top + bh;
    // With cells 80 wide, the columns start at 5, 85 and 165.
    const auto column = [bw](double i) { return kMargin + i * bw; };
    const auto place = [bh](const std::shared_ptr<UIView>& cell, double x, double y, double width) {
        cell->setFrame({{x, y}, {width, bh}});
    };
    const size_t count = buttonList_.size();
    double contentWidth = 0;
    int rows = 0;
    if (count >= 1 && count <= 3) {
        for (size_t i = 0; i < count; ++i) place(buttonList_[i], column(double(i)), row1, bw);
        contentWidth = double(count) * bw;
        rows = 1;
    } else if (count == 4 || count == 5) {
        // The wide cells sit on the row next to the arrow.
        const double nearRow = isAbove() ? row2 : row1;
        // Depends on isAbove, so for four or five cells the anchor and superview must be set
        // before the layout; without them the wide cells go in the upper row.
        const double farRow = isAbove() ? row1 : row2;
        // The first one or two buttons share the width of three cells. With cells 80 wide, four
        // buttons give one of 240 and five give two of 120; the last three keep the normal width.
        const size_t wide = count - 3;
        const double wideWidth = 3 * bw / double(wide);
        for (size_t i = 0; i < wide; ++i) place(buttonList_[i], kMargin + double(i) * wideWidth, nearRow, wideWidth);
        for (size_t i = 0; i < 3; ++i) place(buttonList_[wide + i], column(double(i)), farRow, bw);
        contentWidth = 3 * bw;
        rows = 2;
    } else if (count == 6) {
        // Fills row by row: index 4 lands in the middle column of the second row.
        for (size_t i = 0; i < 6; ++i) place(buttonList_[i], column(double(i % 3)), i < 3 ? row1 : row2, bw);
        contentWidth = 3 * bw;
        rows = 2;
    }
    // Five cells of 80 x 60 with arrows 10 high give a width of 240 + 10 = 250 and a height of 15
    // + 120 + 10 + 5 = 150. With no cells only margins and arrow room remain.
    panelView_->setFrame({{0, 0},
                          {contentWidth + 2 * kMargin,
                           top + double(rows) * bh + arrowBottom_->frame().size.height + kMargin}});
}

// Either condition is enough: the special tag on the anchor, or an associated view that is a text
// view.
bool MenuController::placedByTouch() const {
    return (actionButton_ && actionButton_->tag() == kTouchAnchorTag) ||
           std::dynamic_pointer_cast<platform::UITextView>(associatedView_) != nullptr;
}

bool MenuController::isAbove() {
    auto parent = parentView();
    if (!actionButton_ || !parent) return false;
    const CGRect bounds = actionButton_->bounds();
    // The centre is converted to the superview's coordinates but compared with the height of the
    // controller's view, so the two must share the same top edge.
    const CGPoint centre = actionButton_->convertPointToView(
        {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2}, parent.get());
    // A centre exactly at half height counts as the upper half, and the panel goes below.
    return centre.y > view()->bounds().size.height / 2;
}

void MenuController::refreshlayout() {
    auto parent = parentView();
    if (!panelView_ || !actionButton_ || !parent) return;
    const CGRect panel = panelView_->frame();
    // The touch point sets the horizontal position in both modes; the anchor's rectangle matters
    // only for the vertical one.
    const CGPoint touch = actionButton_->convertPointToView(touchPoint_, parent.get());
    const CGRect anchor = actionButton_->convertRectToView(actionButton_->bounds(), parent.get());
    const bool byTouch = placedByTouch();
    const bool above = isAbove();
    double y = 0;
    if (above) {
        // For a touch at y 400 and a panel 150 high, y is 400 - 150 - 18 = 232, leaving the gap
        // under the panel. In the other mode the panel's lower edge meets the anchor's top.
        y = byTouch ? touch.y - panel.size.height - kTouchGap : anchor.origin.y - panel.size.height;
    } else {
        y = byTouch ? touch.y + kTouchGap : anchor.origin.y + anchor.size.height;
    }
    // The arrow on the side facing the anchor stays visible: the lower one when the panel is
    // above, the upper one when it is below.
    arrowTop_->setHidden(above);
    arrowBottom_->setHidden(!above);
    const double width = view()->bounds().size.width;
    // Centres the panel on the touch, then keeps it inside the view. With a view 320 wide and a
    // panel of 250, a touch at 300 gives 175, which would end at 425, so x becomes 70; a touch at
    // 50 gives -75, raised to 0.
    double x = std::max(0.0, touch.x - panel.size.width / 2);
    if (x + panel.size.width > width) x = width - panel.size.width;
    panelView_->setFrame({{x, y}, panel.size});
}

void MenuController::dismiss() {
    if (!panelView_) return;
    std::weak_ptr<MenuController> weak = sharedAs<MenuController>();
    UIView::animateWithDuration(
        kDismissDuration, [panel = panelView_] { panel->setAlpha(0); },
        [weak](bool) {
            // If the controller goes during the fade, the delegate is not told. Otherwise this
            // lock keeps it alive throughout the call, even if the delegate drops its own
            // reference.
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->delegate_.lock()) delegate->dismissMenuController(*self);
        });
}

}  // namespace kestrin
