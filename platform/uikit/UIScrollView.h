#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {

class UIScrollViewDelegate;
class UIPanGestureRecognizer;

enum class UIScrollViewKeyboardDismissMode { None = 0, OnDrag, Interactive };

// A view whose bounds origin is the content offset: the content (its
// subviews) moves under it. Dragging is its pan gesture: the offset follows the
// finger, the delegate hears of the drag's begin and end (and may move where it
// stops), paging snaps to whole pages, and the offset then settles at once.
class UIScrollView : public UIView {
public:
    UIScrollView();
    explicit UIScrollView(const CGRect& frame);

    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    // Animated: the delegate hears scrollViewDidEndScrollingAnimation after the move.
    void setContentOffset(CGPoint offset, bool animated);
    CGSize contentSize() const { return contentSize_; }
    virtual void setContentSize(CGSize size) { contentSize_ = size; }
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const UIEdgeInsets& insets) { contentInset_ = insets; }
    UIEdgeInsets scrollIndicatorInsets;
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    bool scrollsToTop = true;
    bool delaysContentTouches = true;
    UIScrollViewKeyboardDismissMode keyboardDismissMode = UIScrollViewKeyboardDismissMode::None;
    double decelerationRate = 0.998;

    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isTracking() const { return dragging_; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // Scrolls the least needed to show the rectangle (content coordinates).
    void scrollRectToVisible(const CGRect& rect, bool animated);
    // The offsets the content allows (insets included).
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    // The drag gesture (made on first use and attached to the view).
    std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();

    void didMoveToWindow() override;

protected:
    // Called after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}

private:
    void handlePan(UIPanGestureRecognizer& pan);
    CGPoint clampedOffset(CGPoint offset) const;

    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    double zoomScale_ = 1;
    bool dragging_ = false;
    bool decelerating_ = false;
    CGPoint dragStartOffset_;
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
};

}  // namespace platform
