// The presentation of a category in lists and editors: texts, icon, page
// control picture, themes and background pictures, the badge and the
// confirmation texts asked before deletions. Names read from a record are
// resource names: one that could leave its resource folder reads as the
// default, so stored data never names a file elsewhere.
#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>

#include "crypto/CryptoHelper.h"
#include "items/AppImageResources.h"
#include "items/CategoryInteractionController.h"
#include "items/IconGlyphs.h"
#include "items/ItemInterationController.h"
#include "items/TextFormat.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Turns a category's stored fields and its kind into the texts, picture names and images that the
// interface shows. The kind from smartViewType picks descriptions and page control pictures, while
// themes and backgrounds derive file names from the record and fall back to defaults when a name
// is absent or refused by isResourceName. Setters change the record and mark the category as
// changed; for the icon they also keep the picture and two flags in memory as work for the commit.
// The badge and the category's deletion question build on itemCount, so they follow its rules.
bool isPadIdiom() { return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad; }

// The localised format with its "%@" filled in order, then its "%d" (or
// "%ld") with the number.
std::string fillCount(const std::string& key, std::initializer_list<std::string_view> texts, int64_t number) {
    std::string text = TextFormat::fillFormat(platform::NSLocalizedString(key), texts);
    // At most one marker is replaced, the first "%ld" or otherwise the first "%d"; a format with
    // neither comes back with just its texts filled in.
    for (const char* marker : {"%ld", "%d"}) {
        const auto at = text.find(marker);
        if (at != std::string::npos)
            return text.replace(at, std::char_traits<char>::length(marker), std::to_string(number));
    }
    return text;
}

std::string stripExtension(const std::string& name) {
    // Only the last extension goes: "a.b.png" becomes "a.b", and a name without a dot stays as it
    // is.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Theme elements 0..10: "%@" is the theme name.
constexpr const char* kThemeElements[] = {
    "%@_Landscape_ItemsBg.jpg", "%@_Portrait_ItemsBg.jpg",   "%@_TopToolbar.jpg",          "%@_BottomToolbar.jpg",
    "%@-Safe_Top.jpg",          "%@-Safe_2C_Background.jpg", "TopLeft-Button.png",         "TopRight-Button.png",
    "BottomLeft-Button.png",    "BottomRight-Button.png",    "Full-Screen-TopToolBar.png",
};

}  // namespace

std::string CategoryInteractionController::categoryNameOnTheFly() const { return localizedName().value_or(""); }

std::string CategoryInteractionController::longDescription() const {
    platform::assertMainQueue();
    using platform::NSLocalizedString;
    switch (smartViewType()) {
        case kCategory: {
            // The stored text is itself used as a localisation key; an absent or empty one gives
            // the standard sentence.
            const auto help = cat_ ? cat_->HELP_TEXT() : std::nullopt;
            return NSLocalizedString(help && !help->empty() ? *help : "This is my custom category");
        }
        case kAllCat:
            return NSLocalizedString(
                "Here you can search for your items in Kestrin. Begin typing the name of your item in the 'Search' "
                "box above.");
        case kAllCards:
            return NSLocalizedString("Here you can view all the items you have in Kestrin.");
        case kFavoriteCat:
            return NSLocalizedString("This view will let you see at a glance all your favorites item.");
        case kConflictCat:
            return NSLocalizedString(
                "This view is showing you items belonging to an invalid category caused by an unresolved iCloud "
                "merge.\n Please move the cards to the proper category.");
        case kNoCatSelected:
            return NSLocalizedString("No Category is selected.");
        case kSearchView: {
            const std::string text = cat_ ? cat_->search_text().value_or("") : "";
            const auto limitedTo = cat_ ? cat_->catID_search() : std::nullopt;
            if (!limitedTo)
                return TextFormat::fillFormat(NSLocalizedString("This is a smart view for the search criteria: \"%@\""),
                                              {text});
            // A category that no longer exists leaves its part empty.
            std::string categoryName;
            // The name is taken through a controller, so the sentence shows what
            // categoryNameOnTheFly gives and not the raw record field.
            if (auto record = ContextManagement::sharedInstance()->catWithID(*limitedTo))
                if (auto ic = CategoryInteractionControllerWithCat(record)) categoryName = ic->categoryNameOnTheFly();
            return TextFormat::fillFormat(
                NSLocalizedString("This is a smart view for the search criteria: \"%@\", in the category \"%@\""),
                {text, categoryName});
        }
        default:
            return "";
    }
}

void CategoryInteractionController::setLongDescription(const std::string& text) {
    platform::assertMainQueue();
    // The comparison is with the text as shown, not as stored: an editor handing back the
    // untouched standard sentence leaves HELP_TEXT unset.
    if (!cat_ || longDescription() == text) return;
    cat_->setHELP_TEXT(text);
    changesOccuredImpactingCatContent(false);
}

std::string CategoryInteractionController::searchingPlaceholderText() const {
    platform::assertMainQueue();
    return platform::NSLocalizedString(isSmartView() ? "Search" : "Search in \"All\" category");
}

std::string CategoryInteractionController::pageControllerImage() const {
    platform::assertMainQueue();
    switch (smartViewType()) {
        case kCategory: {
            // An ordinary category takes its dot from its store; without a store it gets the same
            // one as the kinds under default.
            auto store = context();
            return store ? store->pageControllerIconName() : "PageControlDot";
        }
        case kAllCat:
            return "PageControlSearch";
        case kAllCards:
            return "PageControlAll";
        case kFavoriteCat:
            return "PageControlFavorites";
        case kNoCatSelected:
            return "";
        default:
            return "PageControlDot";
    }
}

// ---- Icon ----

void CategoryInteractionController::setIconWithNameOrImage(const std::optional<std::string>& name,
                                                           const std::shared_ptr<platform::UIImage>& image) {
    platform::assertMainQueue();
    // Name and picture exclude each other; when both are given, the error is shown and nothing
    // changes.
    if (name && image) {
        ErrorManagement::displayCriticalErrorMessage(std::string(kIconNameAndImageMessage));
        return;
    }
    if (name) {
        // Choosing the current name again leaves here, before the picture flags are touched.
        if (!cat_ || iconName() == *name) return;
        // Read before setICON, because isIconFile judges the icon name in force.
        const bool hadPicture = isIconFile();
        cat_->setICON(*name);
        // A picture chosen earlier but not saved yet is dropped together with its flag, so that it
        // is not kept as the image of an icon chosen by name.
        iconImage_.reset();
        iconImageNeedToBeSaved_ = false;
        // The old picture stays on disk until the commit: an edit given up
        // before it keeps the category's icon readable.
        if (hadPicture && !name->empty()) iconFileToBeRemoved_ = true;
        changesOccuredImpactingCatContent(false);
        return;
    }
    if (image && cat_) {
        // The prefix and slash are what isImageFile later recognises a picture by; the fresh
        // identifier gives each picture a name of its own.
        std::string iconName = std::string(kImageIconPrefix) + "/" + CryptoHelper::getUUID();
        const double scale = platform::DeviceProfile::current().scale;
        // The context below is kIconSide points square, so at scale 2 each side has twice as many
        // pixels, which "@2x" marks by UIKit convention. Other scales add no mark.
        if (scale == 2.0) iconName += "@2x";
        platform::UIGraphicsBeginImageContextWithOptions({kIconSide, kIconSide}, false, scale);
        image->drawInRect({{0, 0}, {kIconSide, kIconSide}});
        auto scaled = platform::UIGraphicsGetImageFromCurrentImageContext();
        platform::UIGraphicsEndImageContext();
        auto png = platform::UIImagePNGRepresentation(scaled);
        // The record and the flags are touched only after this point, so a picture that cannot be
        // encoded leaves the current icon as it was.
        if (!png) return;
        cat_->setICON(iconName);
        // Takes back the mark left by an earlier switch to a named icon. iconURL is asked for by
        // category and store, not by icon name, so a removal still pending would concern the place
        // of the new picture.
        iconFileToBeRemoved_ = false;
        iconImage_ = std::move(png);
        iconImageNeedToBeSaved_ = true;
    }
    changesOccuredImpactingCatContent(false);
}

bool CategoryInteractionController::isImageFile(const std::string& name) {
    platform::assertMainQueue();
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) return false;
    // The split is at the last slash, so the whole part before it must equal the prefix; an extra
    // folder in between makes the name fail. A name without a slash is no picture file.
    return name.substr(0, slash) == kImageIconPrefix && AppImageResources::isResourceName(name.substr(slash + 1));
}

bool CategoryInteractionController::isIconFile() const {
    platform::assertMainQueue();
    const auto name = iconName();
    return name && isImageFile(*name);
}

std::optional<fs::path> CategoryInteractionController::iconURL() const {
    platform::assertMainQueue();
    auto store = context();
    auto identifier = catID();
    // The kind of icon plays no part here; isIconFile tells whether the category uses a picture of
    // its own.
    if (!store || !identifier) return std::nullopt;
    return file_structure::URLForCategoryIcon(*identifier, *store);
}

std::vector<std::string> CategoryInteractionController::catIconAvailable() {
    platform::assertMainQueue();
    std::vector<std::string> icons;
    auto& bundle = platform::NSBundle::mainBundle();
    for (const auto& folder : {bundle.resourcePath(), bundle.resourcePath() / "images"}) {
        auto names = platform::NSFileManager::contentsOfDirectoryAtPath(folder);
        // A folder that cannot be listed is skipped, and the other one still counts.
        if (!names) continue;
        for (const auto& name : *names) {
            const std::string extension = fs::path(name).extension().string();
            std::string lower;
            // The cast matters: std::tolower is undefined for negative values, which a plain char
            // can hold for bytes outside ASCII.
            for (char c : extension) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Double-resolution twins are left out so that an icon is offered under its base name.
            // Only the extension ignores case: "IconCategory_Home.PNG" passes,
            // "iconcategory_home.png" does not.
            if (lower == ".png" && name.find("@2x") == std::string::npos &&
                name.find("IconCategory_") != std::string::npos)
                icons.push_back(name);
        }
    }
    return icons;
}

// ---- Backgrounds and themes ----

std::string CategoryInteractionController::themeNameFromiPadCategoryName() const {
    platform::assertMainQueue();
    const auto background = cat_ ? cat_->BACKGROUND() : std::nullopt;
    if (!background || !AppImageResources::isResourceName(*background)) return kDefaultThemeName;
    // The theme is the background's name without extension and landscape ending:
    // "Wood_Landscape_ItemsBg.jpg" gives "Wood".
    const std::string theme = TextFormat::replaceAll(stripExtension(*background), "_Landscape_ItemsBg", "");
    // Cutting parts away makes a new string, possibly an empty one, so the result is checked
    // again.
    return AppImageResources::isResourceName(theme) ? theme : kDefaultThemeName;
}

std::optional<std::string> CategoryInteractionController::themeResourceNameForType(const std::string& theme,
                                                                                   int element) {
    platform::assertMainQueue();
    // The upper bound comes from the table itself, which keeps element a valid index when entries
    // are added; the numbers are positions, so existing entries must keep their places.
    if (element < 0 || element >= static_cast<int>(std::size(kThemeElements))) return std::nullopt;
    // Checked here as well, since the theme is a parameter and need not come from
    // themeNameFromiPadCategoryName.
    const std::string safeTheme = AppImageResources::isResourceName(theme) ? theme : kDefaultThemeName;
    // Theme "Wood" with element 2 gives "Wood_TopToolbar.jpg". Elements 6 to 10 contain no "%@"
    // and are the same for each theme.
    return TextFormat::fillFormat(kThemeElements[element], {safeTheme});
}

std::shared_ptr<platform::UIImage> CategoryInteractionController::themeNamedForType(const std::string& theme,
                                                                                    int element) {
    platform::assertMainQueue();
    auto name = themeResourceNameForType(theme, element);
    return name ? AppImageResources::imageNamed(*name) : nullptr;
}

std::shared_ptr<platform::UIImage> CategoryInteractionController::themeImageForType(int element) const {
    platform::assertMainQueue();
    // Every controller over a record, smart-view records included, shows the record's theme.
    if (cat_) return themeNamedForType(themeNameFromiPadCategoryName(), element);
    // Without a record, the kinds from kAllCat to kNoCatSelected show the default theme. This is a
    // range test, so it depends on the numeric order of those constants; a kind outside it gets no
    // image.
    if (smartViewType_ >= kAllCat && smartViewType_ <= kNoCatSelected)
        return themeNamedForType(kDefaultThemeName, element);
    return nullptr;
}

std::string CategoryInteractionController::getThemeIconiPad() const {
    platform::assertMainQueue();
    auto background = cat_ ? cat_->BACKGROUND() : std::nullopt;
    if (!background || !AppImageResources::isResourceName(*background)) background = kDefaultBackgroundName;
    // Both extensions are first brought to ".jpg", so one replacement can insert the suffix:
    // "Wood.png" becomes "Wood.jpg" and then "Wood_SM.jpg".
    std::string name = TextFormat::replaceAll(*background, ".png", ".jpg");
    return TextFormat::replaceAll(name, ".jpg", "_SM.jpg");
}

std::string CategoryInteractionController::getThemeIconiPhone() const {
    platform::assertMainQueue();
    auto background = cat_ ? cat_->IPHONE_BACKGROUND() : std::nullopt;
    // "iPhone" is the phone background every new category gets.
    if (!background || !AppImageResources::isResourceName(*background)) background = "iPhone";
    // The suffix is appended directly, without cutting an extension: "iPhone" gives
    // "iPhoneTheme-preview.png".
    return *background + "Theme-preview.png";
}

std::string CategoryInteractionController::getIconThemeIconName() const {
    platform::assertMainQueue();
    return isPadIdiom() ? getThemeIconiPad() : getThemeIconiPhone();
}

platform::UIColor CategoryInteractionController::themeTextColor() const {
    platform::assertMainQueue();
    const auto background = backgroundName();
    // "_BKN_" in the background's name selects black text, and so does a missing background; the
    // rest get white.
    if (!background || background->find("_BKN_") != std::string::npos) return platform::UIColor::blackColor();
    return platform::UIColor::whiteColor();
}

// ---- Badge and confirmations ----

std::string CategoryInteractionController::categoryBadgeIconMoon() {
    platform::assertMainQueue();
    const int64_t count = itemCount();
    // An empty category has no badge at all, so neither the lock nor the cloud appears for it.
    if (count == 0) return "";
    // For a doubly protected category the lock takes the place of the number, which keeps its
    // count from being shown.
    std::string badge =
        isDoubleProtected() ? IconGlyphs::stringForIconName(IconGlyphs::kIconLock) : std::to_string(count);
    if (isShareAccrossMultipleDevice()) badge += " " + IconGlyphs::stringForIconName(IconGlyphs::kIconCloud);
    return badge;
}

std::optional<std::string> CategoryInteractionController::shouldDeleteCategory() {
    platform::assertMainQueue();
    if (isSmartView()) return std::nullopt;
    const int64_t count = itemCount();
    // No value means there is nothing to ask, as for a smart view; with no items the category's
    // deletion needs no warning.
    if (count <= 0) return std::nullopt;
    const std::string name = categoryNameOnTheFly();
    // Singular and plural are separate whole sentences, so each can be translated on its own.
    // Untranslated, five cards in "Bank" give "Bank contains 5 cards." and the question.
    if (count == 1) return fillCount("%@ contains %d card.\nAre you sure you want to delete this category?", {name}, 1);
    return fillCount("%@ contains %d cards.\nAre you sure you want to delete this category?", {name}, count);
}

std::string CategoryInteractionController::shouldDeleteTitleWarningForItemsIC(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    platform::assertMainQueue();
    return platform::NSLocalizedString(items.size() == 1 ? "Delete the card" : "Delete the items");
}

std::string CategoryInteractionController::shouldDeleteMessageWarningForItemsIC(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    platform::assertMainQueue();
    if (items.size() == 1) {
        std::string title = items.front() ? items.front()->title().value_or("") : "";
        // A null item and one without a title are both called "this item", so the question never
        // has a gap.
        if (title.empty()) title = platform::NSLocalizedString("this item");
        return TextFormat::fillFormat(platform::NSLocalizedString("Are you sure you want to delete %@ ?"), {title});
    }
    // Any size other than one takes this sentence, an empty list included, which reads as 0 items.
    return fillCount("Are you sure you want to delete %d selected items?", {}, static_cast<int64_t>(items.size()));
}

}  // namespace kestrin
