/*
 * Builds the display modes the app offers and remembers which one the user chose. Each constructor
 * describes its mode in a ModeSpec, and make() turns that into a DisplayMode of the wanted kind.
 * Only the identifier of the choice is stored; reading it back means searching the shared
 * catalogue and copying the match. The English titles are therefore part of the stored data:
 * renaming one sends users who chose that mode back to the user's order.
 */
#include "ui/browse/DisplayModeFactory.h"

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Value.h"

namespace kestrin {

namespace {

using Mode = DisplayModeFactory::Mode;

int32_t typeFor(bool listType) { return listType ? DisplayMode::kTypeList : DisplayMode::kTypeThumbnail; }

// A mode of the catalogue: title, icon, description, sort and the optional parts.
struct ModeSpec {
    // The constructors below fill these fields by position, so reordering them changes the meaning
    // of each call.
    const char* title;
    const char* icon;
    const char* description;
    DisplayModeSort sort;
    std::optional<DisplayModeSort> favoriteSort;
    std::optional<std::string> groupingKey;
    std::optional<std::string> secondaryKey;
    bool reorder = false;
    bool secured = false;
};

Mode make(const ModeSpec& spec, int32_t type) {
    auto mode = DisplayMode::displayModeWithTitleIconType(spec.title, spec.icon, type);
    mode->setDisplayModeDescription(spec.description);
    mode->setSortingDescriptor(spec.sort);
    // Left unset when not given, so that sortingFavoriteDescriptor() follows the main sort.
    if (spec.favoriteSort) mode->setSortingFavoriteDescriptor(*spec.favoriteSort);
    mode->setGroupingKey(spec.groupingKey);
    mode->setSecondaryInformationKey(spec.secondaryKey);
    mode->setCanBeReorder(spec.reorder);
    mode->setIsSecondaryInformationSecured(spec.secured);
    return mode;
}

// The values are key, ascending and ignore case. They are built during static initialisation, so
// no static initialiser in another source file may make modes: it could run before these exist.
const DisplayModeSort kByOrder{"order", true, false};
const DisplayModeSort kByFavoriteOrder{"favoriteOrder", true, false};
const DisplayModeSort kByTitle{"title", true, true};
// Descending, so the highest level comes first, as the description "Sorted from strong to weak"
// promises.
const DisplayModeSort kByStrength{"mainPasswordSecurityLevel", false, false};
const DisplayModeSort kByLastModifDate{"lastModifDate", false, false};
const DisplayModeSort kByFileSize{"fileSize", true, false};

}  // namespace

const DisplayModeFactory& DisplayModeFactory::sharedInstance() {
    static const DisplayModeFactory instance;  // made once, thread-safe
    return instance;
}

// Runs while the static in sharedInstance() is being initialised, so nothing called from here may
// call sharedInstance() itself.
DisplayModeFactory::DisplayModeFactory()
    : list_(listOfavailableDisplayModeForList(true)), thumbnail_(listOfavailableDisplayModeForList(false)) {}

// Not part of the catalogue: its identifier "Thumbnails-Thumbnail" is not found by
// displayModeWithUniqueID(), so storing it as the choice would lead to the fallback mode.
Mode DisplayModeFactory::thumbnail() {
    return make({"Thumbnails", "DisplayThumbnailsButton.png", "View as small cards", kByOrder, kByFavoriteOrder, {}, {},
                 true, false},
                DisplayMode::kTypeThumbnail);
}

// Follows the user's order like userOrderList(true), but without dragging. Its identifier
// "List-List" is not in the catalogue either.
Mode DisplayModeFactory::list() {
    return make({"List", "DisplayListButton.png", "List view", kByOrder, kByFavoriteOrder, {}, {}, false, false},
                DisplayMode::kTypeList);
}

// The one catalogue mode that allows dragging and has a separate sort for Favorites.
Mode DisplayModeFactory::userOrderList(bool listType) {
    return make({"User's order", "LoginDashboard_viewmode.png", "Sorted by user's order", kByOrder, kByFavoriteOrder,
                 {}, {}, true, false},
                typeFor(listType));
}

Mode DisplayModeFactory::alphabeticalList(bool listType) {
    return make({"Alphabetical", "DisplayListButton.png", "Sorted alphabetically", kByTitle, {},
                 std::string("title"), {}, false, false},
                typeFor(listType));
}

// Sorted by the level but grouped by its description. Sections follow their first item, so they
// too run from strong to weak. The second line is read from "mainPassword", hence the secured
// flag.
Mode DisplayModeFactory::passwordStrenghList(bool listType) {
    return make({"Password strength", "StrengthDashboard_viewmode.png", "Sorted from strong to weak",
                 kByStrength, {}, std::string("mainPasswordSecurityLevelDescription"),
                 std::string("mainPassword"), false, true},
                typeFor(listType));
}

Mode DisplayModeFactory::historicalList(bool listType) {
    return make({"Historical", "HistoryDashboard_viewmode.png", "Sorted by date modified",
                 kByLastModifDate, {}, std::string("lastGroupedModificationDate"),
                 std::string("lastModificationDateShortFormat"), false, false},
                typeFor(listType));
}

Mode DisplayModeFactory::itemSize(bool listType) {
    return make({"Size", "SizeDashboard_viewmode.png", "Group items by size", kByFileSize, {},
                 std::string("groupedItemSize"), std::string("itemSize"), false, false},
                typeFor(listType));
}

std::vector<Mode> DisplayModeFactory::listOfavailableDisplayModeForList(bool listType) {
    return {userOrderList(listType), alphabeticalList(listType), passwordStrenghList(listType),
            historicalList(listType), itemSize(listType)};
}

Mode DisplayModeFactory::displayModeWithUniqueID(const std::optional<std::string>& uniqueID) {
    if (!uniqueID) return nullptr;
    const auto& catalogue = sharedInstance();
    for (const auto* modes : {&catalogue.list_, &catalogue.thumbnail_}) {
        for (const auto& mode : *modes) {
            // A copy, because the catalogue's modes are shared and a caller may change what it
            // gets.
            if (mode->uniqueID() == *uniqueID) return std::make_shared<DisplayMode>(*mode);
        }
    }
    return nullptr;
}

Mode DisplayModeFactory::currentDisplayMode() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (auto mode = displayModeWithUniqueID(defaults->stringForKey(kDisplayModeIDKey))) return mode;
    // With neither key stored, boolForKey answers false and the result is "User's
    // order-Thumbnail".
    return userOrderList(defaults->boolForKey(kIsListModeKey));
}

void DisplayModeFactory::setCurrentDisplayMode(const DisplayMode& mode) {
    // Changes made to a mode beyond its title and type are not kept, since only the identifier is
    // written.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(mode.uniqueID()), kDisplayModeIDKey);
}

void DisplayModeFactory::switchDiplayModeType() {
    auto counterpart = std::make_shared<DisplayMode>(*currentDisplayMode());
    // Changing the type is enough to name the counterpart: "Size-List" becomes "Size-Thumbnail",
    // which the catalogue holds because both kinds share the same titles.
    counterpart->setType(counterpart->isList() ? DisplayMode::kTypeThumbnail : DisplayMode::kTypeList);
    setCurrentDisplayMode(*counterpart);
}

}  // namespace kestrin
