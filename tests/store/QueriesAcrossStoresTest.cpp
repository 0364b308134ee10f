/*
 * Checks what the registry's queries return when several stores are open at once. Setup opens the
 * local, Dropbox and decoy stores, fills them with a small known set of categories and items and
 * saves each one; the tests then compare lists, counts and lookups against that set. The decoy
 * flag on the shared registry decides whether queries see the two user stores or the decoy store.
 * Other tests cover protected categories, duplicate identifiers, missing contexts, smart views and
 * items whose device key is not held.
 */
#include "crypto/DataKeyFactory.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

// Two user stores the user sees (the local store and a Dropbox account's
// store) and the decoy store, each with categories and items.
class QueriesAcrossStoresTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        registry = ContextManagement::sharedInstance();
        registry->startAllDB();
        // The callback fills the member by reference and the ASSERT below reads it straight away,
        // so the factory has to answer before it returns.
        ContextObjectFactory::fileContextDropboxWithAccountID("ACC", [&](auto store) { dropbox = store; });
        local = registry->availableDefaultContext();
        decoy = registry->availableFakeContext();
        ASSERT_TRUE(local && dropbox && decoy);

        addCategory(*local, "L-CAT", 2);
        addCategory(*local, "L-WEB", 1, true, true);  // protected, password set
        // The arguments after the category are the favourite flag, the kind of item and its
        // ALL_ORDER. Over both user stores this makes five items, of which L1, L3 and D1 are
        // favourites, and L3, D1 and D2 are of kind Login.
        addItem(*local, "L1", "L-CAT", true, "Standard", 3);
        addItem(*local, "L2", "L-CAT", false, "Standard", 1);
        addItem(*local, "L3", "L-WEB", true, "Login", 5);
        save(*local);
        addCategory(*dropbox, "D-CAT", 1, true, false);  // protected, no password yet
        addCategory(*dropbox, "D-OPEN", 2);
        addItem(*dropbox, "D1", "D-CAT", true, "Login", 2);
        addItem(*dropbox, "D2", "D-OPEN", false, "Login", 4);
        save(*dropbox);
        addCategory(*decoy, "F-CAT", 1);
        addItem(*decoy, "F1", "F-CAT", true);
        save(*decoy);
    }

    // Sorts the identifiers so that comparisons do not depend on the order in which stores or rows
    // are returned. An item without an identifier shows up as "?" instead of vanishing from the
    // list.
    static std::vector<std::string> ids(const std::vector<std::shared_ptr<ITEM>>& items) {
        std::vector<std::string> out;
        for (const auto& item : items) out.push_back(item->ITEM_ID().value_or("?"));
        std::sort(out.begin(), out.end());
        return out;
    }

    // IS_FAVORITE is a string attribute holding "Y", not a boolean, so the predicate compares
    // text.
    static ContextManagement::Predicate favourites() {
        return platform::NSPredicate::predicateWithFormat("IS_FAVORITE == %@", {std::string("Y")});
    }

    std::shared_ptr<ContextManagement> registry;
    std::shared_ptr<ContextObject> local, dropbox, decoy;
};

TEST_F(QueriesAcrossStoresTest, AllItemsFavouritesAndPerCategoryOverTwoStores) {
    EXPECT_EQ(ids(registry->getAllItems()), (std::vector<std::string>{"D1", "D2", "L1", "L2", "L3"}));
    // A null predicate means no filter: three local items and two from Dropbox, with F1 of the
    // decoy left out.
    EXPECT_EQ(registry->itemCountInUserAvailableContextWithPredicate(nullptr), 5u);
    EXPECT_EQ(registry->itemCountInUserAvailableContextWithPredicate(favourites()), 3u);
    EXPECT_EQ(registry->categoryCountInUserAvailableContextWithPredicate(nullptr), 4u);

    // "All items" of one store in the list's order.
    auto sorted = registry->itemInContext(*local, nullptr, platform::NSSortDescriptor("ALL_ORDER", true));
    ASSERT_TRUE(sorted);
    std::vector<std::string> order;
    for (const auto& item : *sorted) order.push_back(*item->ITEM_ID());
    // The ALL_ORDER values are 1 for L2, 3 for L1 and 5 for L3, which differs from the order of
    // insertion.
    EXPECT_EQ(order, (std::vector<std::string>{"L2", "L1", "L3"}));

    // One category.
    auto inCategory = registry->itemInContext(
        *dropbox, platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {std::string("D-OPEN")}),
        std::optional<platform::NSSortDescriptor>{});
    EXPECT_EQ(ids(*inCategory), std::vector<std::string>{"D2"});
    EXPECT_EQ(registry->itemCountInContext(
                  *local, platform::NSPredicate::predicateWithFormat("CAT_NAME == %@", {std::string("L-CAT")})),
              2u);

    // Categories of a store in ORDER.
    auto categories = local->catICs();
    ASSERT_EQ(categories.size(), 2u);
    // L-WEB has ORDER 1 and L-CAT has 2, so L-WEB comes first although it was added second.
    EXPECT_EQ(categories[0]->categoryId(), "L-WEB");
    // Lookups by identifier search across the stores: D2 and D-OPEN live in the Dropbox store and
    // are found without naming it.
    EXPECT_EQ(registry->itemWithItemID("D2")->CAT_NAME(), "D-OPEN");
    EXPECT_EQ(registry->catWithID("D-OPEN")->NAME(), "Category D-OPEN");
}

// The flag applies to lists, counts and lookups alike. While it is set, the user's identifiers
// resolve to null, as F1 does once it is cleared, so no query mixes the two sides.
TEST_F(QueriesAcrossStoresTest, TheDecoyStateSwitchesWhatEveryQuerySees) {
    registry->setFakeSafeState(true);
    EXPECT_EQ(ids(registry->getAllItems()), std::vector<std::string>{"F1"});
    EXPECT_EQ(registry->itemCountInUserAvailableContextWithPredicate(nullptr), 1u);
    EXPECT_EQ(registry->itemCountInUserAvailableContextWithPredicate(favourites()), 1u);
    EXPECT_EQ(registry->categoryCountInUserAvailableContextWithPredicate(nullptr), 1u);
    EXPECT_EQ(registry->getAllCategories().size(), 1u);
    EXPECT_EQ(registry->itemWithItemID("L1"), nullptr);
    EXPECT_EQ(registry->catWithID("L-CAT"), nullptr);
    EXPECT_TRUE(registry->getAllWebItems().empty());

    registry->setFakeSafeState(false);
    EXPECT_EQ(registry->itemWithItemID("F1"), nullptr);
    EXPECT_EQ(registry->itemCountInUserAvailableContextWithPredicate(nullptr), 5u);
}

// Two categories are protected: L-WEB with a password set and D-CAT without one. Of the Login
// items L3, D1 and D2, the web list keeps D2 alone, because the other two sit in protected
// categories. The general lists drop L-WEB with its item L3 but keep D-CAT with D1.
TEST_F(QueriesAcrossStoresTest, DoubleProtectionRules) {
    // Web logins leave out every protected category, password set or not.
    EXPECT_TRUE(ids(registry->getAllWebItems()) == std::vector<std::string>{"D2"});
    // The other lists leave out only categories whose protection has a password.
    std::vector<std::string> categories;
    for (const auto& category : registry->getAllNonProtectedCategories()) categories.push_back(*category->categoryId());
    std::sort(categories.begin(), categories.end());
    EXPECT_EQ(categories, (std::vector<std::string>{"D-CAT", "D-OPEN", "L-CAT"}));
    EXPECT_EQ(ids(registry->getAllNonProtectedItems()), (std::vector<std::string>{"D1", "D2", "L1", "L2"}));
}

// A second L1 in the same store makes the identifier ambiguous. The lookup then answers null
// instead of picking one of the two, exactly as it does for an unknown identifier, so a caller
// cannot tell the cases apart by the result.
TEST_F(QueriesAcrossStoresTest, LookupsNeedAUniqueIdentifier) {
    addItem(*local, "L1", "L-CAT");
    save(*local);
    EXPECT_EQ(registry->itemInContextWithItemID(*local, "L1"), nullptr);
    EXPECT_EQ(registry->itemWithItemID("L1"), nullptr);
    EXPECT_EQ(registry->itemInContextWithItemID(*local, "NONE"), nullptr);
}

TEST_F(QueriesAcrossStoresTest, NilContextsAnswerEmpty) {
    // The results are dereferenced without a check: a null context yields a list that is present
    // and empty, unlike the failed fetch below, which yields no list at all.
    EXPECT_EQ(registry->categoryInManagedContext(nullptr, nullptr)->size(), 0u);
    EXPECT_EQ(registry->itemInManagedObject(nullptr, nullptr, {})->size(), 0u);
    EXPECT_EQ(registry->categoryCountInManagedContext(nullptr, nullptr), 0u);
    EXPECT_EQ(registry->itemCountInManagedContext(nullptr, nullptr), 0u);
    // A predicate on a key the entity lacks is a failed fetch: nothing, not a crash.
    auto bad = platform::NSPredicate::predicateWithFormat("NO_SUCH_KEY == 1");
    EXPECT_FALSE(registry->itemInContext(*local, bad, std::vector<platform::NSSortDescriptor>{}));
    // The count has no way to report the failure and gives 0, the same as a fetch that matched
    // nothing.
    EXPECT_EQ(registry->itemCountInContext(*local, bad), 0u);
}

TEST_F(QueriesAcrossStoresTest, SmartViewsAndPairedItems) {
    auto views = registry->availableSmartViews();
    // Added first but with ORDER 2, so that finding SV-ALL in front below proves sorting by ORDER
    // and not by insertion.
    auto search = addCategory(*views, "SV-SEARCH", 2);
    search->setsmartview_type(6);
    addCategory(*views, "SV-ALL", 1)->setsmartview_type(1);
    save(*views);
    auto all = registry->getAllSmartViews();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->categoryId(), "SV-ALL");
    auto custom = registry->getAllCustomCategories();
    // Of the two views, the one with smartview_type 6 counts as a custom category and the one with
    // type 1 does not.
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0]->categoryId(), "SV-SEARCH");

    EXPECT_TRUE(registry->areAllItemsPairedInContext(*local));
    // The item now names a device whose key is not held, which makes the whole store count as
    // unpaired. The change is not saved, yet the check sees it. Unlocking with a key for that
    // device pairs the item again without touching it.
    registry->itemInContextWithItemID(*local, "L1")->setENCRYPT_DEVICE(std::string("OTHER-DEVICE"));
    EXPECT_FALSE(registry->areAllItemsPairedInContext(*local));
    unlockWithKeys({{"OTHER-DEVICE", "0123456789abcdef0123456789abcdef"}});
    EXPECT_TRUE(registry->areAllItemsPairedInContext(*local));
}

}  // namespace
}  // namespace kestrin::test
