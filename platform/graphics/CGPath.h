#pragma once

#include <vector>

#include "platform/graphics/UIGeometry.h"

namespace platform {

class CGContext;

// A path kept as a value: moves, lines, arcs and closes in order, replayed
// into a drawing context when a shape is drawn.
class CGPath {
public:
    void moveToPoint(double x, double y) { elements_.push_back({Kind::Move, x, y}); }
    void addLineToPoint(double x, double y) { elements_.push_back({Kind::Line, x, y}); }
    // An arc around (x, y), angles in radians, as CGContext::addArc.
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
        elements_.push_back({Kind::Arc, x, y, radius, startAngle, endAngle, clockwise});
    }
    void closeSubpath() { elements_.push_back({Kind::Close}); }
    bool isEmpty() const { return elements_.empty(); }

    // Adds the path to the context's current path.
    void addToContext(CGContext& context) const;

private:
    enum class Kind { Move, Line, Arc, Close };
    struct Element {
        Kind kind;
        double x = 0, y = 0, radius = 0, start = 0, end = 0;
        bool clockwise = false;
    };
    std::vector<Element> elements_;
};

}  // namespace platform
