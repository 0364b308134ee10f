// The attributes of a category as screens read and change them: each setter
// compares first and only a real change touches the record and marks the
// controller changed.
#include "items/CategoryInteractionController.h"

#include "items/AppImageResources.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/CATEGORY.h"

namespace kestrin {

namespace {
bool isPad() { return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad; }

// A stored picture name as a resource name: one that is empty or could leave
// the resource folder reads as the fallback.
std::optional<std::string> resourceNameOr(const std::optional<std::string>& stored, const char* fallback) {
    // Nothing stored stays nothing; the fallback stands in only for a stored name that
    // isResourceName refuses. With the fallback "iPhone", an unset field gives nullopt while a
    // refused name gives "iPhone".
    if (!stored) return std::nullopt;
    return AppImageResources::isResourceName(*stored) ? *stored : std::string(fallback);
}

}  // namespace

// Sets the name on the record and marks the category changed; the category file and the store wait
// for commitChangesWithChangeNotification. The false says that a new name alone is no content
// change.
void CategoryInteractionController::setName(const std::string& name) {
    platform::assertMainQueue();
    if (!cat_ || cat_->NAME() == name) return;
    cat_->setNAME(name);
    changesOccuredImpactingCatContent(false);
}

std::optional<std::string> CategoryInteractionController::localizedDescription() const {
    platform::assertMainQueue();
    return cat_ ? cat_->DESC() : std::nullopt;
}

void CategoryInteractionController::setDescription(const std::string& text) {
    platform::assertMainQueue();
    // DESC() is optional, and an unset optional equals no string: setting "" on a category without
    // a description counts as a change and stores the empty text.
    if (!cat_ || cat_->DESC() == text) return;
    cat_->setDESC(text);
    changesOccuredImpactingCatContent(false);
}

void CategoryInteractionController::setLongDescriptionText(const std::string& text) {
    platform::assertMainQueue();
    if (!cat_ || cat_->HELP_TEXT() == text) return;
    cat_->setHELP_TEXT(text);
    changesOccuredImpactingCatContent(false);
}

// The view type decides before the record does. Plain categories and search views read the stored
// icon, four built-in views have a fixed picture whatever the record holds, and other types have
// none.
std::optional<std::string> CategoryInteractionController::iconName() const {
    platform::assertMainQueue();
    switch (smartViewType()) {
        case kCategory:
        case kSearchView: {
            const auto icon = cat_ ? cat_->ICON() : std::nullopt;
            // A picture of the user's is read from the icon file, never by its name.
            if (icon && isImageFile(*icon)) return icon;
            return resourceNameOr(icon, kDefaultIconName);
        }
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
    platform::assertMainQueue();
    if (!cat_ || iconName() == name) return;
    cat_->setICON(name);
    changesOccuredImpactingCatContent(false);
}

std::optional<std::string> CategoryInteractionController::backgroundForiPhone() const {
    platform::assertMainQueue();
    return cat_ ? resourceNameOr(cat_->IPHONE_BACKGROUND(), "iPhone") : std::nullopt;
}

void CategoryInteractionController::setBackgroundForiPhone(const std::string& name) {
    platform::assertMainQueue();
    if (!cat_ || cat_->IPHONE_BACKGROUND() == name) return;
    cat_->setIPHONE_BACKGROUND(name);
    // The phone background is content only where it is shown: on a pad the change is still marked
    // for the commit, but does not by itself raise the content flag. The pad setter passes the
    // opposite test.
    changesOccuredImpactingCatContent(!isPad());
}

std::optional<std::string> CategoryInteractionController::backgroundForiPad() const {
    platform::assertMainQueue();
    // Smart views answer before the record is read, so their background does not depend on a
    // stored one.
    if (isSmartView()) return kSmartViewBackgroundName;
    auto background = resourceNameOr(cat_->BACKGROUND(), kDefaultBackgroundName);
    if (!background) return std::nullopt;
    // Screens get the .jpg form of a stored .png name: "Forest.png" reads as "Forest.jpg".
    return TextFormat::replaceAll(*background, ".png", ".jpg");
}

void CategoryInteractionController::setBackgroundForiPad(const std::string& name) {
    platform::assertMainQueue();
    // The comparison uses the name as screens read it, after fallback and extension change. For an
    // ordinary category storing "Forest.png", setting "Forest.jpg" leaves the record alone.
    if (!cat_ || backgroundForiPad() == name) return;
    cat_->setBACKGROUND(name);
    changesOccuredImpactingCatContent(isPad());
}

// Renames and commits in one step. An unchanged name adds no change of its own, so the commit then
// succeeds without writing unless an earlier edit is still pending.
bool CategoryInteractionController::setCategoryNameOnTheFly(const std::string& name, platform::Error* error) {
    platform::assertMainQueue();
    setName(name);
    const bool committed = commitChangesWithChangeNotification(true, error);
    // Observers of the name and listeners for kCategoryUpdated are told whatever the commit
    // returned; only the result and the error tell the caller whether the name was stored.
    triggerChangeValueForKey("localizedName");
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kCategoryUpdated);
    return committed;
}

}  // namespace kestrin
