#pragma once

#include <string>

#include "platform/graphics/NSRange.h"

namespace platform {
class UITextField;
}

// Input masks of field editors. A mask is a text whose character at position
// i governs position i of the value: "9" takes a digit, "Z" a letter or digit
// (a typed lower-case letter is upper-cased), any other ASCII letter or digit
// takes a letter or digit, and anything else is a separator that is inserted
// by itself. Letters are the 26 unaccented Latin letters. Main thread only.
namespace Utils {

// Formats a typed or pasted `string` whose change starts at `range.location`
// (UTF-16 units; the length is not used) and sets the field's text without
// change events. The mask character at the location decides: a separator is
// appended first; the string is appended after the whole current text when
// every character of it suits the mask character, and dropped otherwise.
// From the end of the mask on, strings are appended unchecked.
void formatInputWithString(platform::UITextField& field, const std::string& string, platform::NSRange range,
                           const std::string& mask);

// The mask rule of a field editor's delegate: whether the platform may apply a
// change itself. Yes for a field tagged -1, without a mask, or for a deletion;
// no for anything typed into a text as long as the mask; otherwise the change
// is formatted through formatInputWithString and the answer is no.
bool shouldChangeCharactersWithMask(platform::UITextField& field, platform::NSRange range,
                                    const std::string& replacement, const std::string& mask);

}  // namespace Utils
