// The attributes of a category as screens read and change them: each setter
// compares first and only a real change touches the record and marks the
// controller changed.
#include "items/CategoryInteractionController.h"

#include "items/TextFormat.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/CATEGORY.h"

namespace kestrin {

namespace {
bool isPad() { return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad; }

}  // namespace

void CategoryInteractionController::setName(const std::string& name) {
    if (!cat_ || cat_->NAME() == name) return;
    cat_->setNAME(name);
    changesOccuredImpactingCatContent(false);
}

std::optional<std::string> CategoryInteractionController::localizedDescription() const {
    return cat_ ? cat_->DESC() : std::nullopt;
}

void CategoryInteractionController::setDescription(const std::string& text) {
    if (!cat_ || cat_->DESC() == text) return;
    cat_->setDESC(text);
    changesOccuredImpactingCatContent(false);
}

void CategoryInteractionController::setLongDescriptionText(const std::string& text) {
    if (!cat_ || cat_->HELP_TEXT() == text) return;
    cat_->setHELP_TEXT(text);
    changesOccuredImpactingCatContent(false);
}

std::optional<std::string> CategoryInteractionController::iconName() const {
    switch (smartViewType()) {
        case kCategory:
        case kSearchView:
            return cat_ ? cat_->ICON() : std::nullopt;
        case kAllCat:
            return "IconCategory_Search.png";
        case kAllCards:
            return "IconCategory_Box.png";
        case kFavoriteCat:
            return "IconCategory_Favorites.png";
        case kConflictCat:
            return "IconCategory_Construction.png";
        default:
            return std::nullopt;
    }
}

void CategoryInteractionController::setIcon(const std::string& name) {
    if (!cat_ || iconName() == name) return;
    cat_->setICON(name);
    changesOccuredImpactingCatContent(false);
}

std::optional<std::string> CategoryInteractionController::backgroundForiPhone() const {
    return cat_ ? cat_->IPHONE_BACKGROUND() : std::nullopt;
}

void CategoryInteractionController::setBackgroundForiPhone(const std::string& name) {
    if (!cat_ || cat_->IPHONE_BACKGROUND() == name) return;
    cat_->setIPHONE_BACKGROUND(name);
    changesOccuredImpactingCatContent(!isPad());
}

std::optional<std::string> CategoryInteractionController::backgroundForiPad() const {
    if (isSmartView()) return "Tarsell_BKN_Landscape_ItemsBg.jpg";
    auto background = cat_->BACKGROUND();
    if (!background) return std::nullopt;
    return TextFormat::replaceAll(*background, ".png", ".jpg");
}

void CategoryInteractionController::setBackgroundForiPad(const std::string& name) {
    if (!cat_ || backgroundForiPad() == name) return;
    cat_->setBACKGROUND(name);
    changesOccuredImpactingCatContent(isPad());
}

bool CategoryInteractionController::setCategoryNameOnTheFly(const std::string& name, platform::Error* error) {
    setName(name);
    const bool committed = commitChangesWithChangeNotification(true, error);
    triggerChangeValueForKey("localizedName");
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kCategoryUpdated);
    return committed;
}

}  // namespace kestrin
