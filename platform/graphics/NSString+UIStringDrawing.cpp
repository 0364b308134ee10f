/*
 * Measures and draws strings by building a short-lived TextLayout for each call. The plain-string
 * versions wrap their text in an NSAttributedString first, and measured sizes pass through
 * rounded. Drawing goes to the current UI context and does nothing when there is none.
 */
#include "platform/graphics/NSString+UIStringDrawing.h"

#include <cmath>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"

namespace platform {

namespace UIStringDrawing {

namespace {

TextLayout::Options optionsFor(double width) {
    TextLayout::Options options;
    options.width = width;
    options.font = UIFont::systemFontOfSize(12);  // the platform's default for attributed text
    return options;
}

// The tiny subtraction absorbs floating-point noise: 20.0000000001 stays 20, while 20.2 becomes
// 21.
CGSize rounded(CGSize size) { return {std::ceil(size.width - 1e-9), std::ceil(size.height - 1e-9)}; }

}  // namespace

double characterWidth(const UIFont& font) { return TextLayout::metricsOf(font).averageCharWidth; }

CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes) {
    if (text.empty()) return {0, 0};
    return rounded(TextLayout(NSAttributedString(text, attributes), optionsFor(0)).size());
}

CGSize sizeWithFont(const std::string& text, const UIFont& font) {
    return sizeWithAttributes(text, {{NSFontAttributeName, font}});
}

// The drawing options are ignored, so they do not change the result.
CGRect boundingRectWithSize(const NSAttributedString& text, CGSize size, NSStringDrawingOptions) {
    if (text.string().empty()) return {{0, 0}, {0, 0}};
    // A negative width is treated like 0, which lays each paragraph out on one line.
    CGSize measured = rounded(TextLayout(text, optionsFor(size.width > 0 ? size.width : 0)).size());
    // The limit comes after rounding, so a fractional one is returned as given: 45 measured
    // against 30.5 gives 30.5.
    if (size.height > 0) measured.height = std::min(measured.height, size.height);
    return {{0, 0}, measured};
}

CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes) {
    return boundingRectWithSize(NSAttributedString(text, attributes), size, options);
}

void drawInRect(const NSAttributedString& text, const CGRect& rect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context || text.string().empty()) return;
    TextLayout(text, optionsFor(rect.size.width)).drawInRect(*context, rect, false);
}

void drawInRect(const std::string& text, const CGRect& rect, const NSAttributes& attributes) {
    drawInRect(NSAttributedString(text, attributes), rect);
}

void drawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context || text.empty()) return;
    TextLayout layout(NSAttributedString(text, attributes), optionsFor(0));
    const CGSize size = layout.size();
    // The layout clips at the rectangle's sides, so the box is made wider than the text: a width
    // of 20.3 gives 22.
    layout.drawInRect(*context, {point, {std::ceil(size.width) + 1, std::ceil(size.height) + 1}}, false);
}

}  // namespace UIStringDrawing

}  // namespace platform
