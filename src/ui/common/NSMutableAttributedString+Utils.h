#pragma once

#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/NSShadow.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGeometry.h"

// Fonts, shadows and bold runs set on ranges of a mutable attributed text.
// `from` is the first UTF-16 position and `length` the number of units (the
// range is clamped to the text). Main thread (fonts).
namespace Utils {

void setFont(platform::NSMutableAttributedString& receiver, const platform::UIFont& font, size_t from,
             size_t length);
void setShadow(platform::NSMutableAttributedString& receiver, const platform::NSShadow& shadow, size_t from,
               size_t length);
// A shadow of that colour and offset, without blur radius, on the range.
void setShadowWithColor(platform::NSMutableAttributedString& receiver, const platform::UIColor& color,
                        platform::CGSize offset, size_t from, size_t length);
// Every occurrence of `substring`, found case-insensitively from the start and
// then after the end of the previous one, in the bold system font of that size.
// An empty substring changes nothing.
void putInBoldOccurencesOfString(platform::NSMutableAttributedString& receiver, const std::string& substring,
                                 double size);

}  // namespace Utils
