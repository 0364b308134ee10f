/*
 * Carries rectangles through affine transforms and converts geometry to text and back. Numbers are
 * written with as few digits as keep their value, so CGRectFromString recovers the finite
 * rectangle that NSStringFromCGRect wrote.
 */
#include "platform/graphics/UIGeometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

// The shortest text that reads back to the same number ("0", "2.5", "64").
std::string number(double v) {
    char buffer[64];
    // 64 fails at one digit ("6e+01") and passes at two; 17 digits are enough for any finite
    // double.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    return buffer;
}

}  // namespace

CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t) {
    const CGPoint corners[4] = {
        CGPointApplyAffineTransform({CGRectGetMinX(r), CGRectGetMinY(r)}, t),
        CGPointApplyAffineTransform({CGRectGetMaxX(r), CGRectGetMinY(r)}, t),
        CGPointApplyAffineTransform({CGRectGetMinX(r), CGRectGetMaxY(r)}, t),
        CGPointApplyAffineTransform({CGRectGetMaxX(r), CGRectGetMaxY(r)}, t)};
    // Taking the extremes of the four corners covers rotation and flips: a 10 by 20 rectangle at
    // the origin, turned a quarter, becomes 20 wide and 10 high.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

std::string NSStringFromCGPoint(const CGPoint& p) { return "{" + number(p.x) + ", " + number(p.y) + "}"; }

std::string NSStringFromCGSize(const CGSize& s) {
    return "{" + number(s.width) + ", " + number(s.height) + "}";
}

std::string NSStringFromCGRect(const CGRect& r) {
    return "{" + NSStringFromCGPoint(r.origin) + ", " + NSStringFromCGSize(r.size) + "}";
}

std::optional<CGRect> CGRectFromString(const std::string& text) {
    double v[4];
    char tail = 0;
    // The last %c catches text after the closing braces: it makes the count 5, and the text is
    // refused.
    if (std::sscanf(text.c_str(), " {{%lf , %lf} , {%lf , %lf}} %c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) {
        return std::nullopt;
    }
    return CGRect{{v[0], v[1]}, {v[2], v[3]}};
}

}  // namespace platform
