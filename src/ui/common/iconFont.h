#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/graphics/UIFont.h"

namespace kestrin {

// The app's icon font "Kestrin" and its pictograms by icon name ("icon-lock"
// is U+F023). The glyph table itself lives below the screens
// (common/IconGlyphTable.h); this class adds the font. Stateless.
class iconFont {
public:
    // The name the icon font is registered under.
    static constexpr const char* kFontName = "Kestrin";

    // The icon font at the size; none when the font is not installed.
    static std::optional<platform::UIFont> iconFontAtSize(double size);
    // The one-character text of the icon; none for a name not in the table.
    static std::optional<std::string> stringForIconName(const std::string& name);
    // The whole table, name to glyph text, made anew on every call.
    static std::map<std::string, std::string> availableIcon();
};

}  // namespace kestrin
