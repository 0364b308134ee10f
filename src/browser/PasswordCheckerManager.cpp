/*
 * Turns a password into an estimated bit count, the count into a level, and the level into what a
 * screen draws. The count uses the alphabet the generator derives from the password, so a change
 * to the generator's classes shifts the ratings here. Table lookups by level pass a range check
 * first, while the image names are built from any number.
 */
#include "browser/PasswordCheckerManager.h"

#include <cmath>

#include "browser/PasswordGeneratorManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "settings/UIColor+util.h"

namespace kestrin {

namespace {

constexpr double kLn2 = 0.6931471805599453;

// The position in the table is the level itself, so the order of the rows matters.
struct Level {
    const char* text;
    int theme;
};

// Levels 4 and 5 share one colour.
constexpr Level kLevels[] = {
    {"No Password", 8}, {"Weak", 6}, {"Fair", 7}, {"Good", 4}, {"Excellent", 2}, {"Fantastic", 2},
};

bool inRange(int level) {
    return level >= PasswordCheckerManager::kLowestLevel && level <= PasswordCheckerManager::kHighestLevel;
}

}  // namespace

long PasswordCheckerManager::estimatedBitsForPassword(const std::string& password) {
    const size_t alphabet = PasswordGeneratorManager::deriveAlphabetFromPassword(password).size();
    // Without this the logarithm of zero would be minus infinity, which has no valid conversion to
    // long.
    if (alphabet == 0) return 0;
    const double length = static_cast<double>(platform::unicode::utf16Length(password));
    // Truncated before any comparison: the level bounds are compared with whole bits.
    return static_cast<long>(length * std::log(static_cast<double>(alphabet)) / kLn2);
}

int PasswordCheckerManager::securityLevelForPassword(const std::optional<std::string>& password) {
    if (!password || password->empty()) return 0;
    if (PasswordGeneratorManager::deriveAlphabetFromPassword(*password).empty()) return 1;
    const long bits = estimatedBitsForPassword(*password);
    // The bounds are exclusive. Seven lowercase letters give 7 x 4.70 = 32.9, truncated to 32, so
    // they stay at level 1; eight give 37 and reach level 2.
    if (bits > 160) return 5;
    if (bits > 96) return 4;
    if (bits > 48) return 3;
    if (bits > 32) return 2;
    return 1;
}

std::optional<std::string> PasswordCheckerManager::securityLevelDescription(int level) {
    if (!inRange(level)) return std::nullopt;
    return platform::NSLocalizedString(kLevels[level].text);
}

std::optional<int> PasswordCheckerManager::colorThemeForSecurityLevel(int level) {
    if (!inRange(level)) return std::nullopt;
    return kLevels[level].theme;
}

std::optional<platform::UIColor> PasswordCheckerManager::colorForSecurityLevel(int level) {
    const auto theme = colorThemeForSecurityLevel(level);
    if (!theme) return std::nullopt;
    return util::colorForColorTheme(*theme);
}

std::optional<PasswordCheckerManager::Fill> PasswordCheckerManager::securityLevelPercent(int level) {
    if (!inRange(level)) return std::nullopt;
    static constexpr double kFractions[] = {0, 0.2, 0.4, 0.6, 0.8, 1};
    // The long literals pick the integer alternative of Fill; the table's doubles pick the other
    // one.
    if (level == 0) return Fill(0L);
    if (level == kHighestLevel) return Fill(1L);
    return Fill(kFractions[level]);
}

std::string PasswordCheckerManager::getSecurityIconForSecurityLevel(int level) {
    return "GaugeSafe_" + std::to_string(level) + ".png";
}

std::string PasswordCheckerManager::sliderImageForSecurityLevel(int level) {
    return "Slider_GaugeSafe_" + std::to_string(level) + ".png";
}

}  // namespace kestrin
