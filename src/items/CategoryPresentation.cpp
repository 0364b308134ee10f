// CategoryPresentation: the presentation of a category in lists and editors:
// texts, icon, page control picture, themes and background pictures, the badge
// and the confirmation texts asked before deletions. Names read from a record
// are resource names: one that could leave its resource folder reads as the
// default, so stored data never names a file elsewhere.
#include "items/CategoryPresentation.h"

#include <cctype>
#include <filesystem>
#include <iterator>
#include <string>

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
#include "platform/graphics/UIImage.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

bool isPadIdiom() { return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad; }

// The localised format with its "%@" filled in order, then its "%d" (or
// "%ld") with the number.
std::string fillCount(const std::string& key, std::initializer_list<std::string_view> texts, int64_t number) {
    // The texts go in before the number. With "Bank" and 3, "%@ contains %d cards." becomes "Bank
    // contains %d cards." and then "Bank contains 3 cards."
    std::string text = TextFormat::fillFormat(platform::NSLocalizedString(key), texts);
    for (const char* marker : {"%ld", "%d"}) {
        const auto at = text.find(marker);
        // Only the first marker found is replaced, and the function returns at once. A format
        // without either marker comes back with just its texts filled.
        if (at != std::string::npos)
            return text.replace(at, std::char_traits<char>::length(marker), std::to_string(number));
    }
    return text;
}

std::string stripExtension(const std::string& name) {
    // Cuts at the last dot only: "a.b.jpg" gives "a.b".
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

using Controller = CategoryInteractionController;

// Keeps a plain reference, so the controller must outlive this object; it does, since it owns it.
CategoryPresentation::CategoryPresentation(CategoryInteractionController& owner) : owner_(owner) {}

// A missing name reads as empty text, so callers can put it into a sentence without a check.
std::string CategoryPresentation::categoryNameOnTheFly() const { return owner_.localizedName().value_or(""); }

std::string CategoryPresentation::longDescription() const {
    platform::assertMainQueue();
    using platform::NSLocalizedString;
    // Only two cases read the record: a real category for its help text and a search view for its
    // criteria. The others have fixed texts.
    switch (owner_.smartViewType()) {
        case Controller::kCategory: {
            const auto help = owner_.cat() ? owner_.cat()->HELP_TEXT() : std::nullopt;
            // Stored help text is itself used as a lookup key, like the default sentence that
            // replaces an absent or empty one.
            return NSLocalizedString(help && !help->empty() ? *help : "This is my custom category");
        }
        case Controller::kAllCat:
            return NSLocalizedString(
                "Here you can search for your items in Kestrin. Begin typing the name "
                "of your item in the 'Search' "
                "box above.");
        case Controller::kAllCards:
            return NSLocalizedString("Here you can view all the items you have in Kestrin.");
        case Controller::kFavoriteCat:
            return NSLocalizedString("This view will let you see at a glance all your favorites item.");
        case Controller::kConflictCat:
            return NSLocalizedString(
                "This view is showing you items belonging to an invalid category "
                "caused by an unresolved iCloud "
                "merge.\n Please move the cards to the proper category.");
        case Controller::kNoCatSelected:
            return NSLocalizedString("No Category is selected.");
        case Controller::kSearchView: {
            const std::string text = owner_.cat() ? owner_.cat()->search_text().value_or("") : "";
            const auto limitedTo = owner_.cat() ? owner_.cat()->catID_search() : std::nullopt;
            // Without a category limit the short sentence with one marker is used; the longer one
            // below needs two texts, in this order.
            if (!limitedTo)
                return TextFormat::fillFormat(NSLocalizedString("This is a smart view for the search criteria: \"%@\""),
                                              {text});
            // A category that no longer exists leaves its part empty.
            std::string categoryName;
            // The name comes through a temporary controller, so it is the same localised name that
            // the category shows elsewhere.
            if (auto record = owner_.vault()->stores()->catWithID(*limitedTo))
                if (auto ic = Controller::CategoryInteractionControllerWithCat(record, owner_.vault()))
                    categoryName = ic->categoryNameOnTheFly();
            return TextFormat::fillFormat(NSLocalizedString("This is a smart view for the search criteria: "
                                                            "\"%@\", in the category \"%@\""),
                                          {text, categoryName});
        }
        default:
            return "";
    }
}

void CategoryPresentation::setLongDescription(const std::string& text) {
    platform::assertMainQueue();
    // Compares with the displayed text, not the stored one. Saving an untouched editor therefore
    // does not store the default sentence as the category's own help text.
    if (!owner_.cat() || longDescription() == text) return;
    owner_.cat()->setHELP_TEXT(text);
    owner_.changesOccuredImpactingCatContent(false);
}

std::string CategoryPresentation::searchingPlaceholderText() const {
    platform::assertMainQueue();
    return platform::NSLocalizedString(owner_.isSmartView() ? "Search" : "Search in \"All\" category");
}

std::string CategoryPresentation::pageControllerImage() const {
    platform::assertMainQueue();
    switch (owner_.smartViewType()) {
        case Controller::kCategory: {
            // The icon name is a property of the store, not of the category. Without a context the
            // plain dot is used, as for the types that have no picture of their own.
            auto store = owner_.context();
            return store ? store->pageControllerIconName() : "PageControlDot";
        }
        case Controller::kAllCat:
            return "PageControlSearch";
        case Controller::kAllCards:
            return "PageControlAll";
        case Controller::kFavoriteCat:
            return "PageControlFavorites";
        case Controller::kNoCatSelected:
            return "";
        default:
            return "PageControlDot";
    }
}

// ---- Icon ----

bool CategoryPresentation::isImageFile(const std::string& name) {
    platform::assertMainQueue();
    // Splitting at the last slash leaves a final part without any slash. The part before it must
    // equal the prefix exactly, so a deeper folder is refused.
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) return false;
    return name.substr(0, slash) == Controller::kImageIconPrefix &&
           AppImageResources::isResourceName(name.substr(slash + 1));
}

bool CategoryPresentation::isIconFile() const {
    platform::assertMainQueue();
    // A category without an icon name counts as not having an image file.
    const auto name = owner_.iconName();
    return name && isImageFile(*name);
}

std::optional<fs::path> CategoryPresentation::iconURL() const {
    platform::assertMainQueue();
    auto store = owner_.context();
    auto identifier = owner_.catID();
    // The location is built from both the store and the category id, so there is no path when
    // either is missing. Whether the file exists is not checked here.
    if (!store || !identifier) return std::nullopt;
    return file_structure::URLForCategoryIcon(*identifier, *store);
}

std::vector<std::string> CategoryPresentation::catIconAvailable() {
    platform::assertMainQueue();
    std::vector<std::string> icons;
    auto& bundle = platform::NSBundle::mainBundle();
    // Both folders are searched and their results joined in this order; a name present in both
    // appears twice.
    for (const auto& folder : {bundle.resourcePath(), bundle.resourcePath() / "images"}) {
        auto names = platform::NSFileManager::contentsOfDirectoryAtPath(folder);
        // A folder that cannot be listed is skipped, so the other one still supplies its icons.
        if (!names) continue;
        for (const auto& name : *names) {
            const std::string extension = fs::path(name).extension().string();
            std::string lower;
            // std::tolower is undefined for negative values, which a plain char can hold, hence
            // the cast. Lowering the extension lets ".PNG" match as well.
            for (char c : extension) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower == ".png" && name.find("@2x") == std::string::npos &&
                name.find("IconCategory_") != std::string::npos)
                icons.push_back(name);
        }
    }
    return icons;
}

// ---- Backgrounds and themes ----

std::string CategoryPresentation::themeNameFromiPadCategoryName() const {
    platform::assertMainQueue();
    const auto background = owner_.cat() ? owner_.cat()->BACKGROUND() : std::nullopt;
    if (!background || !AppImageResources::isResourceName(*background)) return Controller::kDefaultThemeName;
    // The theme is the background name without extension and suffix: "Wood_Landscape_ItemsBg.jpg"
    // gives "Wood". Element 0 of kThemeElements turns it back into the full file name.
    const std::string theme = TextFormat::replaceAll(stripExtension(*background), "_Landscape_ItemsBg", "");
    // Checked a second time because cutting parts out can turn an acceptable name into one that is
    // not.
    return AppImageResources::isResourceName(theme) ? theme : Controller::kDefaultThemeName;
}

std::optional<std::string> CategoryPresentation::themeResourceNameForType(const std::string& theme, int element) {
    platform::assertMainQueue();
    // The bounds come from the table itself, so adding an element at its end needs no change here.
    // Inserting one earlier would shift the numbers callers pass.
    if (element < 0 || element >= static_cast<int>(std::size(kThemeElements))) return std::nullopt;
    // The theme may come straight from a caller, so it is checked here too, not only where it is
    // read from a record.
    const std::string safeTheme = AppImageResources::isResourceName(theme) ? theme : Controller::kDefaultThemeName;
    // With "Wood", element 2 gives "Wood_TopToolbar.jpg". Elements 6 to 10 have no marker, so
    // their pictures are shared by all themes.
    return TextFormat::fillFormat(kThemeElements[element], {safeTheme});
}

std::shared_ptr<platform::UIImage> CategoryPresentation::themeNamedForType(const std::string& theme, int element) {
    platform::assertMainQueue();
    auto name = themeResourceNameForType(theme, element);
    // Null stands for an element outside the table; the image lookup is then not tried.
    return name ? AppImageResources::imageNamed(*name) : nullptr;
}

std::shared_ptr<platform::UIImage> CategoryPresentation::themeImageForType(int element) const {
    platform::assertMainQueue();
    // Every controller over a record, smart-view records included, shows the
    // record's theme.
    if (owner_.cat()) return themeNamedForType(themeNameFromiPadCategoryName(), element);
    // Without a record, only the smart views in this range get the default theme. The test relies
    // on the numeric order of the view types, so reordering them changes which views have a
    // picture.
    if (owner_.smartViewType() >= Controller::kAllCat && owner_.smartViewType() <= Controller::kNoCatSelected)
        return themeNamedForType(Controller::kDefaultThemeName, element);
    return nullptr;
}

std::string CategoryPresentation::getThemeIconiPad() const {
    platform::assertMainQueue();
    auto background = owner_.cat() ? owner_.cat()->BACKGROUND() : std::nullopt;
    if (!background || !AppImageResources::isResourceName(*background)) background = Controller::kDefaultBackgroundName;
    // Bringing ".png" to ".jpg" first lets one replacement add the suffix for both: "Wood.png"
    // becomes "Wood.jpg" and then "Wood_SM.jpg". A name with neither ending stays as it is.
    std::string name = TextFormat::replaceAll(*background, ".png", ".jpg");
    return TextFormat::replaceAll(name, ".jpg", "_SM.jpg");
}

std::string CategoryPresentation::getThemeIconiPhone() const {
    platform::assertMainQueue();
    auto background = owner_.cat() ? owner_.cat()->IPHONE_BACKGROUND() : std::nullopt;
    // "iPhone" is the phone background every new category gets.
    if (!background || !AppImageResources::isResourceName(*background)) background = "iPhone";
    // The stored phone background is a bare name to which the ending is joined: the default gives
    // "iPhoneTheme-preview.png".
    return *background + "Theme-preview.png";
}

std::string CategoryPresentation::getIconThemeIconName() const {
    platform::assertMainQueue();
    // The two paths read different record fields, BACKGROUND and IPHONE_BACKGROUND, so one
    // category can show unrelated previews on the two device types.
    return isPadIdiom() ? getThemeIconiPad() : getThemeIconiPhone();
}

platform::UIColor CategoryPresentation::themeTextColor() const {
    platform::assertMainQueue();
    const auto background = owner_.backgroundName();
    // A background whose name contains "_BKN_" gets black text, as does a category without a
    // background; every other name gets white.
    if (!background || background->find("_BKN_") != std::string::npos) return platform::UIColor::blackColor();
    return platform::UIColor::whiteColor();
}

// ---- Badge and confirmations ----

std::string CategoryPresentation::categoryBadgeIconMoon() {
    platform::assertMainQueue();
    const int64_t count = owner_.itemCount();
    // Tested first, so an empty category shows no badge at all, not even a lock or a cloud.
    if (count == 0) return "";
    // For a protected category the lock takes the place of the number, so the badge does not
    // reveal how many items it holds.
    std::string badge =
        owner_.isDoubleProtected() ? IconGlyphs::stringForIconName(IconGlyphs::kIconLock) : std::to_string(count);
    // Added after either form: twelve items in a shared, unprotected category give "12", a space
    // and the cloud.
    if (owner_.isShareAccrossMultipleDevice()) badge += " " + IconGlyphs::stringForIconName(IconGlyphs::kIconCloud);
    return badge;
}

std::optional<std::string> CategoryPresentation::shouldDeleteCategory() {
    platform::assertMainQueue();
    if (owner_.isSmartView()) return std::nullopt;
    const int64_t count = owner_.itemCount();
    // No question is needed when no items would be lost; the caller gets an empty optional instead
    // of a text.
    if (count <= 0) return std::nullopt;
    const std::string name = categoryNameOnTheFly();
    // Singular and plural are separate localisation keys, so each can be translated as a whole
    // sentence.
    if (count == 1) return fillCount("%@ contains %d card.\nAre you sure you want to delete this category?", {name}, 1);
    return fillCount("%@ contains %d cards.\nAre you sure you want to delete this category?", {name}, count);
}

std::string CategoryPresentation::shouldDeleteTitleWarningForItemsIC(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    platform::assertMainQueue();
    // Every size other than one, zero included, gets the plural title; the message below splits
    // the same way, so the two agree.
    return platform::NSLocalizedString(items.size() == 1 ? "Delete the card" : "Delete the items");
}

std::string CategoryPresentation::shouldDeleteMessageWarningForItemsIC(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    platform::assertMainQueue();
    if (items.size() == 1) {
        // The only entry may be a null pointer or have no title. Both end as an empty string,
        // which the next line replaces with a neutral phrase so the question still reads properly.
        std::string title = items.front() ? items.front()->title().value_or("") : "";
        if (title.empty()) title = platform::NSLocalizedString("this item");
        return TextFormat::fillFormat(platform::NSLocalizedString("Are you sure you want to delete %@ ?"), {title});
    }
    // This format has no "%@", so the text list is empty and only the number is filled in.
    return fillCount("Are you sure you want to delete %d selected items?", {}, static_cast<int64_t>(items.size()));
}

}  // namespace kestrin
