#pragma once

#include <string>

namespace platform {

// A colour as red, green, blue and alpha components from 0 to 1. A value type:
// where the platform allows "no colour", the property is std::optional<UIColor>.
struct UIColor {
    double red = 0, green = 0, blue = 0, alpha = 1;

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

    UIColor colorWithAlphaComponent(double a) const { return {red, green, blue, a}; }
    // Answers the components; always true for this colour model.
    bool getRed(double* r, double* g, double* b, double* a) const {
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
