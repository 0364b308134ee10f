#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/UIColor.h"

// Colours from integer components and hexadecimal values, and back.
namespace zm {

// Each component divided by 255 (neither checked nor clamped); alpha 1.
platform::UIColor colorWithRed(int red, int green, int blue);
// Red from bits 16-23, green 8-15, blue 0-7; higher bits are ignored.
platform::UIColor colorWithHexInt(uint32_t hex);
// Six hexadecimal digits, optionally after "#" and with white space around
// (convertHexStringToUInt32); any other text gives black.
platform::UIColor colorWithHexString(const std::string& text);
// "#" and at least six lower-case hexadecimal digits of the red, green and
// blue components times 255, cut toward zero; alpha is ignored.
std::string toHexString(const platform::UIColor& color);

}  // namespace zm
