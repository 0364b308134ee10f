#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIViewContentMode.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UILayoutItem.h"
#include "platform/uikit/UIResponder.h"

namespace platform {

class UIWindow;
class UIViewController;
class UIGestureRecognizer;
class UIMotionEffect;
class NSLayoutConstraint;

using UIViewAutoresizing = unsigned;
inline constexpr UIViewAutoresizing UIViewAutoresizingNone = 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr UIViewAutoresizing UIViewAutoresizingFlexibleBottomMargin = 1 << 5;

using UIViewAnimationOptions = unsigned;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseInOut = 0 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionCurveLinear = 3 << 16;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionCrossDissolve = 5 << 20;
inline constexpr UIViewAnimationOptions UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20;

// "No intrinsic size" along an axis.
inline constexpr double UIViewNoIntrinsicMetric = -1;

// A rectangle of the screen with its subviews: geometry (frame, bounds,
// centre, transform), look (hidden, alpha, colours, the layer's corner, border
// and shadow), the subview order, tags, touch handling and layout (autoresizing
// and constraints). Views hold their subviews strongly and their superview
// weakly. Main thread only.
class UIView : public UIResponder, public UILayoutItem {
public:
    UIView();
    explicit UIView(const CGRect& frame);
    ~UIView() override;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // Geometry. The frame is the bounds' size around the centre, after the
    // transform; setting it with a transform other than the identity keeps the
    // transform and sets the size before it.
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const { return center_; }
    void setCenter(CGPoint center);
    const CGAffineTransform& transform() const { return transform_; }
    void setTransform(const CGAffineTransform& transform);

    // Look.
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = color; }
    // The tint: the view's own, else its superview's, else the system tint.
    UIColor tintColor() const;
    void setTintColor(std::optional<UIColor> color) { tintColor_ = color; }
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
    const std::shared_ptr<CALayer>& layer() const { return layer_; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }
    const std::optional<std::string>& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::optional<std::string> id) { accessibilityIdentifier_ = std::move(id); }

    // Hierarchy.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window the view is in, or null.
    std::shared_ptr<UIWindow> window() const;
    // Adds the view as the last (front-most) subview, taking it from its old superview.
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void exchangeSubviewAtIndex(long index1, long index2);
    // True for the view itself and for every view below it.
    bool isDescendantOfView(const UIView* view) const;
    // The view itself or the first descendant (depth first, in subview order) with the tag.
    std::shared_ptr<UIView> viewWithTag(long tag);

    // Hooks of the hierarchy, for subclasses.
    virtual void didAddSubview(const std::shared_ptr<UIView>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>&) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // Called for views made from a nib, once their outlets are connected.
    virtual void awakeFromNib() {}

    // Drawing. A subclass draws its own content in drawRect, in bounds
    // coordinates, into UIGraphicsGetCurrentContext(), whenever the view is
    // rendered (views are drawn afresh each time, so setNeedsDisplay has
    // nothing to mark).
    virtual void drawRect(const CGRect&) {}
    void setNeedsDisplay() {}
    void setNeedsDisplayInRect(const CGRect&) {}
    // Renders the view and its subviews into the current UI context, its
    // bounds scaled into the rectangle; false without a current context.
    bool drawViewHierarchyInRect(const CGRect& rect, bool afterScreenUpdates);

    // Layout: layoutIfNeeded runs layoutSubviews where setNeedsLayout asked for
    // it, top-down. The default layoutSubviews applies the constraints.
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    // The natural size; UIViewNoIntrinsicMetric on an axis without one.
    virtual CGSize intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool on) { translatesAutoresizingMask_ = on; }

    // Constraints owned by this view (they may relate any two items below it).
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

    // Coordinates. A null view stands for the window's coordinates.
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(const CGRect& rect, const UIView* view) const;
    CGRect convertRectFromView(const CGRect& rect, const UIView* view) const;
    CGPoint convertPointToWindow(CGPoint point) const;
    CGPoint convertPointFromWindow(CGPoint point) const;

    // The deepest visible, interactive view holding the point (in this view's
    // coordinates), front-most first; null when the point is outside.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
    virtual bool pointInside(CGPoint point, const UIEvent* event) const;

    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    void addMotionEffect(const std::shared_ptr<UIMotionEffect>& effect);
    void removeMotionEffect(const std::shared_ptr<UIMotionEffect>& effect);
    const std::vector<std::shared_ptr<UIMotionEffect>>& motionEffects() const { return motionEffects_; }

    // Makes the first responder inside this view resign; with `force` it
    // resigns even when it would refuse. Answers whether none is left.
    bool endEditing(bool force);

    // Responder chain and first responder (the window keeps track of it).
    std::shared_ptr<UIResponder> nextResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    // The controller whose root view this is, or null.
    std::shared_ptr<UIViewController> viewControllerOfView() const { return viewController_.lock(); }

    // UILayoutItem.
    std::shared_ptr<UIView> layoutContainerView() const override { return superview(); }
    CGRect layoutFrame() const override { return frame(); }
    UIView* layoutItemView() override { return this; }

    // Animations apply their end state at once; the completion runs at once
    // too, or on the clock after delay + duration (see UIViewAnimationTiming).
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDuration(double duration, double delay, UIViewAnimationOptions options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool)> completion = {});
    static void animateWithDurationUsingSpring(double duration, double delay, double damping,
                                               double initialVelocity, UIViewAnimationOptions options,
                                               const std::function<void()>& animations,
                                               std::function<void(bool)> completion = {});
    static void transitionWithView(const std::shared_ptr<UIView>& view, double duration,
                                   UIViewAnimationOptions options, const std::function<void()>& animations,
                                   std::function<void(bool)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& actions);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);

protected:
    // Lays the subviews out after the bounds changed size (autoresizing masks).
    void resizeSubviewsWithOldSize(CGSize oldSize);

private:
    friend class UIViewController;
    friend class UIWindow;

    void insertSubviewAt(const std::shared_ptr<UIView>& view, size_t index);
    void layoutSubtree();
    void detachFromSuperview();
    void setWindowRecursively(const std::shared_ptr<UIWindow>& window);
    void moveBetweenWindows(const std::shared_ptr<UIWindow>& before, const std::shared_ptr<UIWindow>& after);

    CGPoint center_;
    CGRect bounds_;
    CGAffineTransform transform_;
    bool hidden_ = false;
    double alpha_ = 1;
    bool opaque_ = true;
    std::optional<UIColor> backgroundColor_;
    std::optional<UIColor> tintColor_;
    std::shared_ptr<CALayer> layer_;
    UIViewContentMode contentMode_ = UIViewContentMode::ScaleToFill;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    std::optional<std::string> accessibilityLabel_;
    std::optional<std::string> accessibilityIdentifier_;

    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIWindow> window_;
    std::weak_ptr<UIViewController> viewController_;

    bool needsLayout_ = true;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool translatesAutoresizingMask_ = true;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestures_;
    std::vector<std::shared_ptr<UIMotionEffect>> motionEffects_;
};

}  // namespace platform
