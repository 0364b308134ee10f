#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/UIColor.h"

namespace platform {
class NSUserDefaults;
}

namespace kestrin {

// The colour theme the user chose, kept as a theme number under the user
// default "tintColor" (13 is the colourful mode, where every read of the tint
// is a new random bright colour). It stores and reads the choice only; the
// screens' appearance is applied by the screen components. Main thread only.
class ColorThemeSetting {
public:
    // Reads and writes the given defaults, which must outlive the setting.
    explicit ColorThemeSetting(std::shared_ptr<platform::NSUserDefaults> defaults);

    // The stored theme; the colourful mode while nothing is stored.
    int32_t theme() const;
    bool isColorfulModeActivated() const;
    // Stores the colourful mode (and flushes the defaults) when nothing is
    // stored yet; a stored theme is left as it is.
    void storeDefaultThemeIfMissing() const;
    // The stored theme's colour, or a new random bright colour in colourful mode.
    platform::UIColor tintColor() const;

private:
    std::shared_ptr<platform::NSUserDefaults> defaults_;
};

}  // namespace kestrin
