/*
 * Passes each request on to the font lookup or the glyph table; a missing font or name comes back
 * as nullopt, never as a substitute.
 */
#include "ui/common/iconFont.h"

#include "common/IconGlyphTable.h"

namespace kestrin {

std::optional<platform::UIFont> iconFont::iconFontAtSize(double size) {
    return platform::UIFont::fontWithNameIfAvailable(kFontName, size);
}

std::optional<std::string> iconFont::stringForIconName(const std::string& name) {
    std::string glyph = IconGlyphTable::glyphForIconName(name);
    // Empty text from the table counts as no icon, so callers have one case to test.
    if (glyph.empty()) return std::nullopt;
    return glyph;
}

std::map<std::string, std::string> iconFont::availableIcon() {
    std::map<std::string, std::string> table;
    for (const auto& entry : IconGlyphTable::entries()) {
        table.emplace(std::string(entry.name), IconGlyphTable::glyphForIconName(entry.name));
    }
    return table;
}

}  // namespace kestrin
