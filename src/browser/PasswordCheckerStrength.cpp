/*
 * Adapts the static password checker to the interface the item model calls, so the model needs no
 * knowledge of the browser's tools. Most calls pass straight through; the fill is reduced to a
 * plain double, and the gauge picture is drawn from that fill and the level's colour.
 */
#include "browser/PasswordCheckerStrength.h"

#include <memory>
#include <variant>

#include "browser/PasswordCheckerManager.h"
#include "browser/PasswordGaugeImage.h"

namespace kestrin {

void PasswordCheckerStrength::install() { PasswordStrength::setShared(std::make_shared<PasswordCheckerStrength>()); }

int PasswordCheckerStrength::securityLevelForPassword(const std::optional<std::string>& password) const {
    return PasswordCheckerManager::securityLevelForPassword(password);
}

std::optional<std::string> PasswordCheckerStrength::securityLevelDescription(int level) const {
    return PasswordCheckerManager::securityLevelDescription(level);
}

std::optional<double> PasswordCheckerStrength::securityLevelPercent(int level) const {
    const auto fill = PasswordCheckerManager::securityLevelPercent(level);
    if (!fill) return std::nullopt;
    // The fill holds either a long or a double; both become a double, so level 5's integer 1 turns
    // into 1.0.
    return std::visit([](auto value) { return static_cast<double>(value); }, *fill);
}

std::optional<platform::UIColor> PasswordCheckerStrength::colorForSecurityLevel(int level) const {
    return PasswordCheckerManager::colorForSecurityLevel(level);
}

std::optional<platform::Bytes> PasswordCheckerStrength::securityLevelImage(int level) const {
    const auto fill = securityLevelPercent(level);
    const auto color = colorForSecurityLevel(level);
    // A level outside 0 to 5 stops here. Level 0 has a fill of 0.0, which is still a value, so its
    // empty track is drawn.
    if (!fill || !color) return std::nullopt;
    return PasswordGaugeImage::png(*fill, *color);
}

}  // namespace kestrin
