/*
 * Picks font sizes for text styles and finds other faces of a font's family. Sizes come from a
 * two-level map, style first and then content-size category, and customPreferredFontWithTextStyle
 * adds the fallbacks that the bare lookup leaves to its caller. Faces are found by fontWithType,
 * which walks the family's names; boldFont and mediumFont are fixed searches over it. Apart from
 * the constant table nothing is kept between calls.
 */
#include "settings/UIFont+kestrin.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace kestrin {

namespace {

using namespace platform;

// Sizes per category, largest first: headline, subheadline, body, caption 1,
// caption 2, footnote.
using Row = std::array<double, 6>;
// The order must match the columns of Row: the body style stands at index 2, so the third number
// of each row is its size.
const std::array<const char*, 6> kStyles = {UIFontTextStyleHeadline, UIFontTextStyleSubheadline, UIFontTextStyleBody,
                                            UIFontTextStyleCaption1, UIFontTextStyleCaption2, UIFontTextStyleFootnote};

using SizeTable = std::map<std::string, std::map<std::string, double>>;

// Built once per process (thread-safe static initialisation), never changed.
const SizeTable& sizeTable() {
    static const SizeTable table = [] {
        const std::pair<const char*, Row> rows[] = {
            {UIContentSizeCategoryAccessibilityExtraExtraExtraLarge, {26, 24, 23, 19, 18, 16}},
            {UIContentSizeCategoryAccessibilityExtraExtraLarge, {25, 23, 22, 18, 17, 15}},
            {UIContentSizeCategoryAccessibilityExtraLarge, {24, 22, 21, 17, 16, 14}},
            {UIContentSizeCategoryAccessibilityLarge, {24, 22, 21, 17, 16, 14}},
            {UIContentSizeCategoryAccessibilityMedium, {23, 21, 20, 16, 15, 13}},
            {UIContentSizeCategoryExtraExtraExtraLarge, {23, 21, 20, 16, 15, 13}},
            {UIContentSizeCategoryExtraExtraLarge, {22, 20, 19, 16, 14, 12}},
            {UIContentSizeCategoryExtraLarge, {21, 19, 18, 15, 14, 12}},
            {UIContentSizeCategoryLarge, {20, 18, 17, 14, 13, 11}},
            {UIContentSizeCategoryMedium, {19, 17, 16, 13, 12, 11}},
            {UIContentSizeCategorySmall, {18, 16, 15, 12, 12, 10}},
            {UIContentSizeCategoryExtraSmall, {17, 15, 14, 12, 11, 10}},
        };
        SizeTable built;
        // Turns the rows around so that the style is the outer key. For style index 2 and the
        // Large row {20, 18, 17, 14, 13, 11} this stores 17 under body and Large.
        for (size_t style = 0; style < kStyles.size(); ++style) {
            for (const auto& [category, sizes] : rows) built[kStyles[style]][category] = sizes[style];
        }
        return built;
    }();
    return table;
}

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<double> customFontSizeForTextStyle(const std::string& style, const std::string& contentSizeCategory) {
    const auto& table = sizeTable();
    const auto sizes = table.find(style);
    if (sizes == table.end()) return std::nullopt;
    const auto size = sizes->second.find(contentSizeCategory);
    if (size == sizes->second.end()) return std::nullopt;
    return size->second;
}

platform::UIFont customPreferredFontWithTextStyle(const std::string& style) {
    std::string category = UIFont::preferredContentSizeCategory();
    // A category the table does not hold reads as the default one; a style it
    // does not hold takes the body size.
    if (!customFontSizeForTextStyle(UIFontTextStyleBody, category)) category = UIContentSizeCategoryLarge;
    // The category is in the table from here on, so the body lookup holds a value and may be
    // dereferenced. An unknown style with an unknown category ends at body and Large, which is 17.
    const auto size = customFontSizeForTextStyle(style, category).value_or(
        *customFontSizeForTextStyle(UIFontTextStyleBody, category));
    return UIFont::fontWithName(kTextStyleFontName, size);
}

platform::UIFont customHeadLine() { return customPreferredFontWithTextStyle(UIFontTextStyleHeadline); }
platform::UIFont customSubheadLine() { return customPreferredFontWithTextStyle(UIFontTextStyleSubheadline); }
platform::UIFont customBody() { return customPreferredFontWithTextStyle(UIFontTextStyleBody); }
platform::UIFont customCaption1() { return customPreferredFontWithTextStyle(UIFontTextStyleCaption1); }
platform::UIFont customCaption2() { return customPreferredFontWithTextStyle(UIFontTextStyleCaption2); }
platform::UIFont customFootnote() { return customPreferredFontWithTextStyle(UIFontTextStyleFootnote); }

platform::UIFont boldFont(const platform::UIFont& font) { return fontWithType(font, "bold", std::string("italic")); }

platform::UIFont mediumFont(const platform::UIFont& font) {
    return fontWithType(font, "medium", std::string("italic"));
}

platform::UIFont fontWithType(const platform::UIFont& font, const std::string& type,
                              const std::optional<std::string>& excludeType) {
    const std::string wanted = lower(type);
    const std::optional<std::string> excluded = excludeType ? std::optional(lower(*excludeType)) : std::nullopt;
    // With the names "X-BoldItalic" and "X-Bold", a search for "bold" without "italic" passes over
    // the first and returns the second.
    for (const auto& name : UIFont::fontNamesForFamilyName(font.familyName())) {
        const std::string candidate = lower(name);
        if (candidate.find(wanted) == std::string::npos) continue;
        // An empty exclusion counts as none: find locates an empty text at position 0 of any name,
        // so without this test each candidate would be skipped.
        if (excluded && !excluded->empty() && candidate.find(*excluded) != std::string::npos) continue;
        return UIFont::fontWithName(name, font.pointSize);
    }
    return font;
}

}  // namespace kestrin
