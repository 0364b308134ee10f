/*
 * Supplies the app's colours and converts between red-green-blue and hue-saturation-brightness.
 * Variants of a colour are made by splitting it with getHue, changing components and rebuilding it
 * with colorWithHue; a colour that cannot be split yields no result. Random colours take three
 * draws from one process-wide source, guarded by a mutex and replaceable for repeatable results.
 * Theme colours and names are forwarded to the Theme functions.
 */
#include "settings/UIColor+util.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

#include "items/CategoryInteractionController+Theme.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/ColorThemeSetting.h"

namespace util {

namespace {

struct RandomSource {
    std::mutex mutex;
    std::function<uint32_t(uint32_t)> source;
    std::mt19937 engine{std::random_device{}()};

    uint32_t draw(uint32_t bound) {
        // Held while the replacement source runs, so that source must not call randomColor or
        // setRandomSource itself: the mutex is not recursive.
        std::lock_guard lock(mutex);
        // Capped so that an oversized answer stays in range: 500 for a bound of 184 becomes 184.
        if (source) return std::min(source(bound), bound);
        return std::uniform_int_distribution<uint32_t>(0, bound)(engine);
    }
};

RandomSource& randomSource() {
    static RandomSource random;
    return random;
}

}  // namespace

platform::UIColor colorForColorTheme(int32_t theme) {
    const auto color = kestrin::Theme::colorForColorTheme(theme);
    return {color.red, color.green, color.blue, color.alpha};
}

std::string colorNameForColorTheme(int32_t theme) { return kestrin::Theme::colorNameForColorTheme(theme); }

platform::UIColor colorWithIntegerRed(double red, double green, double blue, double alpha) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

platform::UIColor randomColor() {
    auto& random = randomSource();
    // Draws happen in this order, so a replacement source is asked with bounds 184, 14 and 9. All
    // zeros give a hue of 70/255, about 0.27; the largest draws give 254/255.
    const double a = random.draw(184), b = random.draw(14), c = random.draw(9);
    return colorWithHue((70 + a) / 255.0, (240 + b) / 255.0, (210 + c) / 255.0, 1);
}

void setRandomSource(std::function<uint32_t(uint32_t bound)> source) {
    auto& random = randomSource();
    std::lock_guard lock(random.mutex);
    random.source = std::move(source);
}

platform::UIColor selecteTextColor() {
    return kestrin::ColorThemeSetting(platform::NSUserDefaults::standardUserDefaults()).tintColor();
}

std::optional<platform::UIColor> colorWithColorAndAlpha(const platform::UIColor& color, double alpha) {
    double hue = 0, saturation = 0, brightness = 0;
    // Alpha is not needed, and getHue skips any output passed as null.
    if (!getHue(color, &hue, &saturation, &brightness, nullptr)) return std::nullopt;
    return colorWithHue(hue, saturation, brightness, alpha);
}

std::optional<platform::UIColor> lightColorWithColor(const platform::UIColor& color) {
    double hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (!getHue(color, &hue, &saturation, &brightness, &alpha)) return std::nullopt;
    // Any brightness from 0.01 up becomes 1 and saturation falls to at most 0.01, so the result is
    // close to white; black stays black.
    return colorWithHue(hue, std::max(saturation / 100.0, 0.0), std::min(brightness * 100.0, 1.0),
                                           alpha);
}

int integerForColor(int value) { return std::clamp(value, 0, 256); }

platform::UIColor darkGradientColor() { return {0, 0, 0, 0.9}; }

platform::UIColor lightGradientColor() { return {0, 0, 0, 0.1}; }

platform::UIColor defaultBackgroundColor() {
    return platform::UIColor::colorWithPatternImage(iOSMacImage::imageNamed("BackgroundTexture.png"));
}

platform::UIColor ios7NavigationBarBlueColor() { return colorWithIntegerRed(0, 115, 240, 1); }

platform::UIColor ios7TableViewSectionHeaderColor() { return platform::UIColor::colorWithWhite(0.4, 1); }

platform::UIColor DEPRECATED_checkColor() { return selecteTextColor(); }

platform::UIColor colorWithHue(double hue, double saturation, double brightness, double alpha) {
    const double h = std::clamp(hue, 0.0, 1.0) * 6.0;
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double v = std::clamp(brightness, 0.0, 1.0);
    // A hue of 1 gives h = 6, which the remainder turns into sector 0, the same red as hue 0.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    // Within a sector one channel stays at v, one at the low p, and the third falls as q or rises
    // as t. Hue 0.5 at full saturation and brightness gives sector 3 with f = 0, so p = 0, q = 1
    // and the colour is (0, 1, 1).
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0: return {v, t, p, alpha};
        case 1: return {q, v, p, alpha};
        case 2: return {p, v, t, alpha};
        case 3: return {p, q, v, alpha};
        case 4: return {t, p, v, alpha};
        default: return {v, p, q, alpha};
    }
}

bool getHue(const platform::UIColor& color, double* hue, double* saturation, double* brightness, double* alpha) {
    double red = 0, green = 0, blue = 0, a = 0;
    // On failure the outputs are left untouched, so callers must test the result before using
    // them.
    if (!color.getRed(&red, &green, &blue, &a)) return false;
    const double maximum = std::max({red, green, blue});
    const double minimum = std::min({red, green, blue});
    const double delta = maximum - minimum;
    double h = 0;
    // Greys have no spread between channels; skipping the division leaves their hue at 0.
    if (delta > 0) {
        if (maximum == red) {
            h = std::fmod((green - blue) / delta, 6.0);
        } else if (maximum == green) {
            h = (blue - red) / delta + 2;
        } else {
            h = (red - green) / delta + 4;
        }
        h /= 6;
        // With red the largest and blue above green the hue is negative, since fmod keeps the
        // sign. Red 1, green 0, blue 0.5 gives -0.5, then -0.083, and wraps to about 0.917.
        if (h < 0) h += 1;
    }
    if (hue) *hue = h;
    // Black has a maximum of 0, so its saturation is set to 0 instead of dividing by zero.
    if (saturation) *saturation = maximum > 0 ? delta / maximum : 0;
    if (brightness) *brightness = maximum;
    if (alpha) *alpha = a;
    return true;
}

}  // namespace util
