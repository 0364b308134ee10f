#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIPresentationController.h"

namespace platform {

class UIBarButtonItem;
class UIPopoverPresentationControllerDelegate;

using UIPopoverArrowDirection = unsigned;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionUp = 1 << 0;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionDown = 1 << 1;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionLeft = 1 << 2;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionRight = 1 << 3;
inline constexpr UIPopoverArrowDirection UIPopoverArrowDirectionAny = 15;

// A popover presentation: the anchor (a bar button item, or a rectangle of a
// source view), the permitted arrows and the delegate. The popover lies next to
// its anchor, at the presented controller's preferred size (320 x 480 without one).
class UIPopoverPresentationController : public UIPresentationController {
public:
    using UIPresentationController::UIPresentationController;

    std::shared_ptr<UIView> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<UIView>& view) { sourceView_ = view; }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    std::shared_ptr<UIBarButtonItem> barButtonItem() const { return barButtonItem_.lock(); }
    void setBarButtonItem(const std::shared_ptr<UIBarButtonItem>& item) { barButtonItem_ = item; }
    UIPopoverArrowDirection permittedArrowDirections() const { return arrows_; }
    void setPermittedArrowDirections(UIPopoverArrowDirection arrows) { arrows_ = arrows; }
    std::shared_ptr<UIPopoverPresentationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopoverPresentationControllerDelegate>& d) { delegate_ = d; }
    const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = color; }
    // The popover stays this far inside the container's edges.
    UIEdgeInsets popoverLayoutMargins() const { return margins_; }
    void setPopoverLayoutMargins(UIEdgeInsets margins) { margins_ = margins; }
    // Whether an anchor was given (a popover without one has nowhere to point).
    bool hasAnchor() const { return !sourceView_.expired() || !barButtonItem_.expired(); }

    CGRect frameOfPresentedViewInContainerView() override;
    // Shown as a popover (not adapted to a full screen), a clear view covers the
    // rest of the window: a tap there closes the popover when the delegate
    // agrees, and the delegate hears of it once it is gone.
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionDidEnd(bool completed) override;
    // The view that catches taps outside the popover while it is shown.
    std::shared_ptr<UIView> dimmingView() const { return dimmingView_; }

private:
    void dismissFromTapOutside();
    void removeDimmingView();

    std::shared_ptr<UIView> dimmingView_;
    std::weak_ptr<UIView> sourceView_;
    CGRect sourceRect_;
    UIEdgeInsets margins_;
    std::weak_ptr<UIBarButtonItem> barButtonItem_;
    UIPopoverArrowDirection arrows_ = UIPopoverArrowDirectionAny;
    std::weak_ptr<UIPopoverPresentationControllerDelegate> delegate_;
    std::optional<UIColor> backgroundColor_;
};

}  // namespace platform
