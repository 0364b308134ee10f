#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/CGGradient.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"

typedef struct _cairo cairo_t;

namespace platform {

// Blend modes in the platform's numbering.
enum class CGBlendMode {
    Normal = 0, Multiply, Screen, Overlay, Darken, Lighten, ColorDodge, ColorBurn, SoftLight, HardLight, Difference,
    Exclusion, Hue, Saturation, Color, Luminosity, Clear, Copy, SourceIn, SourceOut, SourceAtop, DestinationOver,
    DestinationIn, DestinationOut, DestinationAtop, XOR, PlusDarker, PlusLighter
};
// Interpolation qualities in the platform's numbering: None and Low are the
// fast modes, Medium and Default a filtered one, High the slow, sharp one.
enum class CGInterpolationQuality { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };
enum class CGLineCap { Butt = 0, Round, Square };
enum class CGLineJoin { Miter = 0, Round, Bevel };
enum class CGPathDrawingMode { Fill = 0, EOFill, Stroke, FillStroke, EOFillStroke };

// A drawing context over a bitmap. A bitmap context has the origin at the
// bottom left with y upward, and draws images upright in that space; an
// image context of the UI toolkit (see UIGraphics.h) has the origin at the top
// left with y downward and one unit per point. The current path, the graphics
// state (transform, colours, line, alpha, blend mode, clip and mask) and its
// save/restore stack behave as the platform's. Not shared between threads.
class CGContext {
    struct Private {};

public:
    // A bitmap context of whole pixels, cleared to transparent (black without
    // alpha); nullptr when a side is zero or the size is over the limits.
    static std::shared_ptr<CGContext> createBitmap(size_t width, size_t height,
                                                   CGColorSpaceModel space = CGColorSpaceModel::RGB,
                                                   CGImageAlphaInfo alpha = CGImageAlphaInfo::PremultipliedFirst);
    // A context of `size` points at `scale` pixels per point (whole pixels,
    // rounded up), origin top left, y downward; opaque ones start black.
    // nullptr for an empty size or one over the limits.
    static std::shared_ptr<CGContext> createImageContext(CGSize size, bool opaque, double scale);

    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    size_t width() const { return width_; }
    size_t height() const { return height_; }
    // Pixels per unit of the starting user space (1 for bitmap contexts).
    double scale() const { return scale_; }
    // A copy of the pixels so far, as the context's kind of image (grey, no
    // alpha, or premultiplied alpha).
    std::shared_ptr<CGImage> makeImage() const;
    // The same image without the copy, for a context whose drawing is done:
    // its pixels become the image's, and what the context draws afterwards
    // goes nowhere.
    std::shared_ptr<CGImage> takeImage();

    // Graphics state.
    void saveGState();
    void restoreGState();
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double angle);
    void concatCTM(const CGAffineTransform& transform);
    // The full transform from user space to pixels.
    CGAffineTransform getCTM() const;
    void setFillColor(const UIColor& color);
    void setStrokeColor(const UIColor& color);
    const UIColor& fillColor() const;
    void setLineWidth(double width);
    void setLineCap(CGLineCap cap);
    void setLineJoin(CGLineJoin join);
    void setLineDash(double phase, const std::vector<double>& lengths);
    // Opacity applied to everything drawn after it, 0 to 1.
    void setAlpha(double alpha);
    double alpha() const;
    void setBlendMode(CGBlendMode mode);
    void setInterpolationQuality(CGInterpolationQuality quality);
    CGInterpolationQuality interpolationQuality() const;
    void setShouldAntialias(bool on);

    // The current path (not part of the saved state; consumed by fill, stroke and clip).
    void beginPath();
    void moveToPoint(double x, double y);
    void addLineToPoint(double x, double y);
    void addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
    void addQuadCurveToPoint(double cpx, double cpy, double x, double y);
    // An arc around (x, y) from one angle to another, in radians; `clockwise`
    // turns the way of decreasing angles. A line joins it to the current point.
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
    // A line toward (x1, y1) ending in an arc of the radius that turns toward
    // (x2, y2), tangent to both lines; a plain line when they are in one line.
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    void addRect(const CGRect& rect);
    void addEllipseInRect(const CGRect& rect);
    // A rectangle whose corners are arcs of the radius (clamped to half the shorter side).
    void addRoundedRect(const CGRect& rect, double radius);
    void closePath();
    bool isPathEmpty() const;
    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(CGPathDrawingMode mode);

    // Painting shapes with the fill or stroke colour.
    void fillRect(const CGRect& rect);
    void strokeRect(const CGRect& rect);
    // Makes the rectangle transparent (black without alpha).
    void clearRect(const CGRect& rect);
    void fillEllipseInRect(const CGRect& rect);
    void strokeEllipseInRect(const CGRect& rect);

    // Clipping: intersects the clip with the current path, a rectangle, or
    // the coverage of an image stretched over a rectangle (see
    // CGImage::coverageAt; outside the rectangle nothing is drawn).
    void clip();
    void eoClip();
    void clipToRect(const CGRect& rect);
    void clipToMask(const CGRect& rect, const CGImage& mask);
    // The clip's bounds in user space.
    CGRect getClipBoundingBox() const;

    // Draws the image stretched over the rectangle, its first row at the
    // rectangle's maximum y (upright in a bitmap context, upside down in a
    // UI image context, as on the platform). An image mask paints the fill
    // colour where it is dark.
    void drawImage(const CGRect& rect, const CGImage& image);
    // Fills the clip with the gradient along the line (linear) or between
    // the circles (radial); the options extend it before and after its ends.
    void drawLinearGradient(const CGGradient& gradient, CGPoint start, CGPoint end, CGGradientDrawingOptions options);
    void drawRadialGradient(const CGGradient& gradient, CGPoint startCenter, double startRadius, CGPoint endCenter,
                            double endRadius, CGGradientDrawingOptions options);

    // Drawing between begin and end is composed on its own and then laid
    // over the context with the alpha (and mask) in force at the begin.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // For the toolkit's drawing code (text, view rendering): runs `paint`,
    // which draws on native() with the context's operator and clip, through
    // the context's mask and alpha.
    void paintNative(const std::function<void(cairo_t*)>& paint);
    cairo_t* native() const { return cr_; }

    CGContext(Private, cairo_t* cr, size_t width, size_t height, double scale, CGColorSpaceModel space,
              CGImageAlphaInfo alpha);

private:
    struct MaskSurface;
    struct State {
        UIColor fill = UIColor::blackColor();
        UIColor stroke = UIColor::blackColor();
        double alpha = 1;
        CGInterpolationQuality interpolation = CGInterpolationQuality::Default;
        std::shared_ptr<MaskSurface> mask;
    };

    State& state() { return states_.back(); }
    const State& state() const { return states_.back(); }
    void setSourceColor(const UIColor& color, double extraAlpha = 1);
    void withMask(const std::function<void()>& draw);

    cairo_t* cr_;
    size_t width_;
    size_t height_;
    double scale_;
    CGColorSpaceModel space_;
    [[maybe_unused]] CGImageAlphaInfo alphaInfo_;
    std::vector<State> states_;
    std::vector<State> layerStates_;
};

}  // namespace platform
