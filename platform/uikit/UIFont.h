#pragma once

#include <string>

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

// A font as a name and a size in points. There is no glyph data behind it: text
// is measured by the approximation of NSString+UIStringDrawing.h.
struct UIFont {
    std::string fontName = ".SFUIText-Regular";
    double pointSize = 17;
    bool bold = false;

    bool operator==(const UIFont&) const = default;

    static UIFont systemFontOfSize(double size) { return {".SFUIText-Regular", size, false}; }
    static UIFont boldSystemFontOfSize(double size) { return {".SFUIText-Semibold", size, true}; }
    // Every name answers a font; a name holding "Bold" counts as bold.
    static UIFont fontWithName(const std::string& name, double size);
    // The sizes of the default content size category.
    static UIFont preferredFontForTextStyle(const std::string& style);
    UIFont fontWithSize(double size) const { return {fontName, size, bold}; }
    double lineHeight() const { return pointSize * 1.2; }
};

}  // namespace platform
