#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Text styles of dynamic type.
inline constexpr const char* UIFontTextStyleBody = "UICTFontTextStyleBody";
inline constexpr const char* UIFontTextStyleHeadline = "UICTFontTextStyleHeadline";
inline constexpr const char* UIFontTextStyleSubheadline = "UICTFontTextStyleSubhead";
inline constexpr const char* UIFontTextStyleFootnote = "UICTFontTextStyleFootnote";
inline constexpr const char* UIFontTextStyleCaption1 = "UICTFontTextStyleCaption1";
inline constexpr const char* UIFontTextStyleCaption2 = "UICTFontTextStyleCaption2";
inline constexpr const char* UIFontTextStyleTitle1 = "UICTFontTextStyleTitle1";
inline constexpr const char* UIFontTextStyleTitle2 = "UICTFontTextStyleTitle2";
inline constexpr const char* UIFontTextStyleTitle3 = "UICTFontTextStyleTitle3";
inline constexpr const char* UIFontTextStyleCallout = "UICTFontTextStyleCallout";

// Preferred content-size categories (the user's text size), smallest first.
inline constexpr const char* UIContentSizeCategoryExtraSmall = "UICTContentSizeCategoryXS";
inline constexpr const char* UIContentSizeCategorySmall = "UICTContentSizeCategoryS";
inline constexpr const char* UIContentSizeCategoryMedium = "UICTContentSizeCategoryM";
inline constexpr const char* UIContentSizeCategoryLarge = "UICTContentSizeCategoryL";
inline constexpr const char* UIContentSizeCategoryExtraLarge = "UICTContentSizeCategoryXL";
inline constexpr const char* UIContentSizeCategoryExtraExtraLarge = "UICTContentSizeCategoryXXL";
inline constexpr const char* UIContentSizeCategoryExtraExtraExtraLarge = "UICTContentSizeCategoryXXXL";
inline constexpr const char* UIContentSizeCategoryAccessibilityMedium = "UICTContentSizeCategoryAccessibilityM";
inline constexpr const char* UIContentSizeCategoryAccessibilityLarge = "UICTContentSizeCategoryAccessibilityL";
inline constexpr const char* UIContentSizeCategoryAccessibilityExtraLarge = "UICTContentSizeCategoryAccessibilityXL";
inline constexpr const char* UIContentSizeCategoryAccessibilityExtraExtraLarge =
    "UICTContentSizeCategoryAccessibilityXXL";
inline constexpr const char* UIContentSizeCategoryAccessibilityExtraExtraExtraLarge =
    "UICTContentSizeCategoryAccessibilityXXXL";

// A font as a name and a size in points, drawn and measured with an installed
// face that stands for the name (see FontCatalog.h).
struct UIFont {
    std::string fontName = ".SFUIText-Regular";
    double pointSize = 17;
    bool bold = false;

    bool operator==(const UIFont&) const = default;

    static UIFont systemFontOfSize(double size) { return {".SFUIText-Regular", size, false}; }
    static UIFont boldSystemFontOfSize(double size) { return {".SFUIText-Semibold", size, true}; }
    // Every name answers a font; a name holding "Bold" counts as bold. Names
    // of no known or installed font are drawn with the system face.
    static UIFont fontWithName(const std::string& name, double size);
    // The font of that name only when it exists (fontconfig knows it, or it
    // is a known platform font or the app's icon font, installed).
    static std::optional<UIFont> fontWithNameIfAvailable(const std::string& name, double size);
    // The style's font at the size of the preferred content-size category.
    static UIFont preferredFontForTextStyle(const std::string& style);
    // The preferred content-size category (Large until set). The application
    // sets it with its own (UIApplication::setPreferredContentSizeCategory);
    // fonts never ask the application.
    static void setPreferredContentSizeCategory(const std::string& category);
    static std::string preferredContentSizeCategory();
    // The style's font at the size of a given category (the default, Large,
    // for unknown categories; the body size for unknown styles).
    static UIFont preferredFontForTextStyle(const std::string& style, const std::string& contentSizeCategory);
    static std::vector<std::string> familyNames();
    static std::vector<std::string> fontNamesForFamilyName(const std::string& family);

    UIFont fontWithSize(double size) const { return {fontName, size, bold}; }
    // The family of the font's name; empty for unknown names.
    std::string familyName() const;
    // Metrics of the face at this size, in points.
    double lineHeight() const;
    double ascender() const;
    double descender() const;
};

}  // namespace platform
