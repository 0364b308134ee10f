/*
 * Turns part names into values by walking the name tables of the header: a colour name becomes an
 * opaque colour, a shape name its position. Both searches compare the exact text, including the
 * kind letter and its case, and end with an empty optional when nothing matches.
 */
#include "ui/auth/tripin/TriPinParts.h"

namespace kestrin {
namespace {

struct Rgb {
    int red, green, blue;
};
// Row i belongs to kColors[i], so the two tables must change together: "C-Brown" at position 1
// gives 147, 49, 0.
constexpr std::array<Rgb, 10> kColorValues = {{{255, 255, 255},
                                               {147, 49, 0},
                                               {125, 125, 125},
                                               {17, 102, 254},
                                               {64, 175, 34},
                                               {253, 118, 10},
                                               {252, 135, 251},
                                               {104, 0, 214},
                                               {197, 0, 10},
                                               {254, 234, 61}}};

}  // namespace

std::optional<platform::UIColor> TriPinParts::colorForName(const std::string& name) {
    for (std::size_t i = 0; i < kColors.size(); ++i) {
        if (name != kColors[i]) continue;
        const Rgb& c = kColorValues[i];
        return platform::UIColor::colorWithRed(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1);
    }
    return std::nullopt;
}

std::optional<std::size_t> TriPinParts::shapeIndex(const std::string& name) {
    for (std::size_t i = 0; i < kShapes.size(); ++i)
        if (name == kShapes[i]) return i;
    return std::nullopt;
}

}  // namespace kestrin
