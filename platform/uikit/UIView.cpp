/*
 * Keeps the view tree and carries geometry, layout, touches, keyboard focus and animations through
 * it. A parent owns its subviews and a child refers back weakly, so a view must be owned by a
 * shared_ptr before it joins a tree. Centre, bounds and transform are the stored geometry; the
 * frame is derived from them and copied to the layer at each change. Size changes resize the
 * subviews and mark the view for layout, which the window later runs from the top down. Insertion
 * and removal both end in one routine that settles focus, window references and controller
 * appearance.
 */
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/ConstraintResolver.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIMotionEffect.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIViewAnimationFrames.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

// Views a window holds belong to the main queue. A tree of views that no
// window holds (an off-screen drawing, such as a thumbnail composed on a
// worker) belongs to the thread that made it and is not checked.
#ifdef NDEBUG
#define KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN() ((void)0)
#else
// The cast covers the window itself, which need not have a window_ reference of its own. The
// do/while makes the macro a single statement, so it can stand in an unbraced if.
#define KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN()                                      \
    do {                                                                          \
        if (!window_.expired() || dynamic_cast<const UIWindow*>(this) != nullptr) \
            assertMainQueue();                                                    \
    } while (0)
#endif

namespace platform {

namespace {

// One switch shared by all views, not a setting of each view.
bool animationsEnabled = true;

// One axis of the autoresizing rule: the flexible parts share the change in
// proportion to their current lengths (equally when all are zero).
void resizeAxis(double delta, bool flexLow, bool flexSize, bool flexHigh, double low, double size, double high,
                double& newLow, double& newSize) {
    // Set first, so that both results are valid on the early return below.
    newLow = low;
    newSize = size;
    const int count = int(flexLow) + int(flexSize) + int(flexHigh);
    if (count == 0 || delta == 0) return;
    // Only the flexible parts count. Take margins of 50 and 50 round a size of 200, with size and
    // high margin flexible, and a delta of 100: the total is 250, the size grows by 80 to 280 and
    // the high margin is left with 70.
    double total = (flexLow ? low : 0) + (flexSize ? size : 0) + (flexHigh ? high : 0);
    auto share = [&](bool flex, double length) {
        if (!flex) return 0.0;
        return total > 0 ? delta * length / total : delta / count;
    };
    // The new high margin is not returned, since it follows from the parent's new length. The size
    // stops at zero when the parent shrinks by more than it can give.
    newLow = low + share(flexLow, low);
    newSize = std::max(0.0, size + share(flexSize, size));
}

}  // namespace

UIView::UIView() : UIView(CGRectZero) {}

// Fills the members directly instead of calling setFrame, so that building a view asks for no
// layout and needs no shared owner yet.
UIView::UIView(const CGRect& frame)
    : center_{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2},
      bounds_{{0, 0}, frame.size},
      layer_(std::make_shared<CALayer>()) {
    layer_->frame = frame;
    // A plain back pointer: the layer does not keep the view alive.
    layer_->owner_ = this;
}

// The layer is shared and may outlive the view, so its back pointer has to be cleared here or it
// would dangle.
UIView::~UIView() { layer_->owner_ = nullptr; }

bool UIView::drawViewHierarchyInRect(const CGRect& rect, bool afterScreenUpdates) {
    auto context = UIGraphicsGetCurrentContext();
    // Besides having nothing to draw, an empty view would cause a division by zero in the scale
    // below.
    if (!context || bounds_.size.width <= 0 || bounds_.size.height <= 0) return false;
    // Waiting for the screen's updates means laying out what is pending first.
    if (afterScreenUpdates) layoutIfNeeded();
    // The move and scale apply to this drawing only; the restore gives the caller its context
    // back. A view of 200 by 100 drawn into a rect of 100 by 50 is scaled by 0.5 both ways.
    context->saveGState();
    context->translateCTM(rect.origin.x, rect.origin.y);
    context->scaleCTM(rect.size.width / bounds_.size.width, rect.size.height / bounds_.size.height);
    ViewRenderer::renderView(*this, *context);
    context->restoreGState();
    return true;
}

// Transforms the bounds' size about the centre and returns the box round the result. A size of 100
// by 50 centred at (60, 40) gives the origin (10, 15); with a scale of 2 the box is 200 by 100 at
// (-40, -10).
CGRect UIView::frame() const {
    const CGRect local{{-bounds_.size.width / 2, -bounds_.size.height / 2}, bounds_.size};
    CGRect r = CGAffineTransformIsIdentity(transform_) ? local : CGRectApplyAffineTransform(local, transform_);
    r.origin.x += center_.x;
    r.origin.y += center_.y;
    return r;
}

void UIView::setFrame(const CGRect& frame) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    const CGSize oldSize = bounds_.size;
    CGSize size = frame.size;
    // With a pure scale the size is divided back, so that frame() returns what was set: a width of
    // 200 under a scale of 2 stores bounds 100 wide. A zero scale is excluded because it cannot be
    // divided by, and fabs lets a mirrored view keep a positive size.
    if (!CGAffineTransformIsIdentity(transform_) && transform_.b == 0 && transform_.c == 0 && transform_.a != 0 &&
        transform_.d != 0) {
        size = {frame.size.width / std::fabs(transform_.a), frame.size.height / std::fabs(transform_.d)};
    }
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    // Only the size changes; the bounds' origin, which is the scroll offset of the content, is
    // kept.
    bounds_.size = size;
    layer_->frame = this->frame();
    // A mere move leaves the subviews alone, as their frames are relative to this view.
    if (oldSize != size) {
        resizeSubviewsWithOldSize(oldSize);
        setNeedsLayout();
    }
}

// The centre stays put, so a new size grows or shrinks the view evenly on all sides. A change of
// the origin alone shifts the content and asks for no layout.
void UIView::setBounds(const CGRect& bounds) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    const CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    layer_->frame = frame();
    if (oldSize != bounds.size) {
        resizeSubviewsWithOldSize(oldSize);
        setNeedsLayout();
    }
}

void UIView::setCenter(CGPoint center) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    center_ = center;
    layer_->frame = frame();
}

void UIView::setTransform(const CGAffineTransform& transform) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    // Told before the assignment, while the view still has its old value. The alpha setter keeps
    // the same order.
    UIViewAnimationFrames::transformWillChange(*this, transform_, transform);
    transform_ = transform;
    // The bounds and centre are untouched, but the derived frame is not, so the layer needs it
    // again.
    layer_->frame = frame();
}

void UIView::setHidden(bool hidden) { hidden_ = hidden; }

void UIView::setAlpha(double alpha) {
    UIViewAnimationFrames::alphaWillChange(*this, alpha_, alpha);
    alpha_ = alpha;
}

namespace {

// The class the appearance defaults know a view by: the nearest platform
// class they name, "UIView" for any other.
const char* appearanceClassName(const UIView& view) {
    if (dynamic_cast<const UINavigationBar*>(&view)) return "UINavigationBar";
    if (dynamic_cast<const UIToolbar*>(&view)) return "UIToolbar";
    if (dynamic_cast<const UITabBar*>(&view)) return "UITabBar";
    if (dynamic_cast<const UIButton*>(&view)) return "UIButton";
    if (dynamic_cast<const UISwitch*>(&view)) return "UISwitch";
    return "UIView";
}

// The container class a view stands for: the root view of an alert contains
// the alert's views.
std::string appearanceContainerName(const UIView& view) {
    // An empty name stands for a view that is no container the defaults know.
    if (std::dynamic_pointer_cast<UIAlertController>(view.viewControllerOfView())) return "UIAlertController";
    return {};
}

}  // namespace

// The nearest answer wins: at each level the view's own tint comes first, then the appearance
// default for its class, and only then does the search go up. The system tint is the last resort.
UIColor UIView::tintColor() const {
    const std::shared_ptr<const UIAppearanceTintTable> defaults = UIAppearance::tintTable();
    // Each superview is held while its own superview is looked at.
    std::shared_ptr<const UIView> holder;
    for (const UIView* v = this; v; holder = v->superview_.lock(), v = holder.get()) {
        if (v->tintColor_) return *v->tintColor_;
        if (defaults->empty()) continue;
        // Starts at the superview, so a view does not count as contained in itself.
        auto containedIn = [v](const std::string& container) {
            for (auto ancestor = v->superview_.lock(); ancestor; ancestor = ancestor->superview_.lock())
                if (appearanceContainerName(*ancestor) == container) return true;
            return false;
        };
        if (auto tint = defaults->tintFor(appearanceClassName(*v), containedIn)) return *tint;
    }
    return UIColor::systemTintColor();
}

// MARK: hierarchy

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    if (!view) return;
    size_t index = subviews_.size();
    if (view->superview().get() == this) index = subviews_.size() - 1;
    insertSubviewAt(view, index);
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    if (!view) return;
    // The upper limit is the length of the list without the view itself. With three subviews, one
    // of them being moved, an index of 9 becomes 2 and -1 becomes 0.
    const long count = static_cast<long>(subviews_.size()) - (view->superview().get() == this ? 1 : 0);
    insertSubviewAt(view, static_cast<size_t>(std::clamp(index, 0L, count)));
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    if (!view) return;
    if (view->superview().get() == this) {
        // Take it out first so that the sibling's index is its index without the view.
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        const auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
        subviews_.insert(it, view);
        return;
    }
    // A sibling that is not found yields the end of the list, so the view goes to the front.
    const auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()));
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    if (!view) return;
    if (view->superview().get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
        // Stepping past the end iterator is undefined, hence the test; an unknown sibling again
        // means the front.
        if (it != subviews_.end()) ++it;
        subviews_.insert(it, view);
        return;
    }
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it != subviews_.end()) ++it;
    insertSubviewAt(view, static_cast<size_t>(it - subviews_.begin()));
}

void UIView::insertSubviewAt(const std::shared_ptr<UIView>& view, size_t index) {
    // A view cannot be put inside itself or inside one of its descendants.
    if (view.get() == this || isDescendantOfView(view.get())) return;
    // Reordering within the same parent changes neither superview nor window, so no hooks are
    // called.
    if (view->superview().get() == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
        return;
    }
    // Read before the hooks below run, to be compared with the window the view ends up in.
    const auto oldWindow = view->window();
    view->detachFromSuperview();
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    // Set before the hooks, so that they already see the new superview.
    view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
    view->didMoveToSuperview();
    didAddSubview(view);
    const auto newWindow = window();
    // Skipped for a move inside one window, so focus is kept and the controllers get no appearance
    // calls.
    if (oldWindow != newWindow) view->moveBetweenWindows(oldWindow, newWindow);
    setNeedsLayout();
}

void UIView::detachFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto self = std::static_pointer_cast<UIView>(shared_from_this());
    // The parent hears of it while the view is still in its list and still points to it. Window
    // references are left as they are; the caller settles them.
    parent->willRemoveSubview(self);
    auto& list = parent->subviews_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    superview_.reset();
}

void UIView::removeFromSuperview() {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    auto parent = superview();
    if (!parent) return;
    auto self = std::static_pointer_cast<UIView>(shared_from_this());  // keeps the view alive to the end
    const auto oldWindow = window();
    detachFromSuperview();
    didMoveToSuperview();
    // The window reference survives the detaching, and this call clears it for the whole subtree.
    if (oldWindow) moveBetweenWindows(oldWindow, nullptr);
    parent->setNeedsLayout();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
}

void UIView::exchangeSubviewAtIndex(long index1, long index2) {
    const long n = static_cast<long>(subviews_.size());
    // An index out of range leaves the order as it is.
    if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) return;
    std::swap(subviews_[static_cast<size_t>(index1)], subviews_[static_cast<size_t>(index2)]);
}

std::shared_ptr<UIWindow> UIView::window() const {
    if (auto w = window_.lock()) return w;
    // A window is its own window. A view still being made (a constructor that
    // sets its frame) is not yet shared and has no window.
    return std::const_pointer_cast<UIWindow>(std::dynamic_pointer_cast<const UIWindow>(weak_from_this().lock()));
}

// A view counts as its own descendant, which the insertion check and the focus checks rely on.
bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    for (const UIView* v = this; v; v = v->superview_.lock().get()) {
        if (v == view) return true;
    }
    return false;
}

// Searches depth first, beginning with the view itself, so of several equal tags the first in that
// order is found.
std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
    for (const auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void UIView::setWindowRecursively(const std::shared_ptr<UIWindow>& window) {
    window_ = window;
    didMoveToWindow();
    // A copy, because the hook of a subview may add or remove views and so invalidate iterators
    // into the live list.
    const auto children = subviews_;
    for (const auto& sub : children) sub->setWindowRecursively(window);
}

namespace {

// Lists a controller before those of the views below it.
void collectControllers(UIView& view, std::vector<std::shared_ptr<UIViewController>>& out) {
    if (auto vc = view.viewControllerOfView()) out.push_back(vc);
    for (const auto& sub : view.subviews()) collectControllers(*sub, out);
}

}  // namespace

void UIView::moveBetweenWindows(const std::shared_ptr<UIWindow>& before, const std::shared_ptr<UIWindow>& after) {
    if (before) {
        if (auto responder = before->firstResponder()) {
            auto* view = dynamic_cast<UIView*>(responder.get());
            // Focus is given up only if it lies within the subtree that moves. This comes before
            // the window references change, so the responder can still reach its old window while
            // it resigns.
            if (view && view->isDescendantOfView(this)) before->forceResignFirstResponder();
        }
    }
    std::vector<std::shared_ptr<UIViewController>> controllers;
    // Gathered before the window hooks run, which may alter the tree.
    collectControllers(*this, controllers);
    setWindowRecursively(after);
    const bool wasVisible = before && !before->isHidden();
    const bool isVisible = after && !after->isHidden();
    // A hidden window counts as not visible. Moving from one visible window to another therefore
    // updates the references but causes no appearance calls.
    if (wasVisible == isVisible) return;
    UIViewController::runAppearanceBatch(controllers, isVisible);
    if (isVisible) setNeedsLayout();
}

// MARK: layout

void UIView::setNeedsLayout() {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    needsLayout_ = true;
    // Changes made while the window lays itself out wait for the next pass
    // that someone asks for, so that layout never feeds itself.
    if (auto w = window(); w && !w->layingOut_) w->scheduleLayoutPass();
}

void UIView::layoutIfNeeded() {
    KESTRIN_ASSERT_MAIN_QUEUE_WHEN_SHOWN();
    auto* asWindow = dynamic_cast<UIWindow*>(this);
    // A nested call finds the flag already set and must not clear it, or changes made in the rest
    // of the outer pass would schedule new passes.
    const bool outermost = asWindow && !asWindow->layingOut_;
    if (outermost) asWindow->layingOut_ = true;
    layoutSubtree();
    if (outermost) asWindow->layingOut_ = false;
}

void UIView::layoutSubtree() {
    if (needsLayout_) {
        // Cleared before the callbacks, so a request they make for this view is kept for a later
        // pass instead of being wiped.
        needsLayout_ = false;
        auto controller = viewController_.lock();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    // Subviews are visited even when this view was clean, since they carry flags of their own. The
    // list is copied after the layout, so views added by it are laid out in the same pass.
    const auto children = subviews_;
    for (const auto& sub : children) sub->layoutSubtree();
}

void UIView::layoutSubviews() { ConstraintResolver::layoutSubviews(*this); }

// The default answer is the present size, so sizeToFit changes nothing in an untransformed view
// whose class does not override this.
CGSize UIView::sizeThatFits(CGSize) const { return bounds_.size; }

void UIView::sizeToFit() {
    const CGRect f = frame();
    setFrame({f.origin, sizeThatFits(f.size)});
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    if (!autoresizesSubviews_) return;
    const double dw = bounds_.size.width - oldSize.width;
    const double dh = bounds_.size.height - oldSize.height;
    for (const auto& sub : subviews_) {
        const auto mask = sub->autoresizingMask_;
        // Views placed by constraints, and those with no flexible part, keep their frames.
        if (!sub->translatesAutoresizingMask_ || mask == UIViewAutoresizingNone) continue;
        const CGRect f = sub->frame();
        double x, w, y, h;
        resizeAxis(dw, mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
                   mask & UIViewAutoresizingFlexibleRightMargin, f.origin.x, f.size.width,
                   oldSize.width - f.origin.x - f.size.width, x, w);
        resizeAxis(dh, mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
                   mask & UIViewAutoresizingFlexibleBottomMargin, f.origin.y, f.size.height,
                   oldSize.height - f.origin.y - f.size.height, y, h);
        // If the size changes, this resizes the subview's own subviews in turn, and so on down the
        // tree.
        sub->setFrame({{x, y}, {w, h}});
    }
}

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    if (!constraint) return;
    if (std::find(constraints_.begin(), constraints_.end(), constraint) != constraints_.end()) return;
    // A constraint has one owner at a time, so it is taken from the old one before this view
    // records itself.
    if (auto owner = constraint->ownerView()) owner->removeConstraint(constraint);
    constraints_.push_back(constraint);
    constraint->setOwnerView(std::static_pointer_cast<UIView>(shared_from_this()));
    setNeedsLayout();
}

void UIView::addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& c : constraints) addConstraint(c);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
    auto it = std::find(constraints_.begin(), constraints_.end(), constraint);
    // A constraint this view does not hold must keep its owner, so nothing is touched.
    if (it == constraints_.end()) return;
    constraints_.erase(it);
    constraint->setOwnerView(nullptr);
    setNeedsLayout();
}

void UIView::removeConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints) {
    for (const auto& c : constraints) removeConstraint(c);
}

// MARK: coordinates

CGPoint UIView::convertPointToWindow(CGPoint p) const {
    for (const UIView* v = this; v; v = v->superview_.lock().get()) {
        if (!v->superview_.lock()) break;  // the root's coordinates are the window's
        const CGRect f = v->frame();
        // Subtracting the bounds' origin accounts for scrolling: the point (5, 110) in a view
        // scrolled to (0, 100) with its frame at (10, 20) becomes (15, 30) in the parent.
        p = {f.origin.x + p.x - v->bounds_.origin.x, f.origin.y + p.y - v->bounds_.origin.y};
    }
    return p;
}

CGPoint UIView::convertPointFromWindow(CGPoint p) const {
    // The links lead upwards but the conversion has to run downwards, so the path is collected
    // first.
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v; v = v->superview_.lock().get()) chain.push_back(v);
    // From the root down: the root's coordinates are the window's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const UIView* v = *it;
        if (!v->superview_.lock()) continue;
        const CGRect f = v->frame();
        p = {p.x - f.origin.x + v->bounds_.origin.x, p.y - f.origin.y + v->bounds_.origin.y};
    }
    return p;
}

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    // Window coordinates are the common ground of both views, and a null view stands for the
    // window itself.
    const CGPoint w = convertPointToWindow(point);
    return view ? view->convertPointFromWindow(w) : w;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    const CGPoint w = view ? view->convertPointToWindow(point) : point;
    return convertPointFromWindow(w);
}

CGRect UIView::convertRectToView(const CGRect& rect, const UIView* view) const {
    // Only the origin is converted; the size is carried over.
    return {convertPointToView(rect.origin, view), rect.size};
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* view) const {
    return {convertPointFromView(rect.origin, view), rect.size};
}

// MARK: touches

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
    // The test comes before the subviews are looked at, so a subview gets no touch where it sticks
    // out of this view's area.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(point, event)) return nullptr;
    // Later subviews lie in front, so the search runs backwards and the frontmost hit wins. With
    // no hit below, the view itself takes the touch.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& sub = *it;
        const CGRect f = sub->frame();
        const CGPoint local{point.x - f.origin.x + sub->bounds_.origin.x, point.y - f.origin.y + sub->bounds_.origin.y};
        if (auto hit = sub->hitTest(local, event)) return hit;
    }
    return std::static_pointer_cast<UIView>(shared_from_this());
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const { return CGRectContainsPoint(bounds_, point); }

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer serves one view at a time, so the previous one lets go first. Adding it twice
    // to the same view leaves one entry.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    if (std::find(gestures_.begin(), gestures_.end(), recognizer) == gestures_.end()) gestures_.push_back(recognizer);
    recognizer->attachToView(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto it = std::find(gestures_.begin(), gestures_.end(), recognizer);
    if (it == gestures_.end()) return;
    gestures_.erase(it);
    recognizer->attachToView(nullptr);
}

void UIView::addMotionEffect(const std::shared_ptr<UIMotionEffect>& effect) {
    if (effect) motionEffects_.push_back(effect);
}

void UIView::removeMotionEffect(const std::shared_ptr<UIMotionEffect>& effect) {
    // Adding does not look for duplicates, so this takes out every entry of the effect.
    motionEffects_.erase(std::remove(motionEffects_.begin(), motionEffects_.end(), effect), motionEffects_.end());
}

bool UIView::endEditing(bool force) {
    auto w = window();
    if (!w) return true;
    auto responder = w->firstResponder();
    auto* view = dynamic_cast<UIView*>(responder.get());
    // True means that nothing in this subtree is being edited any more, which also holds when the
    // focus is elsewhere or nowhere.
    if (!view || !view->isDescendantOfView(this)) return true;
    if (force) {
        w->forceResignFirstResponder();
        return true;
    }
    // Without force the responder may refuse, and its answer is passed on.
    return responder->resignFirstResponder();
}

// MARK: responder

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A controller's view hands events to the controller before its superview gets them.
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

bool UIView::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto w = window();
    // Focus is kept by the window, so a view outside a window cannot take it.
    if (!w) return false;
    return w->makeFirstResponder(shared_from_this());
}

bool UIView::resignFirstResponder() {
    auto w = window();
    // Having no focus to give up counts as success, and the focus of another view is not
    // disturbed.
    if (!w || w->firstResponder().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    w->forceResignFirstResponder();
    return true;
}

bool UIView::isFirstResponder() const {
    auto w = window();
    return w && w->firstResponder().get() == this;
}

// MARK: animations

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(double duration, double delay, UIViewAnimationOptions,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
    // With animations off the call still goes through the same path, with zero times, so the
    // changes and the completion are handed over as usual.
    if (!animationsEnabled) duration = 0, delay = 0;
    UIViewAnimationTiming::run(delay, duration, animations, std::move(completion));
}

void UIView::animateWithDurationUsingSpring(double duration, double delay, double, double,
                                            UIViewAnimationOptions options, const std::function<void()>& animations,
                                            std::function<void(bool)> completion) {
    animateWithDuration(duration, delay, options, animations, std::move(completion));
}

void UIView::transitionWithView(const std::shared_ptr<UIView>&, double duration, UIViewAnimationOptions options,
                                const std::function<void()>& animations, std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, options, animations, std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    const bool was = animationsEnabled;
    animationsEnabled = false;
    if (actions) actions();
    // Puts back the earlier value instead of true, so that a nested call does not switch
    // animations on again inside the outer one.
    animationsEnabled = was;
}

bool UIView::areAnimationsEnabled() { return animationsEnabled; }

void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled = enabled; }

}  // namespace platform
