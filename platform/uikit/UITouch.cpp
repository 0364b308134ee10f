/*
 * Answers where a touch is and which touches of an event belong to a view or recognizer. Positions
 * are stored in window coordinates and converted on request, so they follow a view that has moved
 * since.
 */
#include "platform/uikit/UITouch.h"

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

namespace platform {

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

// The order matters: the old location must be saved before it is overwritten.
void UITouch::moveTo(CGPoint windowPoint) {
    previous_ = location_;
    location_ = windowPoint;
}

std::vector<std::shared_ptr<UIGestureRecognizer>> UITouch::gestureRecognizers() const {
    std::vector<std::shared_ptr<UIGestureRecognizer>> out;
    for (const auto& weak : recognizers_) {
        // Recognizers are held weakly; those destroyed during the touch are left out.
        if (auto r = weak.lock()) out.push_back(r);
    }
    return out;
}

UITouchSet UIEvent::touchesForView(const UIView* view) const {
    UITouchSet out;
    for (const auto& t : touches_) {
        // Compares identity, so touches that began in a subview are not included.
        if (t->view().get() == view) out.push_back(t);
    }
    return out;
}

UITouchSet UIEvent::touchesForGestureRecognizer(const UIGestureRecognizer* recognizer) const {
    UITouchSet out;
    for (const auto& t : touches_) {
        for (const auto& r : t->gestureRecognizers()) {
            if (r.get() == recognizer) {
                out.push_back(t);
                break;
            }
        }
    }
    return out;
}

}  // namespace platform
