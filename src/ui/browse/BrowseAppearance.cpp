#include "ui/browse/BrowseAppearance.h"

namespace kestrin {

platform::UIColor BrowseAppearance::mainTintColor() { return platform::UIColor::systemTintColor(); }

platform::UIColor BrowseAppearance::dangerColor() { return platform::UIColor::colorWithRed(0.91, 0.22, 0.2, 1); }

platform::UIColor BrowseAppearance::colorForColorTheme(int theme) {
    switch (theme) {
        case 2: return platform::UIColor::colorWithRed(0.2, 0.6, 0.35, 1);
        case 3: return platform::UIColor::colorWithRed(0.95, 0.6, 0.1, 1);
        default: return mainTintColor();
    }
}

platform::UIFont BrowseAppearance::customBody() {
    return platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleBody);
}

platform::UIFont BrowseAppearance::customCaption1() {
    return platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption1);
}

}  // namespace kestrin
