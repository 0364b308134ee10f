/*
 * Scrolls by moving the bounds origin and turns a pan into drag, paging and settling. Every move
 * made here goes through setContentOffset, which tells the subclass hook and then the delegate. On
 * release the resting place is worked out first, the delegate may change it, refresh controls see
 * the offset as the finger left it, and only then does the view jump to the target. The gesture is
 * attached when the view enters a window.
 */
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIRefreshControl.h"
#include "platform/uikit/UIScrollViewDelegate.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// Finger speeds (points per second) above which a released drag turns the page.
constexpr double kPageFlickVelocity = 300;

}  // namespace

UIScrollView::UIScrollView() : UIScrollView(CGRectZero) {}

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame) { setClipsToBounds(true); }

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    // An unchanged offset ends here, so neither the hook nor the delegate hears of a move that did
    // not happen.
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(CGPoint offset, bool animated) {
    // Compared before the move, since afterwards the bounds already hold the new offset.
    const bool moved = bounds().origin != offset;
    setContentOffset(offset);
    if (animated && moved) {
        if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
    }
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    const CGPoint min = minimumContentOffset();
    const CGSize size = bounds().size;
    // Never below the minimum, which clampedOffset needs for a valid range. With height 480 and a
    // bottom inset of 50, content 1000 high allows 570; content 200 high would give -230, so the
    // minimum is used instead.
    return {std::max(min.x, contentSize_.width + contentInset_.right - size.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - size.height)};
}

CGPoint UIScrollView::clampedOffset(CGPoint offset) const {
    const CGPoint min = minimumContentOffset();
    const CGPoint max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void UIScrollView::scrollRectToVisible(const CGRect& rect, bool animated) {
    CGPoint offset = contentOffset();
    const CGSize size = bounds().size;
    if (CGRectGetMinY(rect) < offset.y) {
        // A rectangle starting before the visible part is aligned to its near edge, one ending
        // after it to its far edge. At offset 0 and height 480, a rectangle from 500 to 540 gives
        // 540 - 480 = 60.
        offset.y = CGRectGetMinY(rect);
    } else if (CGRectGetMaxY(rect) > offset.y + size.height) {
        offset.y = CGRectGetMaxY(rect) - size.height;
    }
    if (CGRectGetMinX(rect) < offset.x) {
        offset.x = CGRectGetMinX(rect);
    } else if (CGRectGetMaxX(rect) > offset.x + size.width) {
        offset.x = CGRectGetMaxX(rect) - size.width;
    }
    setContentOffset(clampedOffset(offset), animated);
}

void UIScrollView::setZoomScale(double scale, bool) {
    // The inner max keeps the range valid when the maximum is set below the minimum; the minimum
    // then wins.
    scale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    auto d = delegate();
    auto zoomView = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    // Without a view to zoom the stored scale stays as it was.
    if (!zoomView) return;
    zoomScale_ = scale;
    zoomView->setTransform(CGAffineTransformMakeScale(scale, scale));
    d->scrollViewDidZoom(*this);
}

std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() {
    if (!pan_) {
        pan_ = std::make_shared<UIPanGestureRecognizer>();
        pan_->setCancelsTouchesInView(true);
        // The view owns the recognizer, so a strong capture in its handler would keep both alive
        // forever. shared_from_this also needs a shared owner, which is why this cannot run in the
        // constructor.
        std::weak_ptr<UIScrollView> weak = std::static_pointer_cast<UIScrollView>(shared_from_this());
        pan_->addTarget(weak, [weak](UIGestureRecognizer& r) {
            if (auto self = weak.lock()) self->handlePan(static_cast<UIPanGestureRecognizer&>(r));
        });
        addGestureRecognizer(pan_);
    }
    return pan_;
}

void UIScrollView::didMoveToWindow() {
    if (window()) panGestureRecognizer();
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan) {
    if (!scrollEnabled_) return;
    // Delegate calls below may drop the last outside reference; this one keeps the view alive to
    // the end of the method.
    auto keep = shared_from_this();
    const CGSize size = bounds().size;
    const bool horizontal = contentSize_.width > size.width || alwaysBounceHorizontal;
    // Content that fits both ways still drags vertically, so a short list can be pulled to
    // refresh.
    const bool vertical = contentSize_.height > size.height || alwaysBounceVertical || !horizontal;
    switch (pan.state()) {
        case UIGestureRecognizerState::Began: {
            dragging_ = true;
            dragStartOffset_ = contentOffset();
            if (keyboardDismissMode == UIScrollViewKeyboardDismissMode::OnDrag) {
                if (auto w = window()) w->endEditing(true);
            }
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            [[fallthrough]];
        }
        case UIGestureRecognizerState::Changed: {
            const CGPoint t = pan.translationInView(this);
            // Measured from the offset at the start of the drag, not the last one, so steps do not
            // add up. A finger 30 points up from offset 100 gives 130.
            CGPoint offset{horizontal ? dragStartOffset_.x - t.x : dragStartOffset_.x,
                           vertical ? dragStartOffset_.y - t.y : dragStartOffset_.y};
            if (!bounces) offset = clampedOffset(offset);
            setContentOffset(offset);
            break;
        }
        case UIGestureRecognizerState::Ended:
        case UIGestureRecognizerState::Cancelled: {
            const CGPoint finger = pan.velocityInView(this);
            CGPoint target = clampedOffset(contentOffset());
            if (pagingEnabled_) {
                auto snap = [](double offset, double page, double fingerVelocity) {
                    if (page <= 0) return offset;
                    const double index = offset / page;
                    // The content moves against the finger, so a negative velocity turns forward.
                    // With pages of 320 and offset 400 the index is 1.25: a fast flick forward
                    // gives 640, a fast one back 320, a slow release 320.
                    if (fingerVelocity < -kPageFlickVelocity) return std::ceil(index) * page;
                    if (fingerVelocity > kPageFlickVelocity) return std::floor(index) * page;
                    return std::round(index) * page;
                };
                target = clampedOffset({snap(contentOffset().x, size.width, finger.x),
                                        snap(contentOffset().y, size.height, finger.y)});
            }
            // The platform reports the content's velocity in points per millisecond.
            const CGPoint velocity{-finger.x / 1000, -finger.y / 1000};
            // The delegate's target is not clamped again, so it may lie outside the content's
            // limits.
            if (auto d = delegate()) d->scrollViewWillEndDraggingWithVelocityTargetContentOffset(*this, velocity, &target);
            dragging_ = false;
            // A refresh handler may add or remove subviews, so the loop walks a copy. It runs
            // before the settling, which would take the pulled offset back to the limits.
            for (const auto& sub : std::vector<std::shared_ptr<UIView>>(subviews())) {
                if (auto refresh = std::dynamic_pointer_cast<UIRefreshControl>(sub)) {
                    refresh->scrollViewReleasedAtOffset(contentOffset().y);
                }
            }
            const bool decelerate = target != contentOffset();
            if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
            if (decelerate) {
                decelerating_ = true;
                if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
                // Settling is a single jump: isDecelerating is true only around this call and the
                // delegate call before it.
                setContentOffset(target);
                decelerating_ = false;
                if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace platform
