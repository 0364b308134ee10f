/*
 * Holds the values of one display mode and gives access to the card-title setting, which all modes
 * share through the standard defaults. English titles and descriptions are localised at the moment
 * they are set, so a mode made earlier keeps its old texts.
 */
#include "ui/browse/DisplayMode.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/UIImage.h"

namespace kestrin {

std::shared_ptr<DisplayMode> DisplayMode::displayModeWithTitleIconType(const std::string& englishTitle,
                                                                       const std::string& iconName, int32_t type) {
    auto mode = std::make_shared<DisplayMode>();
    mode->setTitleIconType(englishTitle, iconName, type);
    return mode;
}

void DisplayMode::setTitleIconType(const std::string& englishTitle, const std::string& iconName, int32_t type) {
    title_ = platform::NSLocalizedString(englishTitle);
    iconName_ = iconName;
    type_ = type;
    // Kept unlocalised because uniqueID() is built from it: a stored choice still matches after
    // the app's language changes.
    englishTitle_ = englishTitle;
}

void DisplayMode::setDisplayModeDescription(const std::string& englishText) {
    description_ = platform::NSLocalizedString(englishText);
}

DisplayModeSort DisplayMode::sortingDescriptor() const {
    return sorting_.value_or(DisplayModeSort{"title", true, false});
}

DisplayModeSort DisplayMode::sortingFavoriteDescriptor() const {
    // With neither sort set, this ends in the title default of sortingDescriptor(), ascending and
    // case-sensitive.
    return sortingFavorite_ ? *sortingFavorite_ : sortingDescriptor();
}

std::shared_ptr<platform::UIImage> DisplayMode::icon() const { return platform::UIImage::imageNamed(iconName_); }

// The title "Size" gives "Size-List" for type 1 and "Size-Thumbnail" for type 0.
std::string DisplayMode::uniqueID() const { return englishTitle_ + "-" + (type_ == kTypeList ? "List" : "Thumbnail"); }

std::string DisplayMode::mainIconName() const { return type_ != kTypeThumbnail ? kListIconName : kCardsIconName; }

std::shared_ptr<platform::UIImage> DisplayMode::mainIcon() const { return platform::UIImage::imageNamed(mainIconName()); }

bool DisplayMode::displayTitle() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Absence is tested first, since boolForKey answers false for a missing key and the default
    // here is true.
    if (defaults->objectForKey(kShowTitleOnCollectionViewKey).isNull()) return true;
    return defaults->boolForKey(kShowTitleOnCollectionViewKey);
}

void DisplayMode::setDiplayTitle(bool show) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(show, kShowTitleOnCollectionViewKey);
    defaults->synchronize();
}

}  // namespace kestrin
