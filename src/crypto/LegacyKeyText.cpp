/*
 * Widens each derived byte to its Latin-1 character in UTF-8, so the text is up to twice as long.
 */
#include "crypto/LegacyKeyText.h"

namespace kestrin {

std::string legacyKeyText(std::span<const uint8_t> derived) {
    std::string text;
    text.reserve(derived.size() * 2);
    for (uint8_t b : derived) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            // 0xE9 becomes 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

}  // namespace kestrin
