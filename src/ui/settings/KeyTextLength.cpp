/*
 * Decodes UTF-8 bytes one sequence at a time and adds up UTF-16 units.
 */
#include "ui/settings/KeyTextLength.h"

#include <string_view>

#include "platform/foundation/UnicodeText.h"

namespace kestrin {

size_t keyTextLength(std::span<const unsigned char> key) {
    const std::string_view text(reinterpret_cast<const char*>(key.data()), key.size());
    size_t units = 0;
    for (size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const size_t length = platform::unicode::sequenceLength(text, at, &codePoint);
        if (length == 0) return 0;
        // Code points above 0xFFFF take a surrogate pair: U+0041 then U+1F600 is 5 bytes and 3
        // units.
        units += codePoint > 0xFFFF ? 2 : 1;
        at += length;
    }
    return units;
}

}  // namespace kestrin
