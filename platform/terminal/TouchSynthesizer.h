#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/UIGeometry.h"

namespace platform {

class UIView;
class UIWindow;

// Makes touch events as a finger on the screen would and sends them through
// UIApplication::sendEvent, so that the application's event filter, the
// gesture recognizers and the views all see them as on the device. Touches
// carry timestamps from platform::Clock plus the gesture's own timing, so a
// long press can be made without waiting. The terminal front end and tests
// use it.
class TouchSynthesizer {
public:
    // Touches go to the view under the point of the key window.
    TouchSynthesizer() = default;

    // A tap at the centre of the view. When the view there is another one (a
    // view without size, or covered), the touch is given to this view itself.
    void tapView(const std::shared_ptr<UIView>& view, long taps = 1);
    // A tap at a point of the view (its own coordinates).
    void tapViewAtPoint(const std::shared_ptr<UIView>& view, CGPoint point, long taps = 1);
    void tapAtPoint(CGPoint windowPoint);
    void doubleTapView(const std::shared_ptr<UIView>& view) { tapView(view, 2); }
    // A finger held still on the view for `seconds`, then lifted.
    void longPressView(const std::shared_ptr<UIView>& view, double seconds = 0.6);
    // One finger: down at the first point (window coordinates), through the
    // others, up at the last, `stepSeconds` between points. With a target, the
    // touch belongs to it whatever lies under the first point. When
    // `cancelled`, the touch ends in the cancelled phase at the last point
    // (the system took it away) instead of lifting.
    void stroke(const std::vector<CGPoint>& points, double stepSeconds = 0.02,
                const std::shared_ptr<UIView>& target = nullptr, bool cancelled = false);
    // A quick straight stroke in eight steps.
    void swipe(CGPoint from, CGPoint to, double seconds = 0.1, const std::shared_ptr<UIView>& target = nullptr);
    // Two fingers around a centre moving from one distance apart to another.
    void pinch(CGPoint center, double fromDistance, double toDistance, const std::shared_ptr<UIView>& target = nullptr);

    // The key window's point at the centre of a view.
    static CGPoint centerInWindow(const UIView& view);

private:
    void tapAt(CGPoint windowPoint, const std::shared_ptr<UIView>& target, long taps);
};

}  // namespace platform
