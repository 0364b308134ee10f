#pragma once

#include <memory>
#include <string>

namespace platform {

class UIImage;

// A colour as red, green, blue and alpha components from 0 to 1, or a pattern
// colour that tiles an image. A value type: where the platform allows "no
// colour", the property is std::optional<UIColor>.
struct UIColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    // The tile of a pattern colour (its size in points at its scale); empty for plain colours.
    std::shared_ptr<UIImage> patternImage;

    // Black, or the components given (as {red, green, blue, alpha}).
    UIColor() = default;
    UIColor(double r, double g, double b, double a = 1, std::shared_ptr<UIImage> pattern = nullptr)
        : red(r), green(g), blue(b), alpha(a), patternImage(std::move(pattern)) {}

    bool operator==(const UIColor&) const = default;

    static UIColor colorWithRed(double r, double g, double b, double a) { return {r, g, b, a}; }
    static UIColor colorWithWhite(double white, double a) { return {white, white, white, a}; }
    static UIColor blackColor() { return {0, 0, 0, 1}; }
    static UIColor whiteColor() { return {1, 1, 1, 1}; }
    static UIColor clearColor() { return {0, 0, 0, 0}; }
    static UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static UIColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static UIColor redColor() { return {1, 0, 0, 1}; }
    static UIColor greenColor() { return {0, 1, 0, 1}; }
    static UIColor blueColor() { return {0, 0, 1, 1}; }
    static UIColor orangeColor() { return {1, 0.5, 0, 1}; }
    static UIColor yellowColor() { return {1, 1, 0, 1}; }
    // The platform's default tint of controls (system blue).
    static UIColor systemTintColor() { return {0, 122.0 / 255, 1, 1}; }

    // A colour that paints the image tiled; a missing image gives clear.
    static UIColor colorWithPatternImage(std::shared_ptr<UIImage> image) { return {0, 0, 0, image ? 1.0 : 0.0, std::move(image)}; }

    UIColor colorWithAlphaComponent(double a) const { return {red, green, blue, a, patternImage}; }
    // Answers the components; false for a pattern colour, which has none
    // (the outputs are then left as they were).
    bool getRed(double* r, double* g, double* b, double* a) const {
        if (patternImage) return false;
        if (r) *r = red;
        if (g) *g = green;
        if (b) *b = blue;
        if (a) *a = alpha;
        return true;
    }
    // A short readable form for logs and the terminal: "rgba(255,0,0,1)".
    std::string description() const;
};

}  // namespace platform
