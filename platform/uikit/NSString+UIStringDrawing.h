#pragma once

#include <string>

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGeometry.h"

namespace platform {

using NSStringDrawingOptions = unsigned;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesLineFragmentOrigin = 1 << 0;
inline constexpr NSStringDrawingOptions NSStringDrawingUsesFontLeading = 1 << 1;

// Text measurement without glyphs: every character is a fixed share of the
// font size wide (0.55, bold 0.6) and a line is 1.2 times the size high. Good
// enough for layout decisions (a label wider than its place, a row that grows).
namespace UIStringDrawing {

// The size of the text on one line (explicit line breaks start new lines).
CGSize sizeWithAttributes(const std::string& text, const NSAttributes& attributes);
CGSize sizeWithFont(const std::string& text, const UIFont& font);
// The rectangle the text takes when wrapped by words within `size.width`.
CGRect boundingRectWithSize(const std::string& text, CGSize size, NSStringDrawingOptions options,
                            const NSAttributes& attributes);
// The width of one character of a font.
double characterWidth(const UIFont& font);

}  // namespace UIStringDrawing

}  // namespace platform
