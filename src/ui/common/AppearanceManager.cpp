/*
 * Supplies the app's colours, effects and title texts, and writes the bar and button looks into
 * the UIAppearance proxies. The theme is read from the user defaults at each call, so the colour
 * getters follow a change at once, while the proxies keep their values until setDefaultParameter
 * runs again. sharedInstance arranges such a run for each change of the text size but does not
 * make the first one: that call is the caller's, on the main queue.
 */
#include "ui/common/AppearanceManager.h"

#include <mutex>

#include "media/iOSMacImage.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIVibrancyEffect.h"
#include "settings/ColorThemeSetting.h"
#include "settings/UIColor+util.h"

namespace kestrin {

namespace {

// Built anew for each question, so no copy of the setting can go stale here.
ColorThemeSetting chosenTheme() { return ColorThemeSetting(platform::NSUserDefaults::standardUserDefaults()); }

bool isPad() { return platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad; }

constexpr const char* kTintColorProperty = "tintColor";
constexpr const char* kBarStyleProperty = "barStyle";
constexpr const char* kTranslucentProperty = "translucent";

}  // namespace

std::shared_ptr<AppearanceManager> AppearanceManager::sharedInstance() {
    static std::mutex mutex;
    static std::shared_ptr<AppearanceManager> shared;
    // The lock covers the registration too, so two first callers on different threads cannot make
    // two instances or two observers.
    std::lock_guard lock(mutex);
    if (!shared) {
        shared = std::make_shared<AppearanceManager>();
        // The instance holds the observer's token, so a strong pointer in the handler would tie
        // the object to itself.
        std::weak_ptr<AppearanceManager> weak = shared;
        shared->contentSizeObserver_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            platform::UIContentSizeCategoryDidChangeNotification, nullptr, [weak](const platform::NSNotification&) {
                // setDefaultParameter asserts the main queue, so the notification has to be
                // delivered there.
                if (auto self = weak.lock()) self->setDefaultParameter();
            });
    }
    return shared;
}

AppearanceManager::AppearanceManager() = default;

void AppearanceManager::setDefaultParameter() {
    platform::assertMainQueue();
    // Done before the first colour is read, so that the tints below come from a stored theme even
    // on a first start.
    chosenTheme().storeDefaultThemeIfMissing();
    using platform::UIAppearance;
    // On a pad the navigation bar and the buttons are black; toolbars, tab bars and alerts take
    // the theme's colour on both kinds of device.
    const bool pad = isPad();
    // In colourful mode every proxy draws its own colour.
    UIAppearance::forClass("UINavigationBar")
        .set(kTintColorProperty, pad ? platform::UIColor::blackColor() : mainTintColor());
    UIAppearance::forClass("UIToolbar").set(kTintColorProperty, mainTintColor());
    UIAppearance::forClass("UITabBar").set(kTintColorProperty, mainTintColor());
    UIAppearance::forClass("UIButton").set(kTintColorProperty, pad ? platform::UIColor::blackColor() : mainTintColor());
    // A rule for views inside an alert, narrower than the class-wide ones above, so the theme's
    // tint applies there on a pad as well.
    UIAppearance::forClassWhenContainedIn("UIView", {"UIAlertController"}).set(kTintColorProperty, mainTintColor());
    // The styles and translucency do not depend on the theme; a repeated call writes the same
    // values again.
    UIAppearance::forClass("UINavigationBar").set(kBarStyleProperty, platform::UIBarStyle::Default);
    UIAppearance::forClass("UINavigationBar").set(kTranslucentProperty, false);
    UIAppearance::forClass("UIToolbar").set(kTranslucentProperty, false);
    UIAppearance::forClass("UIToolbar").set(kBarStyleProperty, platform::UIBarStyle::Default);
    UIAppearance::forClass("UITabBar").set(kBarStyleProperty, platform::UIBarStyle::Default);
}

// In colourful mode two calls may give different colours. A caller that needs one colour in
// several places should ask once and keep it.
platform::UIColor AppearanceManager::mainTintColor() const { return chosenTheme().tintColor(); }

bool AppearanceManager::isColorfulModeActivated() const { return chosenTheme().isColorfulModeActivated(); }

platform::UIColor AppearanceManager::mainTintColorOnLightBackground() const { return mainTintColor(); }
// White at 90 percent opacity whatever the theme, unlike its light-background counterpart, which
// is the theme's tint.
platform::UIColor AppearanceManager::mainTintColorOnDarkBackground() const { return {1, 1, 1, 0.9}; }
// A fixed index, here and for the success colour, so neither follows the theme the user chose.
platform::UIColor AppearanceManager::dangerColor() const { return util::colorForColorTheme(6); }
platform::UIColor AppearanceManager::successColor() const { return util::colorForColorTheme(2); }
platform::UIColor AppearanceManager::disableColor() const { return platform::UIColor::lightGrayColor(); }
platform::UIColor AppearanceManager::settingsColorDefault() const { return mainTintColor(); }
platform::UIColor AppearanceManager::settingsColorInfo() const { return mainTintColor(); }
platform::UIColor AppearanceManager::settingsColorAdvanced() const { return platform::UIColor::grayColor(); }
platform::UIColor AppearanceManager::tableViewHeaderFooterTintColor() const { return platform::UIColor::grayColor(); }
platform::UIColor AppearanceManager::mainNavigationTintColor() const { return platform::UIColor::blackColor(); }
platform::UIColor AppearanceManager::lightBackgroundColor() const { return {1, 1, 1, 0.8}; }
platform::UIColor AppearanceManager::darkBackgroundColor() const { return {0, 0, 0, 0.3}; }
// The components are 256ths: 59, 89 and 152 divided by 256.
platform::UIColor AppearanceManager::facebookColor() const { return {0.23046875, 0.34765625, 0.59375, 1}; }
platform::UIColor AppearanceManager::plainColorForBlurEffect() const { return platform::UIColor::whiteColor(); }

std::shared_ptr<platform::UIBlurEffect> AppearanceManager::blurEffect() const {
    return platform::UIBlurEffect::effectWithStyle(platform::UIBlurEffectStyle::Dark);
}

std::shared_ptr<platform::UIVisualEffect> AppearanceManager::vibrancyEffect() const {
    // A vibrancy effect is made for a particular blur. Taking it from blurEffect() keeps the two
    // matched when the style is changed there.
    return platform::UIVibrancyEffect::effectForBlurEffect(blurEffect());
}

platform::NSAttributes AppearanceManager::navbarTitleTextAttributes() const {
    return {{platform::NSForegroundColorAttributeName, platform::UIColor::blackColor()},
            {platform::NSFontAttributeName, platform::UIFont::boldSystemFontOfSize(18)}};
}

platform::NSAttributedString AppearanceManager::upAttributedString(bool up) const {
    // The leading space parts the triangle from the title it is appended to. Up gives the upward
    // triangle, otherwise the downward one.
    return platform::NSAttributedString(up ? " \u25B4" : " \u25BE",
                                        {{platform::NSForegroundColorAttributeName, mainTintColor()},
                                         {platform::NSFontAttributeName, platform::UIFont::systemFontOfSize(14)}});
}

platform::NSAttributedString AppearanceManager::navTitleWithText(const std::string& text, bool up) const {
    platform::NSAttributedString title(text, navbarTitleTextAttributes());
    // Each part keeps its own attributes: "Albums" with up false becomes "Albums ▾", the word in
    // black bold 18 point and the triangle in the tint colour at 14 point.
    title.appendAttributedString(upAttributedString(up));
    return title;
}

std::string AppearanceManager::backgroundImageNameForWorkflow() const { return "background"; }

std::shared_ptr<platform::UIImage> AppearanceManager::backgroundImageForWorkflow() const {
    return iOSMacImage::imageNamed(backgroundImageNameForWorkflow());
}

std::shared_ptr<platform::UIImage> AppearanceManager::applyEffectForListMode(
    const std::shared_ptr<platform::UIImage>& image) const {
    // The same object comes back, null included, and not a copy: a change made to the result is a
    // change to the caller's image. The two methods below do the same.
    return image;
}

std::shared_ptr<platform::UIImage> AppearanceManager::applyEffectForThumbnailMode(
    const std::shared_ptr<platform::UIImage>& image) const {
    return image;
}

std::shared_ptr<platform::UIImage> AppearanceManager::applyEffectForCategoryEdit(
    const std::shared_ptr<platform::UIImage>& image) const {
    return image;
}

// The rule is keyed by the container's class name and is narrower than the one for all buttons, so
// it holds over the theme tint that setDefaultParameter gives buttons on a phone. Calling it again
// for the same class sets the same value.
void AppearanceManager::setButtonAppearanceContainedIn(const std::string& className, const platform::UIColor&) {
    // Black whatever colour the caller passes: buttons in these containers
    // stay readable over any theme.
    platform::UIAppearance::forClassWhenContainedIn("UIButton", {className})
        .set(kTintColorProperty, platform::UIColor::blackColor());
}

}  // namespace kestrin
