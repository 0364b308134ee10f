/*
 * Supplies the colours and fonts of the first-launch screens, clears their navigation bar and
 * detects the smallest screen. The tint and background come from AuthColors, so a change there
 * shows here too.
 */
#include "shell/WorkflowAppearance.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "ui/auth/AuthColors.h"

namespace kestrin {

platform::UIColor WorkflowAppearance::mainTintColor() { return AuthColors::mainTintForLightBackground(); }

platform::UIColor WorkflowAppearance::backgroundColor() { return AuthColors::lightBackground(); }

platform::UIColor WorkflowAppearance::cellBackgroundColor() {
    return platform::UIColor::whiteColor().colorWithAlphaComponent(0.8);
}

// A text style follows the user's text size setting, so the point size is not fixed.
platform::UIFont WorkflowAppearance::headlineFont() {
    return platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleHeadline);
}

platform::UIFont WorkflowAppearance::bodyFont() {
    return platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleBody);
}

platform::UIFont WorkflowAppearance::captionFont() {
    return platform::UIFont::preferredFontForTextStyle(platform::UIFontTextStyleCaption1);
}

void WorkflowAppearance::makeBarTransparent(platform::UINavigationBar& bar, bool tinted) {
    bar.setTranslucent(true);
    // With no image set the bar would draw its standard background; an empty one replaces it. The
    // custom shadow below relies on this custom background.
    bar.setBackgroundImage(std::make_shared<platform::UIImage>(platform::CGSize{0, 0}, 1.0),
                           platform::UIBarMetrics::Default);
    bar.shadowImage = std::make_shared<platform::UIImage>(platform::CGSize{0, 0}, 1.0);
    // When not tinted, the bar keeps the tint it had.
    if (tinted) bar.setTintColor(mainTintColor());
}

// An exact match: a height of 568 answers false.
bool WorkflowAppearance::isSmallScreen() { return platform::UIScreen::mainScreen()->bounds().size.height == 480; }

}  // namespace kestrin
