/*
 * Geometry for views: affine transforms, edge insets, offsets and rectangle arithmetic on the
 * CGGeometry types. Transforms compose through CGAffineTransformConcat, and the Scale, Translate
 * and Rotate forms put the new step in front of the existing transform. A rectangle's size may be
 * negative: the edge getters put the edges in order, and the containment tests and the
 * intersection build on them, while offset and inset work on the raw origin and size.
 */
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "platform/foundation/CGGeometry.h"

namespace platform {

// An affine transform [a b 0; c d 0; tx ty 1], as the platform's views use it.
struct CGAffineTransform {
    // The defaults are the identity, so a transform with no values given leaves points where they
    // are.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) {
    return {1, 0, 0, 1, tx, ty};
}
// A positive angle turns the x axis towards the y axis: at a quarter turn (1, 0) goes to about (0,
// 1).
inline CGAffineTransform CGAffineTransformMakeRotation(double angle) {
    return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
}
// t1 applied first, then t2.
inline CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2) {
    // Order matters: scaling by 2 and then moving by 10 gives tx 10; moving first gives tx 20, as
    // the move is scaled too.
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// The new step meets the point first: translating a scale of 2 by 10 takes x = 1 to (1 + 10) * 2 =
// 22.
inline CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, double sx, double sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, double tx, double ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, double angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
// The comparison is exact, so a turn by 2 pi is not the identity: its computed sine is a tiny
// number, not 0.
inline bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }
inline CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// Insets of the four edges of a rectangle.
struct UIEdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};
inline UIEdgeInsets UIEdgeInsetsMake(double top, double left, double bottom, double right) {
    return {top, left, bottom, right};
}

struct UIOffset {
    double horizontal = 0, vertical = 0;
    bool operator==(const UIOffset&) const = default;
};

inline CGPoint CGPointMake(double x, double y) { return {x, y}; }
inline CGSize CGSizeMake(double w, double h) { return {w, h}; }
inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};

// With x 10 and width -4 the edges are 6 and 10.
inline double CGRectGetMinX(const CGRect& r) { return std::fmin(r.origin.x, r.origin.x + r.size.width); }
inline double CGRectGetMinY(const CGRect& r) { return std::fmin(r.origin.y, r.origin.y + r.size.height); }
inline double CGRectGetMaxX(const CGRect& r) { return std::fmax(r.origin.x, r.origin.x + r.size.width); }
inline double CGRectGetMaxY(const CGRect& r) { return std::fmax(r.origin.y, r.origin.y + r.size.height); }
inline double CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width / 2; }
inline double CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height / 2; }
inline double CGRectGetWidth(const CGRect& r) { return std::fabs(r.size.width); }
inline double CGRectGetHeight(const CGRect& r) { return std::fabs(r.size.height); }
// Only a side of exactly 0 counts; a negative side does not make a rectangle empty.
inline bool CGRectIsEmpty(const CGRect& r) { return r.size.width == 0 || r.size.height == 0; }

inline bool CGRectContainsPoint(const CGRect& r, CGPoint p) {
    // The near edges belong to the rectangle and the far ones do not, so a point on the border of
    // two adjoining rectangles falls in just one of them.
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
           p.y < CGRectGetMaxY(r);
}
inline CGRect CGRectOffset(const CGRect& r, double dx, double dy) {
    return {{r.origin.x + dx, r.origin.y + dy}, r.size};
}
// Negative values grow the rectangle. The size is not held at 0: a width of 10 inset by 6 becomes
// -2.
inline CGRect CGRectInset(const CGRect& r, double dx, double dy) {
    return {{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
}
inline CGRect UIEdgeInsetsInsetRect(const CGRect& r, const UIEdgeInsets& i) {
    return {{r.origin.x + i.left, r.origin.y + i.top},
            {r.size.width - i.left - i.right, r.size.height - i.top - i.bottom}};
}
// Rectangles that touch only along an edge do not intersect.
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) {
    return CGRectGetMinX(a) < CGRectGetMaxX(b) && CGRectGetMinX(b) < CGRectGetMaxX(a) &&
           CGRectGetMinY(a) < CGRectGetMaxY(b) && CGRectGetMinY(b) < CGRectGetMaxY(a);
}
inline CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
    // Without a common area the answer is the zero rectangle, not one at the place where they
    // touch.
    if (!CGRectIntersectsRect(a, b)) return CGRectZero;
    const double x = std::fmax(CGRectGetMinX(a), CGRectGetMinX(b));
    const double y = std::fmax(CGRectGetMinY(a), CGRectGetMinY(b));
    return {{x, y},
            {std::fmin(CGRectGetMaxX(a), CGRectGetMaxX(b)) - x, std::fmin(CGRectGetMaxY(a), CGRectGetMaxY(b)) - y}};
}
// Shared edges count as inside, so a rectangle contains itself.
inline bool CGRectContainsRect(const CGRect& outer, const CGRect& inner) {
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer) &&
           CGRectGetMinY(inner) >= CGRectGetMinY(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}
// The smallest rectangle holding the rectangle after the transform.
CGRect CGRectApplyAffineTransform(const CGRect& r, const CGAffineTransform& t);

// "{{x, y}, {w, h}}", the form in which the platform writes rectangles into texts
// (keyboard notification user info, for one).
std::string NSStringFromCGRect(const CGRect& r);
std::string NSStringFromCGPoint(const CGPoint& p);
std::string NSStringFromCGSize(const CGSize& s);
// Reads the form above; nullopt for any other text.
std::optional<CGRect> CGRectFromString(const std::string& text);

}  // namespace platform
