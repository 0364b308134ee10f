#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"

// The app's palette: the numbered colour themes (1 to 12 a fixed colour, 13
// the colourful mode), colours from 0-255 components, the random bright
// colours of the colourful mode and the few fixed colours screens share.
// Stateless apart from the random source; main thread for the operations
// that read the app's tint.
namespace util {

// Theme numbers with a name of their own.
inline constexpr int32_t kColorThemeBlue = 3;
inline constexpr int32_t kColorThemeLightGray = 11;
inline constexpr int32_t kColorThemeColorful = 13;
// The name of a number outside 1 to 13 (not localised).
inline constexpr const char* kUnknownColorThemeName = "Error !!!";

// The theme's colour; blue (27, 173, 248) for any number outside 1 to 12.
platform::UIColor colorForColorTheme(int32_t theme);
// The theme's localised name; "Error !!!" outside 1 to 13.
std::string colorNameForColorTheme(int32_t theme);
// Red, green and blue from 0 to 255 (divided by 255), alpha from 0 to 1 as given.
platform::UIColor colorWithIntegerRed(double red, double green, double blue, double alpha);
// A random bright colour: hue (70 + a) / 255, saturation (240 + b) / 255,
// brightness (210 + c) / 255 with a in 0..184, b in 0..14, c in 0..9, opaque.
platform::UIColor randomColor();
// Replaces the source of randomColor: it is asked for an integer in [0, bound]
// (inclusive). An empty function restores the default source (tests).
void setRandomSource(std::function<uint32_t(uint32_t bound)> source);
// The app's tint: the text colour of the selected row of option lists.
platform::UIColor selecteTextColor();
// The same hue, saturation and brightness with the given alpha; nullopt for
// a colour without components (a pattern colour).
std::optional<platform::UIColor> colorWithColorAndAlpha(const platform::UIColor& color, double alpha);
// The same hue and alpha, saturation / 100, brightness x 100 (at most 1);
// nullopt for a colour without components.
std::optional<platform::UIColor> lightColorWithColor(const platform::UIColor& color);
// The integer clamped to 0..256.
int integerForColor(int value);
// Black at alpha 0.9 and 0.1: the dark and light ends of screen gradients.
platform::UIColor darkGradientColor();
platform::UIColor lightGradientColor();
// A pattern of the app picture "BackgroundTexture.png" (clear without it).
platform::UIColor defaultBackgroundColor();
platform::UIColor ios7NavigationBarBlueColor();
platform::UIColor ios7TableViewSectionHeaderColor();
platform::UIColor DEPRECATED_checkColor();

// A colour of hue, saturation and brightness (each 0 to 1, clamped) and
// alpha; and back: false for a pattern colour, which has no components.
platform::UIColor colorWithHue(double hue, double saturation, double brightness, double alpha);
bool getHue(const platform::UIColor& color, double* hue, double* saturation, double* brightness, double* alpha);

}  // namespace util
