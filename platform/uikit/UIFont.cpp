/*
 * Makes font values from a name or a text style; nothing here looks a font up, so an unknown name
 * or style still gets one.
 */
#include "platform/uikit/UIFont.h"

#include <map>

namespace platform {

UIFont UIFont::fontWithName(const std::string& name, double size) {
    // The search minds case: "Avenir-Bold" counts as bold, "avenir-bold" does not.
    return {name, size, name.find("Bold") != std::string::npos};
}

UIFont UIFont::preferredFontForTextStyle(const std::string& style) {
    static const std::map<std::string, std::pair<double, bool>> sizes = {
        {UIFontTextStyleBody, {17, false}},     {UIFontTextStyleHeadline, {17, true}},
        {UIFontTextStyleSubheadline, {15, false}}, {UIFontTextStyleFootnote, {13, false}},
        {UIFontTextStyleCaption1, {12, false}}, {UIFontTextStyleCaption2, {11, false}},
        {UIFontTextStyleTitle1, {28, false}},   {UIFontTextStyleTitle2, {22, false}},
        {UIFontTextStyleTitle3, {20, false}}};
    const auto it = sizes.find(style);
    // An unknown style falls back to 17 points regular, the same as body text.
    const auto [size, bold] = it == sizes.end() ? std::pair<double, bool>{17, false} : it->second;
    return bold ? boldSystemFontOfSize(size) : systemFontOfSize(size);
}

}  // namespace platform
