/*
 * Answers icon name lookups by handing them to the glyph table.
 */
#include "items/IconGlyphs.h"

#include "common/IconGlyphTable.h"

namespace kestrin::IconGlyphs {

std::string stringForIconName(const std::string& name) { return IconGlyphTable::glyphForIconName(name); }

}  // namespace kestrin::IconGlyphs
