#pragma once

#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGeometry.h"

namespace platform {

using NSStringDrawingOptions = unsigned;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1 << 0;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 1 << 1;

// Measuring and drawing texts with real fonts (see TextLayout.h). Sizes are
// rounded up to whole points. Texts without a font attribute use the system
// font of 12 points, as the platform's attributed texts do.
namespace UIStringDrawing {

// The size of the text on one line (explicit line breaks start new lines).
CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes);
CGSize sizeWithFont(const std::string& text, const UIFont& font);
// The rectangle the text takes when wrapped by words within `size.width`
// (0: no wrapping), cut at `size.height` when that is not 0.
CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes);
CGRect boundingRectWithSize(const NSAttributedString& text, CGSize size, NSStringDrawingOptions options);
// The average width of one character of a font.
double characterWidth(const UIFont& font);

// Draws into the current UI context (UIGraphics.h), wrapped within the
// rectangle's width and cut at its edges; nothing without a context.
void drawInRect(const std::string& text, const CGRect& rect, const NSAttributes& attributes);
void drawInRect(const NSAttributedString& text, const CGRect& rect);
// Draws on one line per paragraph with the text's top left at the point.
void drawAtPoint(const std::string& text, CGPoint point, const NSAttributes& attributes);

}  // namespace UIStringDrawing

}  // namespace platform
