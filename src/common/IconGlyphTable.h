#pragma once

#include <span>
#include <string>
#include <string_view>

// The pictograms of the app's icon font "Kestrin", by icon name: one entry per
// name with its code point, in the font's own order (eight own glyphs from
// U+E000, then the pictograms from U+F000). No name and no code occurs twice.
// Plain data, safe on any thread; the screens draw these characters in the
// icon font, the item model only names them.
namespace kestrin::IconGlyphTable {

struct Entry {
    std::string_view name;
    char32_t codePoint;
};

// The whole table, in the font's order (257 entries).
std::span<const Entry> entries();

// The code point of a name; 0 for a name not in the table.
char32_t codePointForIconName(std::string_view name);

// The one-character UTF-8 text of a name; empty for a name not in the table.
std::string glyphForIconName(std::string_view name);

}  // namespace kestrin::IconGlyphTable
