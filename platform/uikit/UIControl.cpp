/*
 * Turns the touches a view receives into control events and sends them through the list of
 * registered actions. A touch that begins starts tracking; moves, the end and a cancel are ignored
 * unless tracking is on, and the end or cancel turns it off. Highlighting follows the finger
 * during tracking. Subclasses can react to a finished tap in didTapInside, which runs after the
 * TouchUpInside actions.
 */
#include "platform/uikit/UIControl.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"

namespace platform {

namespace {

// Margin in points added on each side of the bounds. A control 100 wide with its origin at 0
// accepts x from -70 to 170, both ends included.
constexpr double kTouchSlop = 70;

}  // namespace

void UIControl::addTarget(const std::weak_ptr<void>& target, const std::string& selector, Action action,
                          UIControlEvents events) {
    actions_.add(target, selector, std::move(action), events);
}

void UIControl::removeTarget(const std::weak_ptr<void>& target, const std::string& selector,
                             UIControlEvents events) {
    actions_.remove(target, selector, events);
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    // An action may release the last outside reference to the control, so this one keeps it alive
    // until the list has been walked.
    auto keep = shared_from_this();
    actions_.send(*this, events);
}

UIControlState UIControl::state() const {
    // The flags combine: a control both disabled and selected answers 2 | 4 = 6. Normal is 0, so
    // it shows only when no flag is set.
    UIControlState s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

bool UIControl::isInsideForTracking(CGPoint p) const {
    const CGRect b = bounds();
    return p.x >= b.origin.x - kTouchSlop && p.x <= b.origin.x + b.size.width + kTouchSlop &&
           p.y >= b.origin.y - kTouchSlop && p.y <= b.origin.y + b.size.height + kTouchSlop;
}

std::shared_ptr<UIView> UIControl::hitTest(CGPoint point, const UIEvent* event) {
    // A disabled control takes no touches, and neither do its subviews.
    if (!enabled_) return nullptr;
    return UIView::hitTest(point, event);
}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (!enabled_ || touches.empty()) return;
    auto keep = shared_from_this();
    tracking_ = true;
    // Assumed without testing the point, so a first move that lands outside sends TouchDragExit.
    inside_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(touches.front()->tapCount() > 1 ? UIControlEventTouchDown | UIControlEventTouchDownRepeat
                                                                : UIControlEventTouchDown);
    (void)event;
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent&) {
    if (!tracking_ || touches.empty()) return;
    const bool inside = isInsideForTracking(touches.front()->locationInView(this));
    // A move that crosses the edge sends two events, Enter or Exit first and then DragInside or
    // DragOutside. The crossing event goes out before the highlight changes, so its actions still
    // see the old one.
    if (inside != inside_) {
        sendActionsForControlEvents(inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit);
    }
    inside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside);
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent&) {
    if (!tracking_ || touches.empty()) return;
    // didTapInside and the local state are used after actions have run, so the control must
    // outlive them.
    auto keep = shared_from_this();
    // Cleared before any action runs, so an action sees isTracking() as false.
    tracking_ = false;
    setHighlighted(false);
    const CGPoint p = touches.front()->locationInView(this);
    if (isInsideForTracking(p)) {
        sendActionsForControlEvents(UIControlEventTouchUpInside);
        didTapInside(p);
    } else {
        sendActionsForControlEvents(UIControlEventTouchUpOutside);
    }
}

void UIControl::touchesCancelled(const UITouchSet&, const UIEvent&) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel);
}

}  // namespace platform
