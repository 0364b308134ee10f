#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIColor.h"

namespace platform {
class UIBlurEffect;
class UIImage;
class UIVisualEffect;
}  // namespace platform

namespace kestrin {

// Posted (no object) after the app's tint theme changed and the appearance
// proxies carry it; screens that show the tint rebuild themselves.
inline constexpr const char* kUpdateTintColorNotification = "updateTintColor";

// The one object every screen asks for its tint, its warning and success
// colours, its blur effect and its navigation-title attributes; it pushes the
// tint into the appearance proxies of bars, buttons, switches and alerts.
// Holds no state: each answer is computed from the theme the user chose
// (ColorThemeSetting: the user default "tintColor", 13 the colourful mode,
// where every read of the tint is a new random bright colour). Main thread only.
class AppearanceManager {
public:
    // The one manager; its creation observes content-size-category changes
    // (each re-runs setDefaultParameter) for the life of the process.
    static std::shared_ptr<AppearanceManager> sharedInstance();

    // Stores 13 under "tintColor" when nothing is stored there (and flushes),
    // then tints the navigation bars and buttons (black on a tablet, the tint
    // on a phone), the toolbars, tab bars, switches and alert buttons (the
    // tint), with opaque default bar styles.
    void setDefaultParameter();

    // The app's tint: the stored theme's colour, or a new random colour in
    // colourful mode.
    platform::UIColor mainTintColor() const;
    bool isColorfulModeActivated() const;
    platform::UIColor mainTintColorOnLightBackground() const;
    // White at alpha 0.9.
    platform::UIColor mainTintColorOnDarkBackground() const;
    // Theme 6 (red) and theme 2 (green).
    platform::UIColor dangerColor() const;
    platform::UIColor successColor() const;
    platform::UIColor disableColor() const;
    // Icon colours of ordinary (the tint) and advanced (grey) settings rows.
    platform::UIColor settingsColorDefault() const;
    platform::UIColor settingsColorInfo() const;
    platform::UIColor settingsColorAdvanced() const;
    platform::UIColor tableViewHeaderFooterTintColor() const;
    platform::UIColor mainNavigationTintColor() const;
    platform::UIColor lightBackgroundColor() const;
    platform::UIColor darkBackgroundColor() const;
    platform::UIColor facebookColor() const;
    platform::UIColor plainColorForBlurEffect() const;
    // The dark blur (style 2) of the blur views and custom presentations.
    std::shared_ptr<platform::UIBlurEffect> blurEffect() const;
    std::shared_ptr<platform::UIVisualEffect> vibrancyEffect() const;
    // Black, bold system font of 18 points.
    platform::NSAttributes navbarTitleTextAttributes() const;
    // " ▴" (up) or " ▾" in the tint and the system font of 14 points.
    platform::NSAttributedString upAttributedString(bool up) const;
    // The text in the title attributes followed by upAttributedString.
    platform::NSAttributedString navTitleWithText(const std::string& text, bool up) const;
    std::string backgroundImageNameForWorkflow() const;
    std::shared_ptr<platform::UIImage> backgroundImageForWorkflow() const;
    // The picture unchanged.
    std::shared_ptr<platform::UIImage> applyEffectForListMode(const std::shared_ptr<platform::UIImage>& image) const;
    std::shared_ptr<platform::UIImage> applyEffectForThumbnailMode(const std::shared_ptr<platform::UIImage>& image) const;
    std::shared_ptr<platform::UIImage> applyEffectForCategoryEdit(const std::shared_ptr<platform::UIImage>& image) const;
    // Buttons contained in views of that class get black as tint, whatever
    // colour is passed.
    static void setButtonAppearanceContainedIn(const std::string& className, const platform::UIColor& color);

    AppearanceManager();
    AppearanceManager(const AppearanceManager&) = delete;
    AppearanceManager& operator=(const AppearanceManager&) = delete;

private:
    std::shared_ptr<platform::NotificationObserver> contentSizeObserver_;
};

}  // namespace kestrin
