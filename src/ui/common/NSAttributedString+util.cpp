/*
 * Builds attributed texts in two ways: by joining text and icon glyphs under one style font and
 * then overriding the font on the glyph ranges, or by rewriting an existing text piece by piece.
 * The rewriting functions search a UTF-16 copy of the string, because attribute ranges count
 * UTF-16 units, then cut pieces from the receiver and append them to a fresh result. The underline
 * and arrow functions are these rewrites with fixed markers.
 */
#include "ui/common/NSAttributedString+util.h"

#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/UIFont.h"
#include "ui/common/iconFont.h"

namespace util {

using platform::NSAttributedString;
using platform::NSRange;

namespace {

// The style's font. The app's own size table for text styles is not there
// yet; the platform's preferred font for the style stands in for it.
platform::UIFont fontForTextStyle(const std::string& textStyle) {
    return platform::UIFont::preferredFontForTextStyle(textStyle);
}

// Sets the icon font, at the style font's size, on one character of the text.
void setIconFont(NSAttributedString& text, NSRange range, const platform::UIFont& styleFont) {
    // Without an icon font the character keeps the style font that styled gave it.
    if (auto font = kestrin::iconFont::iconFontAtSize(styleFont.pointSize)) {
        text.addAttribute(platform::NSFontAttributeName, *font, range);
    }
}

NSAttributedString styled(const std::string& text, const platform::UIFont& font) {
    return NSAttributedString(text, {{platform::NSFontAttributeName, font}});
}

// The part [start, end) of a text, with its attributes.
NSAttributedString substring(const NSAttributedString& text, size_t start, size_t end) {
    NSAttributedString part = text;
    const size_t length = part.length();
    // The tail is cut first, because cutting the head would shift `end`. For [2, 5) of 8 units,
    // {5, 3} goes and then {0, 2}, which leaves 3 units.
    if (end < length) part.replaceCharactersInRange({end, length - end}, "");
    if (start > 0) part.replaceCharactersInRange({0, start}, "");
    return part;
}

// The UTF-16 position of `needle` in `haystack` at or after `from`; npos when absent.
size_t findUnits(const std::u16string& haystack, const std::u16string& needle, size_t from) {
    // A plain find matches an empty needle at once, so empty markers would count as found; this
    // check makes them count as absent.
    if (needle.empty()) return std::u16string::npos;
    return haystack.find(needle, from);
}

}  // namespace

NSAttributedString attributedStringWithTextStartIcon(const std::optional<std::string>& text,
                                                     const std::optional<std::string>& icon,
                                                     const std::string& textStyle) {
    const auto font = fontForTextStyle(textStyle);
    if (!icon) return styled(text.value_or(""), font);
    NSAttributedString result = styled(text ? *icon + " " + *text : *icon, font);
    // The range needs the icon's UTF-16 length, not its byte count: a glyph of 3 UTF-8 bytes is
    // one unit, and one of 4 bytes is two.
    setIconFont(result, {0, platform::utf16Length(*icon)}, font);
    return result;
}

NSAttributedString attributedStringWithTextEndIcon(const std::optional<std::string>& text,
                                                   const std::optional<std::string>& icon,
                                                   const std::string& textStyle) {
    const auto font = fontForTextStyle(textStyle);
    if (!icon) return styled(text.value_or(""), font);
    NSAttributedString result = styled(text ? *text + " " + *icon : *icon, font);
    const size_t iconLength = platform::utf16Length(*icon);
    // Counted back from the end, so the text's own length does not matter: 5 units of text, the
    // space and a one-unit icon give the range {6, 1}.
    setIconFont(result, {result.length() - iconLength, iconLength}, font);
    return result;
}

NSAttributedString attributedStringWithTextStartIconEndIcon(const std::optional<std::string>& text,
                                                            const std::optional<std::string>& startIcon,
                                                            const std::optional<std::string>& endIcon,
                                                            const std::string& textStyle) {
    // With both icons missing this call also covers the case, as the end icon function then
    // returns the text alone.
    if (!startIcon) return attributedStringWithTextEndIcon(text, endIcon, textStyle);
    if (!endIcon) return attributedStringWithTextStartIcon(text, startIcon, textStyle);
    const auto font = fontForTextStyle(textStyle);
    const std::string middle = text ? " " + *text + " " : " ";
    NSAttributedString result = styled(*startIcon + middle + *endIcon, font);
    setIconFont(result, {0, platform::utf16Length(*startIcon)}, font);
    const size_t endLength = platform::utf16Length(*endIcon);
    setIconFont(result, {result.length() - endLength, endLength}, font);
    return result;
}

NSAttributedString replaceSubstring(const NSAttributedString& receiver, const std::string& substringText,
                                    const NSAttributedString& replacement) {
    const std::u16string units = platform::unicode::toUTF16(receiver.string());
    const std::u16string needle = platform::unicode::toUTF16(substringText);
    if (needle.empty()) return receiver;
    NSAttributedString result;
    size_t position = 0;
    for (size_t found = findUnits(units, needle, 0); found != std::u16string::npos;
         found = findUnits(units, needle, position)) {
        // Copies the stretch between two matches. For "-->" in "a-->b" this is [0, 1); position
        // then becomes 4, and the copy after the loop adds "b".
        result.appendAttributedString(substring(receiver, position, found));
        result.appendAttributedString(replacement);
        position = found + needle.size();
    }
    result.appendAttributedString(substring(receiver, position, units.size()));
    return result;
}

NSAttributedString addAttributeBetweenSubstrings(const NSAttributedString& receiver, const std::string& name,
                                                 const std::any& value, const std::string& startMarker,
                                                 const std::string& endMarker) {
    const std::u16string units = platform::unicode::toUTF16(receiver.string());
    const std::u16string start = platform::unicode::toUTF16(startMarker);
    const std::u16string end = platform::unicode::toUTF16(endMarker);
    NSAttributedString result;
    size_t position = 0;
    while (true) {
        const size_t open = findUnits(units, start, position);
        if (open == std::u16string::npos) break;
        // The end marker is looked for after the start marker: an end marker
        // before it would otherwise make a run of negative length.
        const size_t close = findUnits(units, end, open + start.size());
        // Position still lies before the unmatched start marker, so the final copy takes in that
        // marker and the text after it, while pairs handled earlier stay converted.
        if (close == std::u16string::npos) break;
        result.appendAttributedString(substring(receiver, position, open));
        // In "a[h]bc[/h]d" open is 1 and close is 6, so "bc" is cut from [4, 6) and position moves
        // to 10, where "d" begins.
        NSAttributedString marked = substring(receiver, open + start.size(), close);
        marked.addAttribute(name, value, {0, marked.length()});
        result.appendAttributedString(marked);
        position = close + end.size();
    }
    if (position < units.size()) result.appendAttributedString(substring(receiver, position, units.size()));
    return result;
}

NSAttributedString underLineIfNeeded(const NSAttributedString& receiver) {
    // The value is a long on purpose of type: std::any keeps the exact type, and a cast to long
    // would fail on a plain int.
    return addAttributeBetweenSubstrings(receiver, platform::NSUnderlineStyleAttributeName, 1L,
                                         kUnderlineStartMarker, kUnderlineEndMarker);
}

NSAttributedString addArrowIfNeeded(const NSAttributedString& receiver) {
    if (receiver.length() == 0) return receiver;
    double size = platform::UIFont().pointSize;
    const std::any first = receiver.attributeAtIndex(platform::NSFontAttributeName, 0);
    // The pointer form of any_cast gives null instead of throwing, so a first character without a
    // font leaves the default font's size in use.
    if (const auto* font = std::any_cast<platform::UIFont>(&first)) size = font->pointSize;
    // A name without a glyph gives an empty text, and the marker then disappears from the result.
    const std::string glyph = kestrin::iconFont::stringForIconName("icon-caret-right").value_or("");
    platform::NSAttributes attributes;
    if (auto font = kestrin::iconFont::iconFontAtSize(size)) attributes[platform::NSFontAttributeName] = *font;
    return replaceSubstring(receiver, kArrowMarker, NSAttributedString(glyph, attributes));
}

}  // namespace util
