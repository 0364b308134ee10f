#include "items/IconGlyphs.h"

#include <map>

#include "platform/foundation/UnicodeText.h"

namespace kestrin::IconGlyphs {

std::string stringForIconName(const std::string& name) {
    // Code points of the icon font's private-use area.
    static const std::map<std::string, char32_t> glyphs = {
        {kIconUser, U'\uF007'},      {kIconRefresh, U'\uF021'},          {kIconArrowUp, U'\uF062'},
        {kIconArrowDown, U'\uF063'}, {kIconEyeOpen, U'\uF06E'},          {kIconWarningSign, U'\uF071'},
        {kIconKey, U'\uF084'},       {kIconCircleArrowRight, U'\uF0A9'}, {kIconCopy, U'\uF0C5'},
        {kIconCog, U'\uF013'},      {kIconDesktop, U'\uF108'},
        {kIconLock, U'\uF023'},    {kIconCloud, U'\uF0C2'},
    };
    auto it = glyphs.find(name);
    if (it == glyphs.end()) return {};
    std::string text;
    platform::unicode::appendUTF8(text, it->second);
    return text;
}

}  // namespace kestrin::IconGlyphs
