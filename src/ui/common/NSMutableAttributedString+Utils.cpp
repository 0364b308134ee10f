/*
 * Sets fonts, shadows and bold runs in place on the caller's text; each operation ends in
 * addAttribute with a UTF-16 range. The bold search folds both strings unit by unit, which keeps
 * their lengths, so a position found in the folded copy also holds in the receiver.
 */
#include "ui/common/NSMutableAttributedString+Utils.h"

#include <cwctype>

#include "platform/foundation/UnicodeText.h"

namespace Utils {

namespace {

// Folds one UTF-16 unit for a case-insensitive search; surrogates stay as they are.
char16_t fold(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(unit)));
}

std::u16string folded(const std::string& text) {
    std::u16string units = platform::unicode::toUTF16(text);
    for (auto& unit : units) unit = fold(unit);
    return units;
}

}  // namespace

void setFont(platform::NSMutableAttributedString& receiver, const platform::UIFont& font, size_t from,
             size_t length) {
    receiver.addAttribute(platform::NSFontAttributeName, font, {from, length});
}

void setShadow(platform::NSMutableAttributedString& receiver, const platform::NSShadow& shadow, size_t from,
               size_t length) {
    receiver.addAttribute(platform::NSShadowAttributeName, shadow, {from, length});
}

void setShadowWithColor(platform::NSMutableAttributedString& receiver, const platform::UIColor& color,
                        platform::CGSize offset, size_t from, size_t length) {
    platform::NSShadow shadow;
    shadow.shadowColor = color;
    shadow.shadowOffset = offset;
    setShadow(receiver, shadow, from, length);
}

void putInBoldOccurencesOfString(platform::NSMutableAttributedString& receiver, const std::string& substring,
                                 double size) {
    const std::u16string needle = folded(substring);
    // An empty needle would match without moving the search forward, and the loop below would not
    // end.
    if (needle.empty()) return;
    const std::u16string text = folded(receiver.string());
    const auto bold = platform::UIFont::boldSystemFontOfSize(size);
    // Matches do not overlap: "ana" in "banana" is found at 1, the search resumes at 4, and the
    // second "ana" at 3 stays as it was.
    for (size_t found = text.find(needle); found != std::u16string::npos;
         found = text.find(needle, found + needle.size())) {
        receiver.addAttribute(platform::NSFontAttributeName, bold, {found, needle.size()});
    }
}

}  // namespace Utils
