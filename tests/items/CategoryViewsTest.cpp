/*
 * Checks the category controllers, and the sections that list them, against a local store, a
 * second store called dropbox and a decoy store. The registry's decoy switch decides which stores
 * a view or a section reads, so tests flip it and ask again. Pseudo views are picked by kind and
 * can span stores, while a stored category hangs on one record and the store holding it. Tests
 * that change records save the store before they ask for the new counts or lists.
 */
#include "items/IconGlyphs.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;
using Section = SectionCategoryInteractionController;

TEST_F(CategoryViewsTest, PseudoViewsListAndCountInTheRealAndTheDecoyVault) {
    struct Case {
        int32_t kind;
        // The real counts add up over two stores: the 23 of the first case are 15 local items and
        // 8 in dropbox. The decoy counts come from the decoy store alone.
        int64_t realCount, decoyCount;
    };
    const std::vector<Case> cases = {
        {CIC::kAllCards, 23, 4},     // every item in a category of its store
        {CIC::kFavoriteCat, 6, 1},   // favourites in a category of their store
        {CIC::kConflictCat, 8, 0},   // unknown category, none, or ""
        {CIC::kNoCatSelected, 2, 0}, // exactly ""
        {CIC::kAllCat, 0, 0},        // the search view never counts
    };
    for (bool decoyState : {false, true}) {
        // The switch is set before the views are made, so both the view and its count belong to
        // the vault under test.
        registry->setFakeSafeState(decoyState);
        for (const auto& c : cases) {
            auto pseudo = view(c.kind);
            const int64_t expected = decoyState ? c.decoyCount : c.realCount;
            EXPECT_EQ(pseudo->itemCount(), expected) << c.kind << " decoy " << decoyState;
            EXPECT_EQ(pseudo->isCategoryEmpty(), expected == 0);
            // A count of zero reads "-" and not "0", so the text cannot be turned back into a
            // number without handling that case.
            EXPECT_EQ(pseudo->itemCountDescription(), expected == 0 ? "-" : std::to_string(expected));
            // For the search view only the zero count and its dash are checked; what its list
            // holds is left open here.
            if (c.kind != CIC::kAllCat) {
                EXPECT_EQ(static_cast<int64_t>(pseudo->itemInCategory().size()), expected) << c.kind;
            }
        }
    }
}

TEST_F(CategoryViewsTest, AllViewComesStoreAfterStoreEachInOrder) {
    const auto items = view(CIC::kAllCards)->itemInCategory();
    ASSERT_EQ(items.size(), 23u);
    for (size_t i = 0; i < items.size(); ++i) {
        // Indexes 0 to 14 are the local store's 15 items and 15 to 22 are the 8 from dropbox, so
        // the stores follow one another and are not merged by order.
        const bool inLocal = i < 15;
        EXPECT_EQ(items[i]->managedObjectContext(), (inLocal ? local() : dropbox)->moc()) << i;
        // Index 15 is skipped because the order starts afresh with the second store and may drop
        // there. An item without an order is compared as 0.
        if (i > 0 && i != 15) {
            EXPECT_LE(items[i - 1]->ORDER().value_or(0), items[i]->ORDER().value_or(0)) << i;
        }
    }
}

TEST_F(CategoryViewsTest, FavouritesFollowTheFavouriteOrder) {
    // Four local favourites come before the two from dropbox, which gives the 6 counted for the
    // real vault above.
    EXPECT_EQ(ids(view(CIC::kFavoriteCat)->itemInCategory()),
              (std::vector<std::string>{"L1-0", "L1-1", "L1-2", "L1-3", "D-0", "D-1"}));
    EXPECT_EQ(view(CIC::kFavoriteCat)->sortDescriptor().key(), "FAV_ORDER");
}

TEST_F(CategoryViewsTest, ViewsFromIdentifiers) {
    auto favourites = CIC::CategoryInteractionControllerWithCatCatID(nullptr, "FAVORITECAT");
    EXPECT_EQ(favourites->smartViewType(), CIC::kFavoriteCat);
    EXPECT_EQ(favourites->catID(), "FAVORITECAT");
    // A view found by identifier and one made from its kind are two objects, so equality has to go
    // by content and not by pointer.
    EXPECT_TRUE(favourites->isEqual(*view(CIC::kFavoriteCat)));

    // An unknown identifier: a kind-0 view without record, spanning every
    // store and matching the items without category.
    auto unknown = CIC::CategoryInteractionControllerWithCatCatID(nullptr, "NO-SUCH");
    EXPECT_EQ(unknown->smartViewType(), CIC::kCategory);
    // This is a smart view although its kind is that of a plain category, so the kind alone does
    // not tell the two apart.
    EXPECT_TRUE(unknown->isSmartView());
    EXPECT_FALSE(unknown->catID());
    EXPECT_EQ(unknown->itemCount(), 2);  // the two LX items
    // Both real stores are searched, and the decoy store is not among them while the real vault is
    // open.
    EXPECT_EQ(unknown->listOfContext().size(), 2u);
}

TEST_F(CategoryViewsTest, ItemsBelongToTheCategorysStore) {
    const auto localItem = view(CIC::kAllCards)->itemInCategory().front();
    auto dropboxItem = ContextManagement::sharedInstance()->itemInContextWithItemID(*dropbox, "D-0");
    ASSERT_TRUE(localItem && dropboxItem);
    auto localIC = ItemInterationController::initWithItem(localItem);
    auto dropboxIC = ItemInterationController::initWithItem(dropboxItem);
    // The controller has to be fetched while the record exists, since looking up a category that
    // has no record gives null.
    auto deleted = categoryIC("L-A");
    // This item is filed under the category about to be deleted. It still lives in the local store
    // afterwards, which is what the second case relies on.
    auto deletedIC = ItemInterationController::initWithItem(addItem(*local(), "LZ", "L-A"));
    local()->moc()->deleteObject(deleted->cat());
    save(*local());
    struct Case {
        std::string name;
        std::shared_ptr<CIC> category;
        std::shared_ptr<ItemInterationController> item;
        bool same;
    };
    const std::vector<Case> cases = {
        {"an item of the category's store", categoryIC(), localIC, true},
        {"an item of another category of the same store", categoryIC(), deletedIC, true},
        {"an item of another store", categoryIC(), dropboxIC, false},
        {"the other store's category", categoryIC("D-A", dropbox), dropboxIC, true},
        {"a pseudo view has no store of its own", view(CIC::kAllCards), localIC, false},
        {"a deleted category has no store", deleted, localIC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.category && c.item);
        // The comparison is between stores, not categories: two categories of one store match, and
        // a category without a store matches nothing.
        EXPECT_EQ(c.category->isItemICInSameSectionIC(*c.item), c.same);
    }

    // A record, a controller's record, nothing.
    EXPECT_EQ(CIC::itemForObject(localItem), localItem);
    EXPECT_EQ(CIC::itemForObject(dropboxIC), dropboxItem);
    // The two nulls keep their static types, so the empty case is tried for a controller and for a
    // record.
    EXPECT_FALSE(CIC::itemForObject(std::shared_ptr<ItemInterationController>()));
    EXPECT_FALSE(CIC::itemForObject(std::shared_ptr<ITEM>()));
}

TEST_F(CategoryViewsTest, SharingAndSyncTagFollowTheStore) {
    // The flag and the tag are set on the store; the category has no value of its own and answers
    // with its store's.
    dropbox->setShareAcrossMultipleDevice(true);
    dropbox->setSyncTagName("Dropbox-Sync");
    auto shared = categoryIC("D-A", dropbox);
    EXPECT_TRUE(shared->isShareAccrossMultipleDevice());
    EXPECT_EQ(shared->syncImage(), dropbox->syncTagName());
    // The badge is searched for the cloud glyph and not compared whole, so other glyphs may stand
    // beside it.
    EXPECT_NE(shared->categoryBadgeIconMoon().find(IconGlyphs::stringForIconName(IconGlyphs::kIconCloud)),
              std::string::npos);
    // Without a store of its own, nothing is shared.
    EXPECT_FALSE(view(CIC::kAllCards)->isShareAccrossMultipleDevice());
    EXPECT_FALSE(view(CIC::kAllCards)->syncImage());
}

TEST_F(CategoryViewsTest, StoredCategoryCountsItsOwnItems) {
    auto category = categoryIC();
    EXPECT_EQ(category->itemCount(), 10);
    EXPECT_EQ(category->itemCountDescription(), "10");
    auto empty = categoryIC("EMPTY", local());
    // No record has this identifier yet, so the lookup gives null. The same lookup succeeds once
    // the category is added and saved.
    EXPECT_FALSE(empty);
    addCategory(*local(), "EMPTY", 9);
    save(*local());
    EXPECT_EQ(categoryIC("EMPTY")->itemCountDescription(), "-");

    // A deleted record counts nothing and has no count text.
    auto gone = categoryIC("L-A");
    local()->moc()->deleteObject(gone->cat());
    save(*local());
    EXPECT_EQ(gone->itemCount(), 0);
    // An empty category says "-", but a deleted one has no text at all, so callers must handle
    // both.
    EXPECT_FALSE(gone->itemCountDescription());
}

TEST_F(CategoryViewsTest, SectionsListTheirStoresCategories) {
    // Both sections are made once and asked again after the switch below, so their lists must
    // follow the vault that is open at the time of the call.
    auto localSection = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kLocalSectionKey);
    auto fakeSection = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kFakeSectionKey);
    auto catIDs = [](const Section& section) {
        std::vector<std::string> out;
        // A section without a list counts as an empty one here, and a category without an
        // identifier would show up as "?".
        for (const auto& category : section.categorieICs().value_or(Section::CategoryICs{}))
            out.push_back(category->catID().value_or("?"));
        return out;
    };
    // CAT-1 and D-A tie at 1.0: the first of the tie takes the midpoint below.
    EXPECT_EQ(catIDs(*localSection), (std::vector<std::string>{kCategoryID, "D-A", "L-A"}));
    // With nothing ahead of the tie, the midpoint lies between 0 and 1.0, which gives 0.5 and puts
    // the first category clear of D-A.
    EXPECT_DOUBLE_EQ(localSection->categorieICs()->front()->catOrder(), 0.5);
    EXPECT_EQ(localSection->totalNumberOfCard(), 23);
    // The section's own store is the local one, although its list also holds D-A from dropbox.
    EXPECT_EQ(localSection->fileContext(), local());
    EXPECT_EQ(catIDs(*fakeSection), std::vector<std::string>{"F-A"});
    EXPECT_EQ(fakeSection->fileContext(), decoy);

    registry->setFakeSafeState(true);
    // With the decoy open, the local section answers with the decoy's category and its 4 items, so
    // nothing of the real vault shows through.
    EXPECT_EQ(catIDs(*localSection), std::vector<std::string>{"F-A"});
    EXPECT_EQ(localSection->totalNumberOfCard(), 4);

    // Smart-view section: by idiom.
    auto smart = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kSearchViewsSectionKey);
    // Before the idiom is changed to Pad, the list holds the all-items view only.
    EXPECT_EQ(catIDs(*smart), std::vector<std::string>{"ALLCARDS"});
    setIdiom(platform::DeviceProfile::Idiom::Pad);
    EXPECT_EQ(catIDs(*smart), (std::vector<std::string>{"FAVORITECAT", "ALLCARDS", "ALLCAT"}));
    // An unknown key still gives a section, just without a list, whereas an empty key gives no
    // section at all.
    EXPECT_FALSE(Section::SectionCategoryInteractionControllerWithSectionKey("CatSectionNotFound")->categorieICs());
    EXPECT_FALSE(Section::SectionCategoryInteractionControllerWithSectionKey(""));
}

}  // namespace
}  // namespace kestrin::test
