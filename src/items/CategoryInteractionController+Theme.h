#pragma once

#include <map>
#include <string>
#include <vector>

namespace kestrin {
class CategoryInteractionController;
}

// The numbered colour themes: a colour, a name and the background pictures of
// each. A category's theme is stored through its background picture; the
// same numbers serve the app-wide tint colour setting.
namespace kestrin::Theme {

// Red, green, blue and alpha on 0 to 1.
struct ThemeColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const ThemeColor&) const = default;
};

// Background picture name -> theme number (both pictures of theme 8 included).
const std::map<std::string, int>& colorMapping();
// 3.
int defaultColorTheme();
// The themes offered for choice: 1 to 10, in order.
std::vector<int> availableColorTheme();
// The colour of the theme; the colour of theme 3 outside 1 to 12.
ThemeColor colorForColorTheme(int theme);
// The localised name of the theme; "Error !!!" outside 1 to 13.
std::string colorNameForColorTheme(int theme);
// The background picture of the theme; "Home_BK_Landscape_ItemsBg.png" for a
// number without one.
std::string valueForColorTheme(int theme);

// The category's theme by its BACKGROUND; 3 without one or for a picture
// outside the map.
int colorTheme(const CategoryInteractionController& category);
ThemeColor backgroundColorTheme(const CategoryInteractionController& category);
// Sets the category's BACKGROUND to the theme's picture (not saved here).
void setBackgroundColor(CategoryInteractionController& category, int theme);

}  // namespace kestrin::Theme
