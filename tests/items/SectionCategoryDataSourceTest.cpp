/*
 * Checks how vault categories are grouped into sections, addressed by index path, moved, deleted
 * and walked through. The fixture supplies a local, a Dropbox and a decoy store, and a data source
 * built on the shared CurrentCategoryManager answers from a snapshot of what they hold. Moves and
 * deletions made through the source change the store and reload that snapshot, while changes made
 * directly in a store stay unseen until reloadModelData. The vault state, the device idiom and the
 * current category are shared state that the tests switch from outside the source. Collapsed flags
 * and the section order are kept in the user defaults, so they outlast a single data source.
 */
#include <gtest/gtest.h>

#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryDataSource.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {
namespace {

using DS = SectionCategoryDataSource;
using SCIC = SectionCategoryInteractionController;
using Path = platform::NSIndexPath;

// The local section lists "CAT-1" (1.0), "L-A" (2.0) and the Dropbox store's
// "D-A" (3.0); the decoy section lists "F-A".
class SectionCategoryDataSourceTest : public CategoryViewsTest {
protected:
    // The base fixture has to run first because the lookup needs its stores. Order 3.0 puts D-A
    // behind L-A (2.0), which gives the local section the fixed rows 0, 1 and 2 that the index
    // paths below rely on.
    void SetUp() override {
        CategoryViewsTest::SetUp();
        categoryIC("D-A", dropbox)->cat()->setORDER(3.0);
        save(*dropbox);
    }

    // Reduces the sections to their keys in listed order, so one comparison checks both membership
    // and order.
    static std::vector<std::string> keys(const DS::SectionICs& sections) {
        std::vector<std::string> out;
        for (const auto& section : sections) out.push_back(section->sectionKey());
        return out;
    }
    // A category without an ID becomes "?", so it shows up as a mismatch in the compared list
    // instead of throwing on an empty optional.
    static std::vector<std::string> catIDs(const DS::CategoryICs& categories) {
        std::vector<std::string> out;
        for (const auto& category : categories) out.push_back(category->catID().value_or("?"));
        return out;
    }
    // Runs the delayed move and waits for its completion.
    static void move(DS& source, Path from, Path to) {
        // The completion writes to this local by reference, so the helper has to stay in its wait
        // until the callback has run. A failed ASSERT leaves only this helper; the calling test
        // carries on with its own expectations.
        bool finished = false;
        source.moveCategoryAtIndexPathToIndexPath(from, to, [&finished] { finished = true; });
        // Checked straight after the call: a source made by one of the factory functions must not
        // run the completion synchronously. A source held by value behaves differently and has its
        // own test.
        EXPECT_FALSE(finished) << "the move waits for the screen's own animation";
        ASSERT_TRUE(settleUntil([&] { return finished; }));
    }
};

// Runs the same checks over combinations of vault state, smart views and device. The decoy state
// swaps the local section for the decoy one, and the device changes only what the smart-view
// section lists.
TEST_F(SectionCategoryDataSourceTest, VisibleSectionsFollowTheVaultStateAndTheDevice) {
    using Idiom = platform::DeviceProfile::Idiom;
    // The last three fields are expectations: the section keys in order, the categories of section
    // 0, and those of section 1. The last one stays empty and unread when smart views are off, as
    // there is no section 1 then.
    struct Case {
        bool decoy;
        bool smartViews;
        Idiom idiom;
        std::vector<std::string> sections;
        std::vector<std::string> firstSection;
        std::vector<std::string> smartViewSection;
    };
    // A phone shows just "ALLCARDS" in the smart-view section, a pad shows three views. The rows
    // without smart views drop that section altogether, even on a pad.
    const std::vector<Case> cases = {
        {false, true, Idiom::Phone, {SCIC::kLocalSectionKey, SCIC::kSearchViewsSectionKey}, {"CAT-1", "L-A", "D-A"},
         {"ALLCARDS"}},
        {false, true, Idiom::Pad, {SCIC::kLocalSectionKey, SCIC::kSearchViewsSectionKey}, {"CAT-1", "L-A", "D-A"},
         {"FAVORITECAT", "ALLCARDS", "ALLCAT"}},
        {true, true, Idiom::Phone, {SCIC::kFakeSectionKey, SCIC::kSearchViewsSectionKey}, {"F-A"}, {"ALLCARDS"}},
        {false, false, Idiom::Phone, {SCIC::kLocalSectionKey}, {"CAT-1", "L-A", "D-A"}, {}},
        {true, false, Idiom::Pad, {SCIC::kFakeSectionKey}, {"F-A"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.decoy ? "decoy" : "real") + (c.smartViews ? " with smart views" : ""));
        // State and idiom are set before the source is made, because a source goes on showing the
        // lists it has read until it is reloaded.
        registry->setFakeSafeState(c.decoy);
        setIdiom(c.idiom);
        const auto current = CurrentCategoryManager::sharedInstance();
        auto source = c.smartViews ? DS::SectionCategoryDataSourceWithSmartViews(current)
                                   : DS::SectionCategoryDataSourceWithNoSmartViews(current);
        EXPECT_EQ(keys(source->sectionICs()), c.sections);
        // The static listings have to agree with what a source built in the same state shows.
        const auto listed =
            c.smartViews ? DS::DEPRECATED_visbleSections() : DS::DEPRECATED_visibleSectionsWithNoSearchView();
        EXPECT_EQ(keys(listed), c.sections);
        EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(0)), c.firstSection);
        if (c.smartViews) {
            EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(1)), c.smartViewSection);
        }
        // Being first goes with the visible list: section 0 is the local section in the real state
        // and the decoy section in the decoy state, and both must answer true. The smart-view
        // section comes second at best.
        EXPECT_TRUE(source->sectionCategoryIcForSection(0)->isFirstSection());
        EXPECT_FALSE(SCIC(Vault::app(), SCIC::kSearchViewsSectionKey).isFirstSection());
    }
    // The decoy section's title is ".." when the empty text has no translation.
    EXPECT_EQ(SCIC(Vault::app(), SCIC::kFakeSectionKey).title(), platform::NSLocalizedString("") + "..");
}

// Covers lookups at and beyond the edges of the lists, then shows that a saved store change stays
// invisible until the reload.
TEST_F(SectionCategoryDataSourceTest, IndexPathsReadTheSnapshotUntilTheNextReload) {
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    EXPECT_EQ(source->categoryICAtIndexPath(Path::indexPathForRow(1, 0))->catID(), "L-A");
    EXPECT_EQ(source->sectionICAtIndexPath(Path::indexPathForRow(0, 1))->sectionKey(), SCIC::kSearchViewsSectionKey);
    // Past the last section means the first one.
    EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(7)), catIDs(source->categoryICsForSectionIndex(0)));
    // Single lookups do not fall back to the first section as the list lookup above does. Rows 0
    // to 2 and sections 0 and 1 exist, so row 3 and section 2 are the first indexes that must
    // answer null.
    EXPECT_FALSE(source->categoryICAtIndexPath(Path::indexPathForRow(3, 0)));
    EXPECT_FALSE(source->sectionCategoryIcForSection(2));
    EXPECT_EQ(source->indexForSection(SCIC(Vault::app(), SCIC::kSearchViewsSectionKey)), 1);
    // The vault is in its real state, so the decoy section is not among this source's sections
    // although its key is a known one.
    EXPECT_EQ(source->indexForSection(SCIC(Vault::app(), SCIC::kFakeSectionKey)), DS::kNotFound);
    EXPECT_EQ(DS::indexOfSectionNameInArray("nope", DS::fullSectionList()), -1);

    // Order 4.0 sorts behind D-A (3.0), so the new category is expected as the fourth row once the
    // reload has read it.
    addCategory(*local(), "L-B", 4.0);
    save(*local());
    EXPECT_EQ(source->categoryICsForSectionIndex(0).size(), 3u) << "the snapshot stays until reloaded";
    source->reloadModelData();
    EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(0)), (std::vector<std::string>{"CAT-1", "L-A", "D-A", "L-B"}));
}

// A move rewrites the order of the moved category alone. The target row counts in the list without
// that category: moving CAT-1 from 0 to 2 leaves L-A, D-A, L-B, and row 2 lies between D-A (3.0)
// and L-B (4.0), hence 3.5. In front of the first row the lower neighbour counts as 0, so L-B gets
// (0 + 1) / 2 = 0.5.
TEST_F(SectionCategoryDataSourceTest, MovingWithinASectionGivesTheMovedCategoryTheMidpointOfItsNewNeighbours) {
    addCategory(*local(), "L-B", 4.0);
    save(*local());
    struct Case {
        long from, to;
        std::string moved;
        double order;
        std::vector<std::string> after;
    };
    // Orders before each case: CAT-1 1.0, L-A 2.0, D-A 3.0, L-B 4.0.
    const std::vector<Case> cases = {
        {0, 2, "CAT-1", 3.5, {"L-A", "D-A", "CAT-1", "L-B"}},
        {0, 3, "CAT-1", 4.5, {"L-A", "D-A", "L-B", "CAT-1"}},  // after the last: (4 + (4 + 1)) / 2
        {3, 0, "L-B", 0.5, {"L-B", "CAT-1", "L-A", "D-A"}},
        {2, 1, "D-A", 1.5, {"CAT-1", "D-A", "L-A", "L-B"}},
    };
    // Starting orders that are written back before each case, since a case leaves its moved
    // category changed, such as CAT-1 at 3.5 after the first one.
    const std::map<std::string, double> initial = {{"CAT-1", 1.0}, {"L-A", 2.0}, {"D-A", 3.0}, {"L-B", 4.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved + " to " + std::to_string(c.to));
        for (const auto& [id, order] : initial) {
            // D-A lives in the Dropbox store and the other three in the local one, so the lookup
            // needs the right store and both stores are saved below.
            auto category = categoryIC(id, id == "D-A" ? dropbox : local());
            category->cat()->setORDER(order);
        }
        save(*local());
        save(*dropbox);
        // Made anew after the saves, so that its rows start from the restored orders and not from
        // the result of the case before.
        auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
        move(*source, Path::indexPathForRow(c.from, 0), Path::indexPathForRow(c.to, 0));
        EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(0)), c.after) << "reloaded after the move";
        // The moved category stays in the store it came from, so the order and the saved state are
        // checked there, even though both stores share one section.
        auto store = c.moved == "D-A" ? dropbox : local();
        EXPECT_DOUBLE_EQ(categoryIC(c.moved, store)->catOrder(), c.order);
        EXPECT_FALSE(store->moc()->hasChanges()) << "the new order is saved";
    }
}

// Drops a local category on the decoy section, which means another store: the category must vanish
// from the first, arrive in the second with both its cards, and take the place of the row it was
// dropped on.
TEST_F(SectionCategoryDataSourceTest, MovingIntoAnotherSectionMovesTheCategoryWithItsItemsToTheDroppedRow) {
    // A category of real cards, whose documents can travel.
    addCategory(*local(), "MV", 4.0);
    save(*local());
    // The cards are created through the item controller from a template and committed one by one,
    // so the move finds them stored; their number is compared with the item count at the end.
    for (const char* title : {"First card", "Second card"}) {
        auto card = ItemInterationController::createNewItemInterationControllerIntoCatIC(categoryIC("MV"),
                                                                                        templateIC(kEmailTemplate));
        ASSERT_TRUE(card && card->setTitle(std::string(title)));
        ASSERT_TRUE(card->commitChangesWithChangeNotification(false));
    }
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    // Both vaults' sections side by side, as a section editor would list them.
    auto fake = SCIC::SectionCategoryInteractionControllerWithSectionKey(SCIC::kFakeSectionKey);
    // The decoy section is not listed in the real state, so the section list and the snapshot
    // entry under its key are both filled in by hand. From here on section 1 means the decoy
    // section instead of the smart views.
    source->setSectionList({source->sectionList()[0], fake});
    auto snapshot = source->categoryListBySection();
    snapshot[SCIC::kFakeSectionKey] = *fake->categorieICs();
    source->setCategoryListBySection(snapshot);

    // Guards the index used next: MV has order 4.0 and so sits in row 3, behind CAT-1, L-A and
    // D-A.
    ASSERT_EQ(source->categoryICAtIndexPath(Path::indexPathForRow(3, 0))->catID(), "MV");
    move(*source, Path::indexPathForRow(3, 0), Path::indexPathForRow(0, 1));
    EXPECT_FALSE(categoryIC("MV")) << "the source category is gone";
    // Read again from the decoy section controller, because the source has gone back to the
    // visible sections after the move and no longer lists this one.
    auto decoyCategories = *fake->categorieICs();
    ASSERT_EQ(decoyCategories.size(), 2u);
    const auto& moved = decoyCategories.front();
    EXPECT_EQ(moved->localizedName(), "Category MV") << "placed at the dropped row, before F-A";
    // Row 0 lies in front of F-A, so the new order has to be the smaller of the two; its exact
    // value is left open.
    EXPECT_LT(moved->catOrder(), decoyCategories.back()->catOrder());
    EXPECT_EQ(moved->itemCount(), 2);
    EXPECT_FALSE(decoy->moc()->hasChanges());
    // Reloaded: the visible sections again.
    EXPECT_EQ(keys(source->sectionICs()),
              (std::vector<std::string>{SCIC::kLocalSectionKey, SCIC::kSearchViewsSectionKey}));
    EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(0)), (std::vector<std::string>{"CAT-1", "L-A", "D-A"}));
}

// The counterpart of the move helper: with the source on the stack the completion has already run
// when the call returns, so there is nothing to wait for. CAT-1 lands between L-A (2.0) and D-A
// (3.0), and the snapshot is already reloaded as well.
TEST_F(SectionCategoryDataSourceTest, ADataSourceHeldByValueMovesAtOnce) {
    DS source(true, CurrentCategoryManager::sharedInstance());
    bool finished = false;
    source.moveCategoryAtIndexPathToIndexPath(Path::indexPathForRow(0, 0), Path::indexPathForRow(1, 0),
                                              [&finished] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(catIDs(source.categoryICsForSectionIndex(0)), (std::vector<std::string>{"L-A", "CAT-1", "D-A"}));
}

// Section 1 holds the smart views, which are not backed by a category store. Moves into it and out
// of it are both refused, yet the completion still runs once for each, so a caller waiting for it
// is not left hanging.
TEST_F(SectionCategoryDataSourceTest, ASectionWithoutStoreTakesNoCategory) {
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    int calls = 0;
    source->moveCategoryFromSectionToSection(Path::indexPathForRow(1, 0), Path::indexPathForRow(0, 1),
                                             [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(categoryIC("L-A"));
    // The refused move must leave the five cards of L-A where they were, not just the category
    // itself.
    EXPECT_EQ(categoryIC("L-A")->itemCount(), 5);
    // A pseudo view never moves.
    source->moveCategoryFromSectionToSection(Path::indexPathForRow(0, 1), Path::indexPathForRow(0, 0),
                                             [&calls] { ++calls; });
    EXPECT_EQ(calls, 2);
}

// Every step makes a new section controller, so a value that is read back cannot come from a field
// of the object that set it.
TEST_F(SectionCategoryDataSourceTest, CollapsedStateIsRememberedPerSection) {
    const std::vector<std::string> sectionKeys = {SCIC::kLocalSectionKey, SCIC::kFakeSectionKey,
                                                  SCIC::kSearchViewsSectionKey};
    for (const auto& key : sectionKeys)
        EXPECT_FALSE(SCIC(Vault::app(), key).isCollapsed()) << key << " starts expanded";
    SCIC(Vault::app(), SCIC::kLocalSectionKey).setCollapsed(true);
    SCIC(Vault::app(), SCIC::kSearchViewsSectionKey).setCollapsed(true);
    // Collapsing and then expanding again has to read as expanded, which tells a stored false
    // apart from a flag that can merely be switched on.
    SCIC(Vault::app(), SCIC::kSearchViewsSectionKey).setCollapsed(false);
    // The decoy section is never touched: a key missing from the defaults reads as false, which is
    // the same as expanded.
    const std::map<std::string, bool> expected = {
        {SCIC::kLocalSectionKey, true}, {SCIC::kFakeSectionKey, false}, {SCIC::kSearchViewsSectionKey, false}};
    for (const auto& [key, collapsed] : expected) {
        SCIC section(Vault::app(), key);
        EXPECT_EQ(section.collapsedPersistentKey(), "isSectionCollasped-" + key);
        EXPECT_EQ(section.isCollapsed(), collapsed) << key;
        EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->boolForKey("isSectionCollasped-" + key), collapsed);
    }
    // Remembered across data sources and reloads: the state lives in the defaults.
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    EXPECT_TRUE(source->sectionCategoryIcForSection(0)->isCollapsed());
}

// Covers the stored order of the sections: moving one key, refusing an unknown key, the default
// when nothing is stored, and bringing an older list up to date.
TEST_F(SectionCategoryDataSourceTest, SectionOrderIsStoredAndUpgraded) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    struct Case {
        std::string moved, target;
        std::vector<std::string> stored;
    };
    // The cases do not build on each other: the second result ends with the search section
    // although the first had put it in front. Both fit a start of config, local, decoy, search,
    // where the moved key is taken out and put back at the index the target had. For config onto
    // the decoy section that is index 2, behind local and decoy.
    const std::vector<Case> cases = {
        {SCIC::kSearchViewsSectionKey, SCIC::kConfigSectionKey,
         {SCIC::kSearchViewsSectionKey, SCIC::kConfigSectionKey, SCIC::kLocalSectionKey, SCIC::kFakeSectionKey}},
        {SCIC::kConfigSectionKey, SCIC::kFakeSectionKey,
         {SCIC::kLocalSectionKey, SCIC::kFakeSectionKey, SCIC::kConfigSectionKey, SCIC::kSearchViewsSectionKey}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(DS::changeOrderFromSectionToSection(c.moved, c.target));
        EXPECT_EQ(DS::getSectionListOrder(), c.stored);
    }
    EXPECT_FALSE(DS::changeOrderFromSectionToSection("CatSectionTest", SCIC::kLocalSectionKey));
    EXPECT_EQ(DS::getSectionListOrder(), cases.back().stored) << "nothing stored for an unknown key";

    // Clears what the cases above stored, so the next read has to fall back to the default order.
    // That default has three keys and leaves out the decoy section, and reading it also writes it
    // to the defaults.
    defaults->removeObjectForKey(DS::kSectionCatOrderKey);
    const std::vector<std::string> initial = {SCIC::kConfigSectionKey, SCIC::kLocalSectionKey,
                                              SCIC::kSearchViewsSectionKey};
    EXPECT_EQ(DS::getSectionListOrder(), initial);
    EXPECT_TRUE(defaults->objectForKey(DS::kSectionCatOrderKey).array()) << "the default order is stored";
    // The upgrade keeps the known keys in their given order, drops "Gone", and appends the known
    // keys that were missing, here config and the decoy section.
    EXPECT_EQ(DS::upgradeCurrentSectionListFromArray({SCIC::kSearchViewsSectionKey, "Gone", SCIC::kLocalSectionKey}),
              (std::vector<std::string>{SCIC::kSearchViewsSectionKey, SCIC::kLocalSectionKey, SCIC::kConfigSectionKey,
                                        SCIC::kFakeSectionKey}));
}

// Steps forward and back from the current category, then selects by index path, then asks for the
// neighbour of a row.
TEST_F(SectionCategoryDataSourceTest, NavigationWalksCategoriesAcrossSections) {
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    auto localSection = source->sectionCategoryIcForSection(0);
    auto smartSection = source->sectionCategoryIcForSection(1);
    // An empty path in forward or back means that there is no further category on that side.
    struct Case {
        std::shared_ptr<CategoryInteractionController> current;
        std::shared_ptr<SCIC> section;
        std::optional<Path> forward, back, here;
    };
    // D-A is the last row of section 0, so forward crosses to row 0 of section 1, and back from
    // the "All" view returns to row 2 of section 0. CAT-1 has nothing before it and the "All" view
    // nothing after it, as there is no wrap-around.
    const std::vector<Case> cases = {
        {categoryIC("L-A"), localSection, Path::indexPathForRow(2, 0), Path::indexPathForRow(0, 0),
         Path::indexPathForRow(1, 0)},
        {categoryIC("CAT-1"), localSection, Path::indexPathForRow(1, 0), std::nullopt, Path::indexPathForRow(0, 0)},
        {categoryIC("D-A", dropbox), localSection, Path::indexPathForRow(0, 1), Path::indexPathForRow(1, 0),
         Path::indexPathForRow(2, 0)},
        {view(CategoryInteractionController::kAllCards), smartSection, std::nullopt, Path::indexPathForRow(2, 0),
         Path::indexPathForRow(0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current->catID().value_or("?"));
        // The source was built on this same manager, so a new selection changes its answers
        // without a reload.
        CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(c.current, c.section);
        EXPECT_EQ(source->nextAvailableIndex(true), c.forward);
        EXPECT_EQ(source->nextAvailableIndex(false), c.back);
        EXPECT_EQ(source->currentIndexPath(), c.here);
    }
    // The other direction: selecting through the source has to set both the category and its
    // section in the shared manager.
    source->setCurrentItemAtIndexPath(Path::indexPathForRow(1, 0));
    EXPECT_EQ(CurrentCategoryManager::sharedInstance()->category()->catID(), "L-A");
    EXPECT_EQ(CurrentCategoryManager::sharedInstance()->section()->sectionKey(), SCIC::kLocalSectionKey);

    // The neighbour shown once a category goes away.
    EXPECT_EQ(source->closestCategoryICFromIndex(Path::indexPathForRow(0, 0))->catID(), "L-A");
    EXPECT_EQ(source->closestCategoryICFromIndex(Path::indexPathForRow(2, 0))->catID(), "L-A");
    EXPECT_FALSE(source->closestCategoryICFromIndex(Path::indexPathForRow(0, 1))) << "a section of one";
    EXPECT_FALSE(source->closestCategoryICFromIndex(Path::indexPathForRow(-1, 0)));
}

// L-A is taken out of the middle, so the rows left over must close up without an explicit reload.
TEST_F(SectionCategoryDataSourceTest, DeletingAtAnIndexPathRemovesTheCategoryAndReloads) {
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    ASSERT_TRUE(source->deleteCategoryICAtIndexPath(Path::indexPathForRow(1, 0)));
    EXPECT_FALSE(categoryIC("L-A"));
    EXPECT_EQ(catIDs(source->categoryICsForSectionIndex(0)), (std::vector<std::string>{"CAT-1", "D-A"}));
    EXPECT_FALSE(source->deleteCategoryICAtIndexPath(Path::indexPathForRow(0, 1))) << "a pseudo view stays";
}

// Here the section of an index path is a shown category and its row is a card. Categories are
// numbered straight through the vault sections: CAT-1 is 0, L-A 1, D-A 2 and the "All" view 3.
TEST_F(SectionCategoryDataSourceTest, ItemSectionsCoverEveryShownCategory) {
    auto source = DS::SectionCategoryDataSourceWithSmartViews(CurrentCategoryManager::sharedInstance());
    // CAT-1, L-A, D-A, then the "All" view.
    ASSERT_EQ(source->detailSections().size(), 4u);
    EXPECT_EQ(source->sectionForCatId("L-A"), 1);
    EXPECT_EQ(source->sectionForCatId("nope"), DS::kNotFound);
    EXPECT_EQ(source->catWithIDWithDefaultCategory("D-A", false)->catID(), "D-A");
    // With the flag set, an unknown ID falls back to the first category shown; without it the
    // answer is null.
    EXPECT_EQ(source->catWithIDWithDefaultCategory("nope", true)->catID(), "CAT-1");
    EXPECT_FALSE(source->catWithIDWithDefaultCategory("nope", false));
    // L-A's items come in ORDER: "LA-4" (1) first, "LA-0" (5) last.
    EXPECT_EQ(source->itemIcAtIndex(Path::indexPathForRow(0, 1))->itemID(), "LA-4");
    const auto paths = source->indexPathsForItemID("LA-0");
    ASSERT_EQ(paths.size(), 2u) << "in its category and in the All view";
    EXPECT_EQ(paths[0], Path::indexPathForRow(4, 1));
    EXPECT_EQ(paths[1].section, 3);
    // Row 4 is the last of the five cards in L-A, so the next one is the first card of D-A. Going
    // back from the first card of L-A leads to row 9, the last of the ten in CAT-1, and before the
    // very first card there is no path.
    EXPECT_EQ(source->nextIndexAfterAscending(Path::indexPathForRow(4, 1), true), Path::indexPathForRow(0, 2));
    EXPECT_EQ(source->nextIndexAfterAscending(Path::indexPathForRow(0, 1), false), Path::indexPathForRow(9, 0));
    EXPECT_EQ(source->nextIndexAfterAscending(Path::indexPathForRow(0, 0), false), std::nullopt);
    CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(categoryIC("D-A", dropbox),
                                                            source->sectionCategoryIcForSection(0));
    // Again the running number of the category, not the vault section: D-A sits in section 0 there
    // but is number 2 here.
    EXPECT_EQ(source->currentCategorySection(), 2);
}

TEST_F(SectionCategoryDataSourceTest, SectionTextsAndIcons) {
    // The icon names below carry the device in them, so the idiom is fixed first.
    setIdiom(platform::DeviceProfile::Idiom::Phone);
    SCIC section(Vault::app(), SCIC::kLocalSectionKey);
    const std::string counts = section.nbCategoryNbItem();
    // Looks for the numbers alone and leaves the wording around them open: three categories and 23
    // cards.
    EXPECT_NE(counts.find('3'), std::string::npos);
    EXPECT_NE(counts.find("23"), std::string::npos) << "10 + 5 + 8 cards";
    EXPECT_EQ(section.description(), section.title() + " (" + counts + ")");
    EXPECT_EQ(section.darkIcon(), "IconSectionCategory_iPhone-dark.png");
    EXPECT_EQ(section.iconLocal(), "IconSectionCategory_iPhone.png");
    EXPECT_FALSE(section.iconForIcoMoon().empty());
    EXPECT_EQ(section.titleWithIcon(), section.iconForIcoMoon() + "  " + section.title());
    // The decoy section has no icon glyph and answers with an empty text, while its image name is
    // still a valid one.
    EXPECT_EQ(SCIC(Vault::app(), SCIC::kFakeSectionKey).iconForIcoMoon(), "");
    EXPECT_EQ(SCIC(Vault::app(), SCIC::kFakeSectionKey).darkIcon(), "IconCategory_Box-dark.png");
    EXPECT_EQ(section.fileSize(), 0);
    EXPECT_FALSE(section.localizedTotalSize().empty());
    // The neighbour of a category over the visible sections, else the favourites.
    EXPECT_EQ(SCIC::closestCategoryFromCategoryICorFavorite(*categoryIC("L-A"))->catID(), "D-A");
    EXPECT_EQ(SCIC::closestSectionContainingCategoryICorFavorite(*categoryIC("L-A"))->sectionKey(),
              SCIC::kLocalSectionKey);
    // F-A is in the decoy store and so in no visible section while the vault is in its real state.
    // The answer is then the favourites view in the smart-view section, although a phone does not
    // list that view there.
    EXPECT_EQ(SCIC::closestCategoryFromCategoryICorFavorite(*categoryIC("F-A", decoy))->catID(), "FAVORITECAT");
    EXPECT_EQ(SCIC::closestSectionContainingCategoryICorFavorite(*categoryIC("F-A", decoy))->sectionKey(),
              SCIC::kSearchViewsSectionKey);
}

}  // namespace
}  // namespace kestrin::test
