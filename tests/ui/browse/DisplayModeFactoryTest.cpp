/*
 * Tests how the chosen display mode is stored, restored and switched, and what the modes of the
 * catalogue declare. The choice lives in the user defaults under two keys, an identifier and a
 * list flag, and DisplayModeFactory turns them back into a mode. Where storage is checked,
 * relaunch() sits between writing and reading, so the answer has to come from the file and not
 * from memory. The card title setting is a separate flag on DisplayMode and is tested last.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Value.h"
#include "tests/support/TestDevice.h"
#include "ui/browse/DisplayModeFactory.h"

namespace kestrin::test {
namespace {

class DisplayModeFactoryTest : public TestDevice {
protected:
    // Fetched anew on each call because relaunch() drops the shared instances; a pointer kept
    // across it would still refer to the old object.
    static std::shared_ptr<platform::NSUserDefaults> defaults() {
        return platform::NSUserDefaults::standardUserDefaults();
    }
    // As after a relaunch: the defaults are read again from their file.
    static void relaunch() {
        // The values are written out before the instances are dropped, since a fresh instance
        // knows only what the file holds.
        ASSERT_TRUE(defaults()->synchronize());
        platform::NSUserDefaults::resetSharedInstances();
    }
};

TEST_F(DisplayModeFactoryTest, NothingStoredIsUsersOrderInThumbnails) {
    auto mode = DisplayModeFactory::currentDisplayMode();
    EXPECT_EQ(mode->uniqueID(), "User's order-Thumbnail");
    EXPECT_EQ(mode->type(), DisplayMode::kTypeThumbnail);
    EXPECT_TRUE(mode->canBeReorder());
}

TEST_F(DisplayModeFactoryTest, StoredIdentifierSurvivesARelaunchAndUnknownOnesFallBack) {
    struct Case {
        std::optional<std::string> stored;
        bool isListMode;
        std::string expected;
    };
    // A known identifier decides the mode on its own, even against the list flag:
    // Alphabetical-List with the flag off is still a list. With an unknown or absent identifier
    // the mode falls back to the user's order, and the flag picks its kind.
    const Case cases[] = {
        {"Alphabetical-List", false, "Alphabetical-List"},
        {"Alphabetical-Thumbnail", true, "Alphabetical-Thumbnail"},
        {"Password strength-List", false, "Password strength-List"},
        {"Size-Thumbnail", false, "Size-Thumbnail"},
        {"Nonsense-List", false, "User's order-Thumbnail"},
        {"Nonsense-List", true, "User's order-List"},
        {std::nullopt, true, "User's order-List"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        // The defaults last from one case to the next, so the old identifier is removed; without
        // that the last case, which stores none, would still find Nonsense-List.
        defaults()->removeObjectForKey(DisplayModeFactory::kDisplayModeIDKey);
        if (c.stored) defaults()->setObject(platform::Value(*c.stored), DisplayModeFactory::kDisplayModeIDKey);
        defaults()->setBool(c.isListMode, DisplayModeFactory::kIsListModeKey);
        relaunch();
        EXPECT_EQ(DisplayModeFactory::currentDisplayMode()->uniqueID(), c.expected);
    }
}

TEST_F(DisplayModeFactoryTest, ChoiceIsStoredAndSwitchingKindTwiceComesBack) {
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::historicalList(true));
    relaunch();
    EXPECT_EQ(DisplayModeFactory::currentDisplayMode()->uniqueID(), "Historical-List");

    // Switching changes the kind and keeps the way of sorting and grouping, so a second switch
    // returns to the starting mode.
    DisplayModeFactory::switchDiplayModeType();
    auto flipped = DisplayModeFactory::currentDisplayMode();
    EXPECT_EQ(flipped->uniqueID(), "Historical-Thumbnail");
    EXPECT_EQ(flipped->groupingKey(), "lastGroupedModificationDate");
    DisplayModeFactory::switchDiplayModeType();
    EXPECT_EQ(DisplayModeFactory::currentDisplayMode()->uniqueID(), "Historical-List");

    // The catalogue is untouched: every offered mode of both kinds is still found.
    for (bool list : {true, false}) {
        for (const auto& mode : DisplayModeFactory::listOfavailableDisplayModeForList(list)) {
            // The identifier ends in the kind, so the list and thumbnail forms of one mode are
            // looked up separately.
            auto found = DisplayModeFactory::displayModeWithUniqueID(mode->uniqueID());
            ASSERT_TRUE(found) << mode->uniqueID();
            EXPECT_TRUE(found->isEqual(*mode));
            EXPECT_EQ(found->type(), list ? DisplayMode::kTypeList : DisplayMode::kTypeThumbnail);
        }
    }
    EXPECT_FALSE(DisplayModeFactory::displayModeWithUniqueID(std::nullopt));
}

TEST_F(DisplayModeFactoryTest, CatalogueKeysAndOrders) {
    struct Case {
        DisplayModeFactory::Mode mode;
        std::string title;
        DisplayModeSort sort;
        DisplayModeSort favoriteSort;
        std::optional<std::string> grouping;
        std::optional<std::string> secondary;
        bool reorder;
        bool secured;
    };
    // Where a sort names only two values, case folding keeps its default. Empty braces stand for
    // no key, so no grouping or no secondary information. The modes sorted by the user's order can
    // be reordered, except list(), which has the same sorts as thumbnail() but refuses. The
    // password mode is the one case whose secondary information is marked secured.
    const Case cases[] = {
        {DisplayModeFactory::userOrderList(true), "User's order", {"order", true}, {"favoriteOrder", true}, {}, {},
         true, false},
        {DisplayModeFactory::alphabeticalList(true), "Alphabetical", {"title", true, true}, {"title", true, true},
         "title", {}, false, false},
        {DisplayModeFactory::passwordStrenghList(false), "Password strength", {"mainPasswordSecurityLevel", false},
         {"mainPasswordSecurityLevel", false}, "mainPasswordSecurityLevelDescription", "mainPassword", false, true},
        {DisplayModeFactory::historicalList(true), "Historical", {"lastModifDate", false}, {"lastModifDate", false},
         "lastGroupedModificationDate", "lastModificationDateShortFormat", false, false},
        {DisplayModeFactory::itemSize(true), "Size", {"fileSize", true}, {"fileSize", true}, "groupedItemSize",
         "itemSize", false, false},
        {DisplayModeFactory::thumbnail(), "Thumbnails", {"order", true}, {"favoriteOrder", true}, {}, {}, true, false},
        {DisplayModeFactory::list(), "List", {"order", true}, {"favoriteOrder", true}, {}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.mode->englishTitle(), c.title);
        EXPECT_EQ(c.mode->sortingDescriptor(), c.sort);
        EXPECT_EQ(c.mode->sortingFavoriteDescriptor(), c.favoriteSort);
        EXPECT_EQ(c.mode->groupingKey(), c.grouping);
        EXPECT_EQ(c.mode->secondaryInformationKey(), c.secondary);
        EXPECT_EQ(c.mode->canBeReorder(), c.reorder);
        EXPECT_EQ(c.mode->isSecondaryInformationSecured(), c.secured);
    }
    EXPECT_EQ(DisplayModeFactory::modeForFavorite()->type(), DisplayMode::kTypeThumbnail);
    EXPECT_EQ(DisplayModeFactory::modeForActiveSearch()->type(), DisplayMode::kTypeList);
    EXPECT_EQ(DisplayModeFactory::list()->mainIconName(), DisplayMode::kListIconName);
    EXPECT_EQ(DisplayModeFactory::thumbnail()->mainIconName(), DisplayMode::kCardsIconName);
}

// The first read happens with nothing stored. A missing boolean in the user defaults reads as
// false, so displayTitle() has to tell an absent setting from a stored false.
TEST_F(DisplayModeFactoryTest, CardTitleSettingReadsTrueUntilTurnedOff) {
    EXPECT_TRUE(DisplayMode::displayTitle());
    DisplayMode::setDiplayTitle(false);
    // Dropping the shared instances makes the next read go through a new one, so the false must
    // have been stored and not merely held by the old object.
    platform::NSUserDefaults::resetSharedInstances();
    EXPECT_FALSE(DisplayMode::displayTitle());
    DisplayMode::setDiplayTitle(true);
    EXPECT_TRUE(DisplayMode::displayTitle());
}

}  // namespace
}  // namespace kestrin::test
