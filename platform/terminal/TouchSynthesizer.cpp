/*
 * Turns gestures into UITouch objects and sends a UIEvent for each step. The gestures share three
 * helpers: windowFor picks the window, makeTouch puts a finger down in the Began phase, and send
 * dispatches the event. A finger stays one UITouch from down to up, changed in place, so a new
 * phase or location must be set before the send that reports it. Each gesture reads the clock once
 * and adds offsets to that time.
 */
#include "platform/terminal/TouchSynthesizer.h"

#include "platform/foundation/Clock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace platform {

namespace {

// The target's own window wins, even when another is key; a null target or a view in no window
// falls back to the key window.
std::shared_ptr<UIWindow> windowFor(const std::shared_ptr<UIView>& target) {
    if (target) {
        if (auto w = target->window()) return w;
    }
    return UIApplication::sharedApplication()->keyWindow();
}

std::shared_ptr<UITouch> makeTouch(const std::shared_ptr<UIWindow>& window, CGPoint point,
                                   const std::shared_ptr<UIView>& target, long taps, double time) {
    auto touch = std::make_shared<UITouch>();
    touch->setWindow(window);
    touch->setLocationInWindow(point);
    touch->setTapCount(taps);
    touch->setTimestamp(time);
    touch->setPhase(UITouchPhase::Began);
    if (target) {
        // The view under the point, when it is the target or inside it; else the target itself.
        auto hit = window ? window->hitTest(point, nullptr) : nullptr;
        // A hit inside the target keeps the more exact view; a hit elsewhere, or none, gives the
        // target. Without a target the view stays unset here.
        touch->setView(hit && hit->isDescendantOfView(target.get()) ? hit : target);
    }
    return touch;
}

void send(const UITouchSet& touches, double time) {
    UIEvent event(UIEventType::Touches, time, touches);
    UIApplication::sharedApplication()->sendEvent(event);
}

}  // namespace

CGPoint TouchSynthesizer::centerInWindow(const UIView& view) {
    const CGRect b = view.bounds();
    // Bounds need not start at zero: origin (0, 100) with size 200 by 50 gives (100, 125) before
    // conversion.
    return view.convertPointToWindow({CGRectGetMidX(b), CGRectGetMidY(b)});
}

void TouchSynthesizer::tapView(const std::shared_ptr<UIView>& view, long taps) {
    if (!view) return;
    tapAt(centerInWindow(*view), view, taps);
}

void TouchSynthesizer::tapViewAtPoint(const std::shared_ptr<UIView>& view, CGPoint point, long taps) {
    if (!view) return;
    tapAt(view->convertPointToWindow(point), view, taps);
}

void TouchSynthesizer::tapAtPoint(CGPoint windowPoint) { tapAt(windowPoint, nullptr, 1); }

void TouchSynthesizer::tapAt(CGPoint point, const std::shared_ptr<UIView>& target, long taps) {
    auto window = windowFor(target);
    double time = Clock::now();
    // Two taps go down at 0 with count 1, up at 0.05, down at 0.15 with count 2 and up at 0.20. A
    // count below one sends nothing.
    for (long i = 1; i <= taps; ++i) {
        auto touch = makeTouch(window, point, target, i, time);
        send({touch}, time);
        time += 0.05;
        touch->setPhase(UITouchPhase::Ended);
        touch->setTimestamp(time);
        send({touch}, time);
        time += 0.1;
    }
}

void TouchSynthesizer::longPressView(const std::shared_ptr<UIView>& view, double seconds) {
    if (!view) return;
    auto window = windowFor(view);
    const CGPoint point = centerInWindow(*view);
    const double time = Clock::now();
    auto touch = makeTouch(window, point, view, 1, time);
    send({touch}, time);
    touch->setPhase(UITouchPhase::Ended);
    // Only the timestamps lie apart; both events go out back to back.
    touch->setTimestamp(time + seconds);
    send({touch}, time + seconds);
}

void TouchSynthesizer::stroke(const std::vector<CGPoint>& points, double stepSeconds,
                              const std::shared_ptr<UIView>& target, bool cancelled) {
    if (points.empty()) return;
    auto window = windowFor(target);
    double time = Clock::now();
    auto touch = makeTouch(window, points.front(), target, 1, time);
    send({touch}, time);
    for (size_t i = 1; i < points.size(); ++i) {
        time += stepSeconds;
        touch->setPhase(UITouchPhase::Moved);
        touch->moveTo(points[i]);
        touch->setTimestamp(time);
        send({touch}, time);
    }
    // The last point already went out as a move, so the touch ends one step later at the same
    // place. A single point gives just a down and an end.
    time += stepSeconds;
    touch->setPhase(cancelled ? UITouchPhase::Cancelled : UITouchPhase::Ended);
    touch->setTimestamp(time);
    send({touch}, time);
}

void TouchSynthesizer::swipe(CGPoint from, CGPoint to, double seconds, const std::shared_ptr<UIView>& target) {
    constexpr int kSteps = 8;
    std::vector<CGPoint> points;
    // Both ends are included, so eight steps make nine points: x from 0 to 80 gives 0, 10, 20 and
    // on to 80.
    for (int i = 0; i <= kSteps; ++i) {
        const double f = double(i) / kSteps;
        points.push_back({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    stroke(points, seconds / kSteps, target);
}

void TouchSynthesizer::pinch(CGPoint center, double fromDistance, double toDistance,
                             const std::shared_ptr<UIView>& target) {
    auto window = windowFor(target);
    double time = Clock::now();
    auto a = makeTouch(window, {center.x - fromDistance / 2, center.y}, target, 1, time);
    auto b = makeTouch(window, {center.x + fromDistance / 2, center.y}, target, 1, time);
    send({a, b}, time);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
        // From 100 to 40 the distance runs 90, 80, 70, 60, 50, 40, with each finger half of it
        // from the centre on a horizontal line. Both fingers move in one event, so no event shows
        // a half-made step.
        const double d = fromDistance + (toDistance - fromDistance) * double(i) / kSteps;
        time += 0.02;
        a->setPhase(UITouchPhase::Moved);
        b->setPhase(UITouchPhase::Moved);
        a->moveTo({center.x - d / 2, center.y});
        b->moveTo({center.x + d / 2, center.y});
        a->setTimestamp(time);
        b->setTimestamp(time);
        send({a, b}, time);
    }
    time += 0.02;
    a->setPhase(UITouchPhase::Ended);
    b->setPhase(UITouchPhase::Ended);
    send({a, b}, time);
}

}  // namespace platform
