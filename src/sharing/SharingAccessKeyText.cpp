/*
 * Turns typed or pasted text into the key's fixed places, character by character, leaving the
 * given text unchanged.
 */
#include "sharing/SharingAccessKeyText.h"

namespace kestrin {

std::string SharingAccessKeyText::keptKey(const std::string& text) {
    if (text.size() <= kKeyLength) return text;
    // Typing 7 after "123456" gives "123457".
    return text.substr(0, kKeyLength - 1) + text.substr(kKeyLength, 1);
}

std::string SharingAccessKeyText::displayedKey(const std::string& text) {
    std::string shown;
    // Runs over the places, not the text, so "12" shows as "1 2 # # # #".
    for (std::size_t i = 0; i < kKeyLength; ++i) {
        if (i) shown += ' ';
        shown += i < text.size() ? text[i] : '#';
    }
    return shown;
}

std::string SharingAccessKeyText::digitsOfPastedText(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c < '0' || c > '9') continue;
        digits += c;
        if (digits.size() == kKeyLength) break;
    }
    return digits;
}

}  // namespace kestrin
