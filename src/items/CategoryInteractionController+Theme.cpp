/*
 * Turns theme numbers into colours, names and background pictures, and a category's stored picture
 * back into a number. One constant table feeds both directions: the lookups index it by number -
 * 1, and the reverse map is built from it on first use. A category holds no theme number, so its
 * theme is whatever its BACKGROUND maps to.
 */
#include <array>

#include "items/CategoryInteractionController+Theme.h"
#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "store/CATEGORY.h"

namespace kestrin::Theme {

namespace {

struct ThemeRow {
    const char* name;
    int red, green, blue;
    const char* background;  // the picture written for the theme; none for 13
};

// Themes 1 to 13, indexed by number - 1.
constexpr std::array<ThemeRow, 13> kThemes{{
    {"Purple", 204, 115, 225, "Safe_WT_Landscape_ItemsBg.png"},
    {"Green", 76, 217, 100, "Zen_BK_Landscape_ItemsBg.png"},
    {"Blue", 27, 173, 248, "All_WT_Landscape_ItemsBg.png"},
    {"Yellow", 234, 187, 0, "Home_BK_Landscape_ItemsBg.png"},
    {"Brown", 162, 132, 94, "DarkWood_WT_Landscape_ItemsBg.png"},
    {"Red", 255, 59, 48, "Work_BK_Landscape_ItemsBg.png"},
    {"Orange", 255, 149, 0, "Wallet_WT_Landscape_ItemsBg.png"},
    {"Gray", 117, 146, 156, "carbonfiber_WT_Landscape_ItemsBg.png"},
    {"Pink", 236, 105, 164, "pinkwallet_BK_Landscape_ItemsBg.png"},
    {"Lavender", 143, 160, 248, "BlueWallet_BK_Landscape_ItemsBg.png"},
    {"Light gray", 218, 218, 218, "brushedalu_WT_Landscape_ItemsBg.png"},
    {"Extra light gray", 231, 231, 231, "Login_BK_Landscape_ItemsBg.png"},
    // The tint setting's colourful mode: the blue of theme 3, no picture.
    {"Colorful", 27, 173, 248, nullptr},
}};

constexpr int kDefaultTheme = 3;

}  // namespace

const std::map<std::string, int>& colorMapping() {
    static const std::map<std::string, int> mapping = [] {
        std::map<std::string, int> m;
        // Stops at 12 because row 13 has a null picture, which cannot become a string key.
        for (int theme = 1; theme <= 12; ++theme) m[kThemes[theme - 1].background] = theme;
        // A second picture for theme 8: it is recognised when read, but setting theme 8 writes the
        // carbonfiber one.
        m["Damier_WT_Landscape_ItemsBg.png"] = 8;
        return m;
    }();
    return mapping;
}

int defaultColorTheme() { return kDefaultTheme; }

std::vector<int> availableColorTheme() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }

ThemeColor colorForColorTheme(int theme) {
    // Checked before indexing, so 0 or 99 reads row 2, the blue of theme 3. Theme 2 has a red of
    // 76 / 255, about 0.298.
    const ThemeRow& row = kThemes[(theme >= 1 && theme <= 12 ? theme : kDefaultTheme) - 1];
    return ThemeColor{row.red / 255.0, row.green / 255.0, row.blue / 255.0, 1.0};
}

std::string colorNameForColorTheme(int theme) {
    // Unlike the colour and the picture, the name accepts 13, whose row has a name.
    if (theme < 1 || theme > 13) return "Error !!!";
    return platform::NSLocalizedString(kThemes[theme - 1].name);
}

std::string valueForColorTheme(int theme) {
    if (theme >= 1 && theme <= 12) return kThemes[theme - 1].background;
    return "Home_BK_Landscape_ItemsBg.png";
}

int colorTheme(const CategoryInteractionController& category) {
    const auto& record = category.cat();
    const auto background = record ? record->BACKGROUND() : std::nullopt;
    // No record and no BACKGROUND both end here as theme 3, as does an unmapped picture below.
    if (!background) return kDefaultTheme;
    auto it = colorMapping().find(*background);
    return it == colorMapping().end() ? kDefaultTheme : it->second;
}

ThemeColor backgroundColorTheme(const CategoryInteractionController& category) {
    return colorForColorTheme(colorTheme(category));
}

void setBackgroundColor(CategoryInteractionController& category, int theme) {
    // A number without a picture stores the fallback, which is also theme 4's picture, so the
    // category then reads back as 4.
    if (const auto& record = category.cat()) record->setBACKGROUND(valueForColorTheme(theme));
}

}  // namespace kestrin::Theme
