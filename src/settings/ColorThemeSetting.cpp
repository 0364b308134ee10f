/*
 * Maps one integer user default to a tint colour: theme() supplies the number with its fallback,
 * and the other readers go through it, so they agree on what an absent value means.
 */
#include "settings/ColorThemeSetting.h"

#include <utility>

#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "settings/UIColor+util.h"

namespace kestrin {

ColorThemeSetting::ColorThemeSetting(std::shared_ptr<platform::NSUserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

int32_t ColorThemeSetting::theme() const {
    if (const auto number = defaults_->objectForKey(kTintColorKey).integer()) return static_cast<int32_t>(*number);
    // Nothing stored yet reads as the colourful mode the first set-up stores.
    return util::kColorThemeColorful;
}

bool ColorThemeSetting::isColorfulModeActivated() const { return theme() == util::kColorThemeColorful; }

void ColorThemeSetting::storeDefaultThemeIfMissing() const {
    // The raw key is tested because theme() answers the colourful mode both for an absent value
    // and for a stored 13.
    if (defaults_->hasStoredValue(kTintColorKey)) return;
    defaults_->setInteger(util::kColorThemeColorful, kTintColorKey);
    defaults_->synchronize();
}

platform::UIColor ColorThemeSetting::tintColor() const {
    // Read once, so the test and the lookup use the same number.
    const int32_t stored = theme();
    if (stored == util::kColorThemeColorful) return util::randomColor();
    return util::colorForColorTheme(stored);
}

}  // namespace kestrin
