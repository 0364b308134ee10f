/*
 * Draws paths, colours, images, gradients, masks and layers on a cairo image surface with Core
 * Graphics' calls and conventions. Drawing state lives in two places: cairo holds the transform,
 * clip, path, line settings and blend operator, while the entries of `states_` hold colours,
 * alpha, interpolation and the mask, so saves and restores must move both together. Colours become
 * a cairo source just before a draw, and drawing that must respect a mask runs inside `withMask`,
 * which collects it in a group first. A transparency layer collects a whole series of draws the
 * same way and applies the outer alpha and mask when it ends. The pixels leave as a copy through
 * `makeImage`, or without one through `takeImage`.
 */
#include "platform/graphics/CGContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/ImageSampling.h"
#include "platform/graphics/UIImage.h"

namespace platform {

// The combined coverage of the masks clipped to, in pixels of the context.
struct CGContext::MaskSurface {
    // An A8 surface of the context's full pixel size. `clipToMask` builds a new one instead of
    // changing this one, so a state saved earlier keeps the coverage it had.
    CGImage::Surface surface;
};

namespace {

cairo_operator_t operatorFor(CGBlendMode mode) {
    switch (mode) {
        case CGBlendMode::Normal: return CAIRO_OPERATOR_OVER;
        case CGBlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case CGBlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case CGBlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case CGBlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case CGBlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case CGBlendMode::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case CGBlendMode::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case CGBlendMode::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case CGBlendMode::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case CGBlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
        case CGBlendMode::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
        case CGBlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
        case CGBlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case CGBlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
        case CGBlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case CGBlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case CGBlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case CGBlendMode::SourceIn: return CAIRO_OPERATOR_IN;
        case CGBlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
        case CGBlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case CGBlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case CGBlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case CGBlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case CGBlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case CGBlendMode::XOR: return CAIRO_OPERATOR_XOR;
        // Cairo has no operator of this name, so this mode shares DARKEN with `Darken`.
        case CGBlendMode::PlusDarker: return CAIRO_OPERATOR_DARKEN;
        case CGBlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached for a value the switch does not list, which then draws as `Normal`.
    return CAIRO_OPERATOR_OVER;
}

// Qualities without a case of their own share cairo's GOOD filter through the default branch.
cairo_filter_t filterFor(CGInterpolationQuality quality) {
    switch (quality) {
        case CGInterpolationQuality::None: return CAIRO_FILTER_NEAREST;
        case CGInterpolationQuality::Low: return CAIRO_FILTER_BILINEAR;
        case CGInterpolationQuality::High: return CAIRO_FILTER_BEST;
        default: return CAIRO_FILTER_GOOD;
    }
}

// Keeps the current path across drawing that needs a path of its own.
class PathKeeper {
public:
    // The path is not part of what `cairo_save` keeps, so it has to be copied out by hand. The
    // copy is in user coordinates: the transform must be the same again when the keeper goes out
    // of scope, or the path comes back displaced.
    explicit PathKeeper(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) { cairo_new_path(cr); }
    ~PathKeeper() {
        cairo_new_path(cr_);
        // A copy that failed holds no usable data; appending it would put the context in error, so
        // the path is then left empty.
        if (path_->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path_);
        cairo_path_destroy(path_);
    }
    // A second keeper with the same pointer would destroy the copied path twice.
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* cr_;
    cairo_path_t* path_;
};

// The context's alpha goes into each stop, so the gradient can be painted without a further group:
// a stop of alpha 0.5 in a context at 0.5 is added as 0.25. Locations are held to 0...1.
void addStops(cairo_pattern_t* pattern, const CGGradient& gradient, double alpha) {
    for (size_t i = 0; i < gradient.colors.size(); ++i) {
        const UIColor& c = gradient.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, std::clamp(gradient.locationAt(i), 0.0, 1.0), c.red, c.green,
                                          c.blue, c.alpha * alpha);
    }
}

}  // namespace

CGContext::CGContext(Private, cairo_t* cr, size_t width, size_t height, double scale, CGColorSpaceModel space,
                     CGImageAlphaInfo alpha)
    : cr_(cr), width_(width), height_(height), scale_(scale), space_(space), alphaInfo_(alpha) {
    // The base state. `restoreGState` refuses to pop it, so the stack keeps an entry to copy from
    // and draw with.
    states_.emplace_back();
}

// Frees the surface too, unless an image made by `takeImage` still holds a reference to it.
CGContext::~CGContext() { cairo_destroy(cr_); }

std::shared_ptr<CGContext> CGContext::createBitmap(size_t width, size_t height, CGColorSpaceModel space,
                                                   CGImageAlphaInfo alpha) {
    if (!CGImageSizeIsAllowed(width, height)) return nullptr;
    // Only an RGB context can have alpha. The alpha info passed to the constructor below is
    // derived from this flag, so it tells what the surface holds rather than what was asked for.
    const bool hasAlpha = space == CGColorSpaceModel::RGB && alpha != CGImageAlphaInfo::None &&
                          alpha != CGImageAlphaInfo::NoneSkipFirst && alpha != CGImageAlphaInfo::NoneSkipLast;
    cairo_surface_t* surface =
        cairo_image_surface_create(hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(width), int(height));
    cairo_t* cr = cairo_create(surface);
    // The context holds its own reference, so the surface lives as long as `cr`. A surface that
    // could not be made gives a context in error, so the one status check below covers both.
    cairo_surface_destroy(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    // Bitmap contexts count y upward from the bottom row.
    cairo_translate(cr, 0, double(height));
    // With the translation before it, user y becomes height - y: in a context 100 pixels high, y =
    // 30 lands 70 pixels from the top. Swapping the two calls would move the drawing off the
    // surface.
    cairo_scale(cr, 1, -1);
    return std::make_shared<CGContext>(Private{}, cr, width, height, 1.0, space,
                                       hasAlpha ? CGImageAlphaInfo::PremultipliedFirst : CGImageAlphaInfo::NoneSkipFirst);
}

// Makes a context measured in points with y counting downward from the top; there is no flip as in
// `createBitmap`. Answers null for an unusable size or when cairo fails.
std::shared_ptr<CGContext> CGContext::createImageContext(CGSize size, bool opaque, double scale) {
    // Written as negated comparisons so that a NaN is refused as well.
    if (!(scale > 0) || !(size.width > 0) || !(size.height > 0)) return nullptr;
    // A partly covered pixel counts as a whole one, but rounding noise must not add a row: a
    // product of 11.0000000000002 gives 11 pixels, while 10.5 still gives 11.
    const double w = std::ceil(size.width * scale - 1e-9), h = std::ceil(size.height * scale - 1e-9);
    // Checked while still doubles, because converting a value out of range to an integer is
    // undefined.
    if (!(w >= 1 && h >= 1 && w <= double(kCGImageMaxSide) && h <= double(kCGImageMaxSide))) return nullptr;
    if (!CGImageSizeIsAllowed(size_t(w), size_t(h))) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, int(w), int(h));
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return nullptr;
    }
    cairo_scale(cr, scale, scale);
    return std::make_shared<CGContext>(Private{}, cr, size_t(w), size_t(h), scale, CGColorSpaceModel::RGB,
                                       opaque ? CGImageAlphaInfo::NoneSkipFirst : CGImageAlphaInfo::PremultipliedFirst);
}

std::shared_ptr<CGImage> CGContext::makeImage() const {
    // This is the surface the context was created on, even while a group is open, so an unfinished
    // transparency layer does not show in the image yet.
    cairo_surface_t* target = cairo_get_target(cr_);
    // Cairo must finish pending drawing before the bytes are read directly;
    // `cairo_surface_mark_dirty` below is the counterpart after writing them.
    cairo_surface_flush(target);
    const cairo_format_t format = cairo_image_surface_get_format(target);
    CGImage::Surface copy(cairo_image_surface_create(format, int(width_), int(height_)));
    if (cairo_surface_status(copy.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(copy.get());
    const int from = cairo_image_surface_get_stride(target), to = cairo_image_surface_get_stride(copy.get());
    for (size_t y = 0; y < height_; ++y) {
        // Both formats used here take four bytes a pixel. Rows are copied one by one with each
        // surface's own stride, since a stride may be wider than the pixels.
        std::memcpy(cairo_image_surface_get_data(copy.get()) + y * size_t(to),
                    cairo_image_surface_get_data(target) + y * size_t(from), width_ * 4);
    }
    cairo_surface_mark_dirty(copy.get());
    auto image = CGImage::adopt(std::move(copy));
    // A gray context draws in colour on an RGB24 surface; its pixels turn gray here, on the way
    // out.
    if (image && space_ == CGColorSpaceModel::Gray) return CGImage::createGrayCopy(image);
    return image;
}

// Hands over the pixels themselves, which saves the copy `makeImage` makes. A gray context needs a
// conversion anyway, so it takes that route and stays attached to its pixels.
std::shared_ptr<CGImage> CGContext::takeImage() {
    if (space_ == CGColorSpaceModel::Gray) return makeImage();
    cairo_surface_t* target = cairo_get_target(cr_);
    cairo_surface_flush(target);
    // This reference keeps the surface alive when the old cairo context, which held the other one,
    // is destroyed below.
    CGImage::Surface pixels(cairo_surface_reference(target));
    // The image never changes: the context draws on into a pixel of its own.
    cairo_surface_t* elsewhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* detached = cairo_create(elsewhere);
    cairo_surface_destroy(elsewhere);
    cairo_destroy(cr_);
    cr_ = detached;
    return CGImage::adopt(std::move(pixels));
}

// Pushes on both stacks, as `restoreGState` pops both; with one alone, colours and mask would no
// longer match the clip and transform. The current path belongs to neither and survives a restore.
void CGContext::saveGState() {
    cairo_save(cr_);
    states_.push_back(states_.back());
}

void CGContext::restoreGState() {
    if (states_.size() <= 1) return;  // an unbalanced restore changes nothing
    states_.pop_back();
    cairo_restore(cr_);
}

void CGContext::translateCTM(double tx, double ty) { cairo_translate(cr_, tx, ty); }
void CGContext::scaleCTM(double sx, double sy) {
    if (sx == 0 || sy == 0) return;  // a degenerate transform would put the context in error for good
    cairo_scale(cr_, sx, sy);
}
void CGContext::rotateCTM(double angle) { cairo_rotate(cr_, angle); }

void CGContext::concatCTM(const CGAffineTransform& t) {
    // Refuses a matrix that cannot be inverted, for the same reason as `scaleCTM`: a = 2, b = 4, c
    // = 1, d = 2 gives 4 - 4 = 0.
    if (t.a * t.d - t.b * t.c == 0) return;
    cairo_matrix_t m;
    // Cairo takes xx, yx, xy, yy, x0, y0, which is the order a, b, c, d, tx, ty; `getCTM` relies
    // on the same match.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

// Includes the transform set at creation: a fresh image context at scale 2 answers a = d = 2, a
// fresh bitmap context 100 pixels high answers d = -1 and ty = 100.
CGAffineTransform CGContext::getCTM() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Colours are only remembered here. Cairo has a single source for fills and strokes, so
// `setSourceColor` sets it at each draw, together with the alpha of that moment.
void CGContext::setFillColor(const UIColor& color) { state().fill = color; }
void CGContext::setStrokeColor(const UIColor& color) { state().stroke = color; }
const UIColor& CGContext::fillColor() const { return state().fill; }
void CGContext::setLineWidth(double width) { cairo_set_line_width(cr_, std::max(0.0, width)); }

void CGContext::setLineCap(CGLineCap cap) {
    cairo_set_line_cap(cr_, cap == CGLineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == CGLineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
}

void CGContext::setLineJoin(CGLineJoin join) {
    cairo_set_line_join(cr_, join == CGLineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == CGLineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                         : CAIRO_LINE_JOIN_MITER);
}

void CGContext::setLineDash(double phase, const std::vector<double>& lengths) {
    // Cairo goes into error on a negative length or on lengths that are all zero. Those, and an
    // empty list, give a solid line: {4, 2} dashes, {0, 0} and {3, -1} do not.
    const bool valid = std::all_of(lengths.begin(), lengths.end(), [](double l) { return l >= 0; }) &&
                       std::any_of(lengths.begin(), lengths.end(), [](double l) { return l > 0; });
    cairo_set_dash(cr_, valid ? lengths.data() : nullptr, valid ? int(lengths.size()) : 0, phase);
}

void CGContext::setAlpha(double alpha) { state().alpha = std::clamp(alpha, 0.0, 1.0); }
double CGContext::alpha() const { return state().alpha; }
void CGContext::setBlendMode(CGBlendMode mode) { cairo_set_operator(cr_, operatorFor(mode)); }
void CGContext::setInterpolationQuality(CGInterpolationQuality quality) { state().interpolation = quality; }
CGInterpolationQuality CGContext::interpolationQuality() const { return state().interpolation; }
void CGContext::setShouldAntialias(bool on) { cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE); }

void CGContext::beginPath() { cairo_new_path(cr_); }
void CGContext::moveToPoint(double x, double y) { cairo_move_to(cr_, x, y); }

void CGContext::addLineToPoint(double x, double y) {
    // Without a current point the path starts at the line's own end.
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, x, y);
    cairo_line_to(cr_, x, y);
}

void CGContext::addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cp1x, cp1y);
    cairo_curve_to(cr_, cp1x, cp1y, cp2x, cp2y, x, y);
}

// Cairo has cubic curves only. The same curve results when each cubic control point lies two
// thirds of the way from an end to the quadratic one: from (0, 0) by (3, 3) to (6, 0) gives (2, 2)
// and (4, 2).
void CGContext::addQuadCurveToPoint(double cpx, double cpy, double x, double y) {
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cpx, cpy);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    cairo_curve_to(cr_, x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                   y + 2.0 / 3 * (cpy - y), x, y);
}

// The flag chooses whether angles fall or grow from start to end; cairo shifts the end by full
// turns to suit. From 0 to π/2 is a quarter circle when they grow and three quarters when they
// fall.
void CGContext::addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
    if (radius < 0) return;
    if (clockwise) {
        cairo_arc_negative(cr_, x, y, radius, startAngle, endAngle);
    } else {
        cairo_arc(cr_, x, y, radius, startAngle, endAngle);
    }
}

// Rounds the corner at (x1, y1) between the line from the current point and the line on to (x2,
// y2). Going from (0, 0) by (10, 0) to (10, 10) with radius 2, the arc touches the lines at (8, 0)
// and (10, 2) around the centre (8, 2).
void CGContext::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, x1, y1);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    const double ux = x0 - x1, uy = y0 - y1, vx = x2 - x1, vy = y2 - y1;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    const double cross = ux * vy - uy * vx;
    // The cross product is lu * lv times the sine of the angle, so this catches lines that are
    // parallel to about 1e-12. No circle touches both of those, and the divisions below would
    // break down; the corner is then drawn sharp.
    if (radius <= 0 || lu == 0 || lv == 0 || std::fabs(cross) < 1e-12 * lu * lv) {
        cairo_line_to(cr_, x1, y1);
        return;
    }
    const double ax = ux / lu, ay = uy / lu, bx = vx / lv, by = vy / lv;
    const double angle = std::acos(std::clamp(ax * bx + ay * by, -1.0, 1.0));  // between the two lines
    const double tangent = radius / std::tan(angle / 2);
    const double t1x = x1 + ax * tangent, t1y = y1 + ay * tangent;
    const double t2x = x1 + bx * tangent, t2y = y1 + by * tangent;
    // The sum of the two unit vectors points along the bisector of the corner, where the centre
    // lies.
    double mx = ax + bx, my = ay + by;
    const double lm = std::hypot(mx, my);
    mx /= lm;
    my /= lm;
    const double distance = radius / std::sin(angle / 2);
    const double cx = x1 + mx * distance, cy = y1 + my * distance;
    const double a1 = std::atan2(t1y - cy, t1x - cx), a2 = std::atan2(t2y - cy, t2x - cx);
    // The difference is brought into (-π, π] so that the arc goes the short way round: from 3π/4
    // to -3π/4 it is -3π/2, which becomes π/2.
    double sweep = a2 - a1;
    while (sweep > M_PI) sweep -= 2 * M_PI;
    while (sweep <= -M_PI) sweep += 2 * M_PI;
    cairo_line_to(cr_, t1x, t1y);
    if (sweep > 0) {
        cairo_arc(cr_, cx, cy, radius, a1, a1 + sweep);
    } else {
        cairo_arc_negative(cr_, cx, cy, radius, a1, a1 + sweep);
    }
}

void CGContext::addRect(const CGRect& r) { cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height); }

void CGContext::addEllipseInRect(const CGRect& r) {
    // A scale by zero would put the context in error.
    if (r.size.width == 0 || r.size.height == 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    cairo_scale(cr_, r.size.width / 2, r.size.height / 2);
    // Keeps cairo from joining an earlier subpath to the start of the ellipse with a line.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    // The transform goes back before anything is stroked, so a line around the ellipse has an even
    // width; the path stays as built.
    cairo_restore(cr_);
}

void CGContext::addRoundedRect(const CGRect& r, double radius) {
    const double x = CGRectGetMinX(r), y = CGRectGetMinY(r), w = CGRectGetWidth(r), h = CGRectGetHeight(r);
    // Two corners must fit on the shorter side: a 40 by 20 rectangle with radius 15 gets 10.
    const double rr = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (rr <= 0) {
        cairo_rectangle(cr_, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr_);
    // Cairo joins each arc to the end of the one before with a line, so the straight sides need no
    // calls of their own.
    cairo_arc(cr_, x + w - rr, y + rr, rr, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - rr, y + h - rr, rr, 0, M_PI / 2);
    cairo_arc(cr_, x + rr, y + h - rr, rr, M_PI / 2, M_PI);
    cairo_arc(cr_, x + rr, y + rr, rr, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void CGContext::closePath() {
    if (cairo_has_current_point(cr_)) cairo_close_path(cr_);
}

bool CGContext::isPathEmpty() const {
    cairo_path_t* path = cairo_copy_path(cr_);
    const bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

void CGContext::setSourceColor(const UIColor& color, double extraAlpha) {
    if (color.patternImage) {
        if (auto image = color.patternImage->cgImage()) {
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->surface());
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_matrix_t m;
            const double s = color.patternImage->scale();
            // A pattern matrix maps user space to image pixels, hence a scale by s and not 1/s: a
            // tile 40 pixels wide at scale 2 repeats every 20 units.
            cairo_matrix_init_scale(&m, s, s);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_set_source(cr_, pattern);
            // The context keeps its own reference to the source.
            cairo_pattern_destroy(pattern);
            return;
        }
    }
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha * state().alpha * extraAlpha);
}

// Runs `draw` directly, or with a mask into a group that is then painted through the coverage in
// one go. `draw` must balance its own cairo saves and groups, or the pop below would meet the
// wrong one.
void CGContext::withMask(const std::function<void()>& draw) {
    if (!state().mask) {
        draw();
        return;
    }
    cairo_push_group(cr_);
    draw();
    cairo_pop_group_to_source(cr_);
    cairo_save(cr_);
    // The mask is stored in device pixels, so it must not pass through the user transform. The
    // group is already set as the source and keeps its place, since cairo ties a source to the
    // transform in force when it was set.
    cairo_identity_matrix(cr_);
    cairo_mask_surface(cr_, state().mask->surface.get(), 0, 0);
    cairo_restore(cr_);
}

void CGContext::fillPath() {
    withMask([&] {
        setSourceColor(state().fill);
        cairo_fill_preserve(cr_);
    });
    // Drawing uses up the path, as in Core Graphics; inside the mask it is preserved so that it is
    // cleared in one place.
    cairo_new_path(cr_);
}

void CGContext::eoFillPath() {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    fillPath();
    // Winding is the rule the other fills and clips count on, so the methods that change it put it
    // back.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CGContext::strokePath() {
    withMask([&] {
        setSourceColor(state().stroke);
        cairo_stroke_preserve(cr_);
    });
    cairo_new_path(cr_);
}

void CGContext::drawPath(CGPathDrawingMode mode) {
    const bool evenOdd = mode == CGPathDrawingMode::EOFill || mode == CGPathDrawingMode::EOFillStroke;
    const bool fill = mode != CGPathDrawingMode::Stroke;
    const bool stroke = mode == CGPathDrawingMode::Stroke || mode == CGPathDrawingMode::FillStroke ||
                        mode == CGPathDrawingMode::EOFillStroke;
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Fill and stroke share one group, so the mask applies to their combined result, with the
    // stroke on top.
    withMask([&] {
        if (fill) {
            setSourceColor(state().fill);
            cairo_fill_preserve(cr_);
        }
        if (stroke) {
            setSourceColor(state().stroke);
            cairo_stroke_preserve(cr_);
        }
    });
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr_);
}

void CGContext::fillRect(const CGRect& rect) {
    // `fillPath` clears the path at its end; the keeper gives the caller back the one being built.
    // The other rectangle and ellipse methods do the same.
    PathKeeper keep(cr_);
    addRect(rect);
    fillPath();
}

void CGContext::strokeRect(const CGRect& rect) {
    PathKeeper keep(cr_);
    addRect(rect);
    strokePath();
}

void CGContext::clearRect(const CGRect& rect) {
    PathKeeper keep(cr_);
    cairo_save(cr_);
    addRect(rect);
    // The operator belongs to cairo's saved state, so the restore below brings back the caller's
    // blend mode.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void CGContext::fillEllipseInRect(const CGRect& rect) {
    PathKeeper keep(cr_);
    addEllipseInRect(rect);
    fillPath();
}

void CGContext::strokeEllipseInRect(const CGRect& rect) {
    PathKeeper keep(cr_);
    addEllipseInRect(rect);
    strokePath();
}

// Intersects with the clip so far and uses up the path. A clip can only shrink; `restoreGState` is
// the way back to a larger one.
void CGContext::clip() { cairo_clip(cr_); }

void CGContext::eoClip() {
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void CGContext::clipToRect(const CGRect& rect) {
    PathKeeper keep(cr_);
    addRect(rect);
    cairo_clip(cr_);
}

// Renders the mask's coverage into a surface laid out like the context's pixels, under the current
// transform, and combines it with the mask already set. Later transforms therefore do not move it.
void CGContext::clipToMask(const CGRect& rect, const CGImage& mask) {
    CGImage::Surface combined(cairo_image_surface_create(CAIRO_FORMAT_A8, int(width_), int(height_)));
    CGImage::Surface coverage = mask.makeCoverageSurface();
    if (cairo_surface_status(combined.get()) != CAIRO_STATUS_SUCCESS || !coverage || rect.size.width == 0 ||
        rect.size.height == 0) {
        // Nothing can show through an empty or unusable mask.
        clipToRect(CGRectZero);
        return;
    }
    cairo_t* m = cairo_create(combined.get());
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    cairo_set_matrix(m, &ctm);
    // Starts at the far edge and counts rows backward: for a mask 10 pixels high in a rectangle
    // from y = 20 to 70, row 0 lies at 70 and the last row ends at 20. `drawImage` places its
    // pixels the same way.
    cairo_translate(m, rect.origin.x, rect.origin.y + rect.size.height);
    cairo_scale(m, rect.size.width / double(mask.width()), -rect.size.height / double(mask.height()));
    cairo_set_source_surface(m, coverage.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m), filterFor(state().interpolation));
    // Without padding, the filter would mix in transparency from beyond the mask and fade its
    // edges.
    cairo_pattern_set_extend(cairo_get_source(m), CAIRO_EXTEND_PAD);
    cairo_rectangle(m, 0, 0, double(mask.width()), double(mask.height()));
    cairo_fill(m);
    if (state().mask) {
        cairo_identity_matrix(m);
        // IN multiplies the new coverage by the old one: 0.5 over 0.5 leaves 0.25. Both are in
        // device pixels by now, hence the identity matrix.
        cairo_set_operator(m, CAIRO_OPERATOR_IN);
        cairo_set_source_surface(m, state().mask->surface.get(), 0, 0);
        cairo_paint(m);
    }
    cairo_destroy(m);
    auto holder = std::make_shared<MaskSurface>();
    holder->surface = std::move(combined);
    // Replaces the mask of the current state only, so `restoreGState` brings the earlier one back.
    state().mask = holder;
    clipToRect(rect);
}

CGRect CGContext::getClipBoundingBox() const {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    // In units of the current transform: an unclipped image context of 200 by 100 pixels at scale
    // 2 answers 100 by 50.
    return {{std::min(x1, x2), std::min(y1, y2)}, {std::fabs(x2 - x1), std::fabs(y2 - y1)}};
}

void CGContext::drawImage(const CGRect& rect, const CGImage& image) {
    // Keeps a zero out of the scale below, which cairo would not accept.
    if (rect.size.width == 0 || rect.size.height == 0) return;
    PathKeeper keep(cr_);
    withMask([&] {
        cairo_save(cr_);
        cairo_translate(cr_, rect.origin.x, rect.origin.y + rect.size.height);
        cairo_scale(cr_, rect.size.width / double(image.width()), -rect.size.height / double(image.height()));
        cairo_rectangle(cr_, 0, 0, double(image.width()), double(image.height()));
        // Clips to the image's own pixels, because the paint calls below are otherwise unbounded
        // and a padded pattern would smear its edge pixels over the rest.
        cairo_clip(cr_);
        if (image.isMask()) {
            CGImage::Surface coverage = image.makeCoverageSurface();
            // A mask image has no colours of its own: the fill colour shows through its coverage.
            // That colour already carries the context's alpha, which the other branch passes to
            // the paint call.
            setSourceColor(state().fill);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(coverage.get());
            cairo_pattern_set_filter(pattern, filterFor(state().interpolation));
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_mask(cr_, pattern);
            cairo_pattern_destroy(pattern);
        } else {
            const ImageSampling sampling(cr_, image, state().interpolation);
            cairo_set_source(cr_, sampling.pattern());
            cairo_paint_with_alpha(cr_, state().alpha);
        }
        cairo_restore(cr_);
    });
}

void CGContext::drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end,
                                   CGGradientDrawingOptions options) {
    if (gradient.colors.empty()) return;
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(pattern, gradient, state().alpha);
    // Extending carries the end colours on beyond both ends; without it nothing is painted there.
    // The paint itself is bounded just by the clip.
    cairo_pattern_set_extend(pattern, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    withMask([&] {
        cairo_set_source(cr_, pattern);
        cairo_paint(cr_);
    });
    cairo_pattern_destroy(pattern);
}

void CGContext::drawRadialGradient(const CGGradient& gradient, CGPoint startCenter, double startRadius,
                                   CGPoint endCenter, double endRadius, CGGradientDrawingOptions options) {
    if (gradient.colors.empty()) return;
    // A negative radius counts as zero, a circle shrunk to its centre.
    cairo_pattern_t* pattern = cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                                                           endCenter.x, endCenter.y, std::max(0.0, endRadius));
    addStops(pattern, gradient, state().alpha);
    cairo_pattern_set_extend(pattern, options ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    withMask([&] {
        cairo_set_source(cr_, pattern);
        cairo_paint(cr_);
    });
    cairo_pattern_destroy(pattern);
}

// Must be paired with `endTransparencyLayer`, which takes one entry off each stack pushed here;
// states saved inside the layer have to be restored before it.
void CGContext::beginTransparencyLayer() {
    layerStates_.push_back(state());
    cairo_save(cr_);
    cairo_push_group(cr_);
    // Inside the layer, drawing is plain: alpha and mask apply once, at the end.
    states_.push_back(State{state().fill, state().stroke, 1, state().interpolation, nullptr});
}

void CGContext::endTransparencyLayer() {
    if (layerStates_.empty()) return;
    states_.pop_back();
    // A copy, since the entry it comes from is removed on the next line.
    const State outer = layerStates_.back();
    layerStates_.pop_back();
    cairo_pop_group_to_source(cr_);
    // Held by a reference of its own, because the masked branch replaces the context's source
    // while the content is still needed.
    cairo_pattern_t* content = cairo_pattern_reference(cairo_get_source(cr_));
    if (outer.mask) {
        // Cairo's mask call takes no alpha, so the alpha is first worked into a second group:
        // content at alpha 0.5 under coverage 0.5 ends at 0.25.
        cairo_push_group(cr_);
        cairo_set_source(cr_, content);
        cairo_paint_with_alpha(cr_, outer.alpha);
        cairo_pop_group_to_source(cr_);
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_mask_surface(cr_, outer.mask->surface.get(), 0, 0);
        cairo_restore(cr_);
    } else {
        cairo_paint_with_alpha(cr_, outer.alpha);
    }
    cairo_pattern_destroy(content);
    // Matches the save made when the layer began, and with it brings back the outer source, clip
    // and transform.
    cairo_restore(cr_);
}

void CGContext::paintNative(const std::function<void(cairo_t*)>& paint) {
    PathKeeper keep(cr_);
    withMask([&] {
        if (state().alpha >= 1) {
            paint(cr_);
            return;
        }
        // The painter knows nothing of the context's alpha, so its result is faded as a whole: two
        // overlapping opaque shapes at 0.5 give 0.5 where they meet, not 0.75. At full alpha the
        // group is spared.
        cairo_push_group(cr_);
        paint(cr_);
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, state().alpha);
    });
}

}  // namespace platform
