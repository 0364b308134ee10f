#pragma once

#include <optional>
#include <string>
#include <variant>

#include "platform/graphics/UIColor.h"

namespace kestrin {

// Rates a password on six levels, 0 ("No Password") to 5 ("Fantastic"), from
// its length times the bits per character of the smallest alphabet of the
// generator's four classes that covers it, and maps a level to what screens
// show: its words, colour, gauge fill and image names. Stateless; the level
// itself may be computed on any thread, the colour on the main thread.
class PasswordCheckerManager {
public:
    static constexpr int kLowestLevel = 0;
    static constexpr int kHighestLevel = 5;

    // A gauge fill: an integer for the empty and the full gauge, a fraction otherwise.
    using Fill = std::variant<long, double>;

    // 0 for no password or "", 1 when no character belongs to the four
    // classes, otherwise by the truncated bit estimate (32, 48, 96, 160 are
    // the upper bounds of levels 1 to 4). Length is counted in UTF-16 units.
    static int securityLevelForPassword(const std::optional<std::string>& password);
    // The estimate the level is read from: length x log2(alphabet), truncated; 0 without an alphabet.
    static long estimatedBitsForPassword(const std::string& password);
    // The level's localised words; none outside 0 to 5.
    static std::optional<std::string> securityLevelDescription(int level);
    // The level's colour (from the colour themes); none outside 0 to 5.
    static std::optional<platform::UIColor> colorForSecurityLevel(int level);
    // The colour theme a level is drawn in; none outside 0 to 5.
    static std::optional<int> colorThemeForSecurityLevel(int level);
    // The gauge fill; none outside 0 to 5.
    static std::optional<Fill> securityLevelPercent(int level);
    // "GaugeSafe_<level>.png", for any integer.
    static std::string getSecurityIconForSecurityLevel(int level);
    // "Slider_GaugeSafe_<level>.png", for any integer.
    static std::string sliderImageForSecurityLevel(int level);
};

}  // namespace kestrin
