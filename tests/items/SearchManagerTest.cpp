#include <algorithm>
#include <functional>
#include <set>

#include "items/ItemBatchCommit.h"
#include "store/EncFileManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;
using ItemICs = SearchManager::ItemICs;

// Four titled items, two in each user store, searched by the manager.
class SearchManagerTest : public CategoryViewsTest {
protected:
    void SetUp() override {
        CategoryViewsTest::SetUp();
        items = {make("A", local(), kCategoryID, "Bank account", true, "bank bank", false),
                 make("B", dropbox, "D-A", "Bank card", false, "", true),
                 make("C", local(), kCategoryID, "Travel", true, "", true),
                 make("D", dropbox, "D-A", "Piggy bank", false, "", false)};
    }

    std::shared_ptr<ItemInterationController> make(const std::string& letter, const std::shared_ptr<ContextObject>& store,
                                                   const std::string& categoryID, const std::string& title,
                                                   bool favourite, const std::string& note, bool pdf) {
        auto itemIC = ItemInterationController::createNewItemInterationControllerIntoCatIC(
            categoryIC(categoryID, store), templateIC(kEmailTemplate));
        EXPECT_TRUE(itemIC);
        EXPECT_TRUE(itemIC->setTitle(title));
        if (favourite) itemIC->setFavorite(true);
        if (!note.empty()) {
            EXPECT_TRUE(itemIC->setValueForFieldName(note, "addNote"));
        }
        if (pdf) {
            itemIC->dbItem()->setENC_FILE_NAME(EncFileManagement::sharedInstance()->encryptStringForDeviceRef(
                std::string("File.pdf"), CryptoHelper::getDeviceID()));
        }
        letters[*itemIC->itemID()] = letter;
        EXPECT_TRUE(itemIC->commitChangesWithChangeNotification(false));
        return itemIC;
    }

    std::optional<std::string> search(const std::optional<std::string>& text, const ItemICs& list) {
        std::optional<std::string> ranked;
        bool called = false;
        SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
            text, list, this, [&](std::optional<ItemICs> result) {
                called = true;
                if (!result) return;
                ranked = "";
                for (const auto& itemIC : *result) {
                    const auto id = itemIC->itemID().value_or("");
                    *ranked += letters.count(id) ? letters[id] : "?";
                }
            });
        EXPECT_TRUE(called) << text.value_or("(none)");
        return ranked;
    }

    // A new web login of the local category, not saved yet.
    std::shared_ptr<ItemInterationController> newWebLogin() {
        auto itemIC = ItemInterationController::createNewItemInterationControllerIntoCatIC(
            categoryIC(kCategoryID, local()), templateIC(kWebLoginTemplate));
        EXPECT_TRUE(itemIC);
        return itemIC;
    }

    // The ranked result of a search of `list`, each item as `describe` names it.
    std::vector<std::string> rankedBy(const std::string& text, const ItemICs& list,
                                      const std::function<std::string(ItemInterationController&)>& describe) {
        std::vector<std::string> found;
        SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
            text, list, this, [&](std::optional<ItemICs> result) {
                for (const auto& itemIC : result.value_or(ItemICs())) found.push_back(describe(*itemIC));
            });
        return found;
    }

    ItemICs items;
    std::map<std::string, std::string> letters;  // item identifier -> letter
};

TEST_F(SearchManagerTest, SearchTextsGiveRankedLists) {
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> ranked;  // none: the result is none
    };
    const std::vector<Case> cases = {
        {"bank", "ABD"},                   // A: title and note (3), B and D once, in list order
        {"BANK bank", "ABD"},              // the same word twice counts once
        {"favorite:yes kind:pdf", "CAB"},  // both filters first, then one each in list order
        {"kind:pdf bank", "BACD"},
        {"bank travel", "ABCD"},
        {" * ", "ABCD"},
        {"favorite:no", "BD"},
        {"cat:category", "ABCD"},  // every category is named "Category <id>"
        {"cat:d-a", "BD"},
        {"nothing", ""},  // words that hit nowhere: an empty list
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(search(c.text, items), c.ranked) << c.text.value_or("(none)");
}

TEST_F(SearchManagerTest, SearchesEveryUserAvailableStoreThroughTheAllView) {
    // The 23 untitled items match only "*"; the titled ones are in both stores.
    auto all = view(CIC::kAllCards)->itemICInCategory();
    ASSERT_EQ(all.size(), 27u);
    std::string found = *search("bank", all);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, "ABD");
    EXPECT_EQ(search("*", all)->size(), 27u);

    registry->setFakeSafeState(true);
    EXPECT_EQ(search("*", view(CIC::kAllCards)->itemICInCategory())->size(), 4u);
    EXPECT_EQ(search("bank", view(CIC::kAllCards)->itemICInCategory()), "");
}

TEST_F(SearchManagerTest, AListIsSearchedWithoutMakingItsControllersAndTheResultSharesThem) {
    const auto all = view(CIC::kAllCards)->itemICInCategory();
    ASSERT_EQ(all.size(), 27u);
    const auto made = all[0];  // one controller made before the search
    for (const char* text : {"bank", "kind:pdf", "favorite:yes", "cat:d-a", "*"}) {
        std::optional<ItemICs> result;
        SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
            text, all, this, [&](std::optional<ItemICs> found) { result = std::move(found); });
        ASSERT_TRUE(result) << text;
        for (size_t place = 1; place < all.size(); ++place) EXPECT_FALSE(all.isMade(place)) << text << " " << place;
        for (size_t place = 0; place < result->size(); ++place) {
            // A hit is the searched list's own record, and its controller once made.
            ASSERT_TRUE(result->item(place)) << text;
            EXPECT_EQ(result->isMade(place), result->item(place) == made->item()) << text;
        }
    }
    // A controller made through the ranked list is the searched list's.
    std::optional<ItemICs> banks;
    SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
        "bank", all, this, [&](std::optional<ItemICs> found) { banks = std::move(found); });
    ASSERT_TRUE(banks && !banks->empty());
    const auto first = (*banks)[0];
    size_t place = 0;
    while (place < all.size() && all.item(place) != first->item()) ++place;
    ASSERT_LT(place, all.size());
    EXPECT_TRUE(all.isMade(place));
    EXPECT_EQ(all[place], first);
}

TEST_F(SearchManagerTest, FreshControllersFindSavedAndUnsavedFieldValues) {
    // Controllers just made read the field rows of the whole list together;
    // the second search over the same controllers reads nothing again.
    auto all = view(CIC::kAllCards)->itemICInCategory();
    const std::string first = *search("bank", all);
    EXPECT_EQ(first.substr(0, 1), "A");  // title and note: three occurrences
    EXPECT_EQ(search("bank", all), first);
    // A value not saved yet counts as well: the rows of a store with unsaved
    // changes are read through each item.
    ASSERT_TRUE(items[2]->setValueForFieldName("bank travel", "addNote"));
    std::string found = *search("bank", view(CIC::kAllCards)->itemICInCategory());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, "ABCD");
    EXPECT_EQ(search("travel", view(CIC::kAllCards)->itemICInCategory()), "C");  // title and note: one item
}

TEST_F(SearchManagerTest, StoredTextsAreReadAsTheFieldsShowThemAndNothingIsWritten) {
    // A second stored row of a field's name is shown by no field: it is never searched.
    auto itemA = items[0]->dbItem();
    auto context = itemA->managedObjectContext();
    auto hidden = std::dynamic_pointer_cast<FIELD_VALUE>(context->insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
    ASSERT_TRUE(hidden);
    hidden->setFIELD_NAME(std::string("addNote"));
    hidden->setENC_STRING_CONTENT(
        EncFileManagement::sharedInstance()->encryptStringForDeviceRef(std::string("travel travel"), itemA->ENCRYPT_DEVICE()));
    itemA->addFIELD_VALUESObject(hidden);
    ASSERT_TRUE(context->save());

    // Fresh controllers read the stored texts for the whole list; controllers
    // whose fields are in memory read their own: both give the same lists.
    auto withFields = view(CIC::kAllCards)->itemICInCategory();
    for (const auto& itemIC : withFields) itemIC->FieldInteractionControllers();
    for (const char* text : {"travel", "bank", "bank travel", "BANK kind:pdf", "account piggy", "nothing"}) {
        const auto fresh = search(text, view(CIC::kAllCards)->itemICInCategory());
        EXPECT_EQ(fresh, search(text, withFields)) << text;
        if (std::string(text) == "travel") {
            EXPECT_EQ(fresh, "C");
        }
    }
    // Searching makes no row for the fields that have none (the untitled items
    // have no value at all), in any store.
    for (const auto& store : {local(), dropbox}) EXPECT_FALSE(store->moc()->hasChanges());
}

TEST_F(SearchManagerTest, RegistryKeysCallersByFullIdentityAndDropsEndedSearches) {
    auto manager = SearchManager::sharedInstance();
    // Two callers whose addresses agree in their low 32 bits.
    const void* first = reinterpret_cast<const void*>(uintptr_t{0x100000010});
    const void* second = reinterpret_cast<const void*>(uintptr_t{0x200000010});
    int reports = 0;
    for (const void* caller : {first, second})
        manager->newSearchWithTermInFullresultFromIdRefreshUI("bank", items, caller, [&](auto result) {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->size(), 3u);
            ++reports;
        });
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(manager->registeredSearchCount(), 0u);
}

TEST_F(SearchManagerTest, SearchViewCountsAsynchronously) {
    auto smartViews = registry->availableSmartViews();
    ASSERT_TRUE(smartViews);
    auto record = addCategory(*smartViews, "SV-FAV", 1);
    record->setis_smartview(true);
    record->setsmartview_type(CIC::kSearchView);
    record->setsearch_text(std::string("favorite:yes"));
    save(*smartViews);
    auto searchView = CIC::CategoryInteractionControllerWithCat(record);

    EXPECT_EQ(searchView->itemCount(), -1);
    EXPECT_TRUE(searchView->itemsCountingInProgress());
    EXPECT_EQ(searchView->itemCountDescription(), "...");  // a second ask starts no second count
    ASSERT_TRUE(settleUntil([&] { return !searchView->itemsCountingInProgress(); }));
    // 6 stored favourites (of 7 favourites, one in conflict) plus A and C.
    EXPECT_EQ(searchView->lastItemCount(), 9);
    EXPECT_EQ(searchView->itemCountDescription(), "9");  // the next count answers the last value at once
}

TEST_F(SearchManagerTest, ManyItemsReadTogetherAnswerAsEachItemReadingItsOwn) {
    // Enough web logins that their sealed titles and values take more than one
    // deciphering pass; accented texts, repeated words and kinds included.
    constexpr int kCount = 840;  // 5 sealed texts each
    std::vector<std::shared_ptr<ItemInterationController>> made;
    for (int i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        auto itemIC = newWebLogin();
        ASSERT_TRUE(itemIC);
        ASSERT_TRUE(itemIC->setTitle(i % 7 == 0 ? "Café Élan " + n : "Account " + n));
        itemIC->setValueForFieldName("user" + n + "@example.org", "Username");
        itemIC->setValueForFieldName("pw-" + n, "Password");
        itemIC->setValueForFieldName("https://site" + n + ".example.org", "Url");
        itemIC->setValueForFieldName(i % 3 == 0 ? "ÉLAN élan elan" : "note " + n, "addNote");
        if (i % 11 == 0)
            itemIC->dbItem()->setENC_FILE_NAME(EncFileManagement::sharedInstance()->encryptStringForDeviceRef(
                std::string("File.pdf"), CryptoHelper::getDeviceID()));
        made.push_back(itemIC);
    }
    ASSERT_TRUE(ItemBatchCommit::commitItemsPerStore(made, false));

    auto idsOf = [&](const std::string& text, const ItemICs& list) {
        std::vector<std::string> ids;
        SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
            text, list, this, [&](std::optional<ItemICs> result) {
                for (const auto& itemIC : result.value_or(ItemICs())) ids.push_back(itemIC->itemID().value_or(""));
            });
        return ids;
    };
    auto withFields = view(CIC::kAllCards)->itemICInCategory();
    for (const auto& itemIC : withFields) itemIC->FieldInteractionControllers();
    struct Case {
        const char* text;
        size_t atLeast;  // hits among the items made here
    };
    const std::vector<Case> cases = {
        {"elan", 120 + 280 - 40},  // titles of every 7th, notes of every 3rd
        {"ÉLAN", 360},
        {"café élan", 360},
        {"example", kCount},
        {"kind:pdf", 77},
        {"kind:pdf elan", 360},
        {"pw-419 site2", 1 + 111},
        {"favorite:yes elan", 360},
        {"nothing", 0},
    };
    for (const auto& c : cases) {
        const auto fresh = idsOf(c.text, view(CIC::kAllCards)->itemICInCategory());
        EXPECT_EQ(fresh, idsOf(c.text, withFields)) << c.text;
        EXPECT_GE(fresh.size(), c.atLeast) << c.text;
    }
}

// Items without a controller are read from their records, the first of a
// template through a controller made for it and the others sharing what it
// looked up; an edit made afterwards, through a controller of another list or
// of the searched one, is what the next search reads.
TEST_F(SearchManagerTest, ItemsReadFromTheirRecordsFollowEditsMadeAfterAnEarlierSearch) {
    std::vector<std::shared_ptr<ItemInterationController>> made;
    for (int i = 0; i < 4; ++i) {
        auto itemIC = newWebLogin();
        ASSERT_TRUE(itemIC);
        ASSERT_TRUE(itemIC->setTitle("Quorvane " + std::to_string(i)));
        itemIC->setValueForFieldName("zentrile note", "addNote");
        made.push_back(itemIC);
    }
    ASSERT_TRUE(ItemBatchCommit::commitItemsPerStore(made, false));
    made.clear();

    auto titlesOf = [&](const std::string& text, const ItemICs& list) {
        auto titles = rankedBy(text, list, [](ItemInterationController& itemIC) { return itemIC.title().value_or(""); });
        std::sort(titles.begin(), titles.end());
        return titles;
    };
    const auto list = view(CIC::kAllCards)->itemICInCategory();
    const std::vector<std::string> all = {"Quorvane 0", "Quorvane 1", "Quorvane 2", "Quorvane 3"};
    EXPECT_EQ(titlesOf("quorvane", list), all);
    EXPECT_EQ(titlesOf("zentrile", list), all);

    // Edited through another list's controller: the searched list's record is the same one.
    const auto other = view(CIC::kAllCards)->itemICInCategory();
    ASSERT_EQ(other.size(), list.size());
    size_t first = other.size();
    for (size_t place = 0; place < other.size(); ++place) {
        if (other[place]->title() == "Quorvane 0") first = place;
        if (other[place]->title() == "Quorvane 2") {
            ASSERT_TRUE(other[place]->setTitle("Plenthar 2"));
        }
    }
    // Edited through the searched list's own controller, made now for that item only
    // (both lists hold the same items in the same order).
    ASSERT_LT(first, list.size());
    ASSERT_TRUE(list[first]->setTitle("Plenthar 0"));

    EXPECT_EQ(titlesOf("quorvane", list), (std::vector<std::string>{"Quorvane 1", "Quorvane 3"}));
    EXPECT_EQ(titlesOf("plenthar", list), (std::vector<std::string>{"Plenthar 0", "Plenthar 2"}));
    // A fresh list, without controllers, reads the same records.
    EXPECT_EQ(titlesOf("plenthar zentrile", view(CIC::kAllCards)->itemICInCategory()),
              (std::vector<std::string>{"Plenthar 0", "Plenthar 2", "Quorvane 1", "Quorvane 3"}));
}

// Enough stored web logins that their sealed texts take several deciphering
// passes, searched from their records: the ranked lists are exact, and the
// same as when every item reads its own loaded fields.
TEST_F(SearchManagerTest, StoredItemsGiveExactRankedListsOverSeveralPasses) {
    constexpr int kCount = 900;  // 5 sealed texts each
    std::map<std::string, std::string> labels;  // item identifier -> label
    std::vector<std::shared_ptr<ItemInterationController>> made;
    for (int i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        auto itemIC = newWebLogin();
        ASSERT_TRUE(itemIC);
        ASSERT_TRUE(itemIC->setTitle(i == 10 ? "Café Crème" : "Account " + n));
        itemIC->setValueForFieldName(i == 899 ? "ZEPHYR@example.org" : "user" + n + "@example.org", "Username");
        // The password is not shown in the list, and is searched all the same.
        itemIC->setValueForFieldName(i == 500 ? "Zephyr-zephyr" : "pw-" + n, "Password");
        itemIC->setValueForFieldName("https://site" + n + ".example.org", "Url");
        itemIC->setValueForFieldName(i == 10 ? "crème BRÛLÉE creme" : "note", "addNote");
        labels[*itemIC->itemID()] = "L" + n;
        made.push_back(itemIC);
    }
    ASSERT_TRUE(ItemBatchCommit::commitItemsPerStore(made, false));
    made.clear();

    auto labelsOf = [&](const std::string& text, const ItemICs& list) {
        return rankedBy(text, list, [&](ItemInterationController& itemIC) {
            const auto known = labels.find(itemIC.itemID().value_or(""));
            return known == labels.end() ? std::string("?") : known->second;
        });
    };
    const auto fresh = view(CIC::kAllCards)->itemICInCategory();
    // Items of equal rank keep the order of the list: the labels of `wanted`, in list order.
    auto inListOrder = [&](const std::set<std::string>& wanted) {
        std::vector<std::string> ordered;
        for (size_t place = 0; place < fresh.size(); ++place) {
            const auto known = labels.find(fresh.item(place)->ITEM_ID().value_or(""));
            if (known != labels.end() && wanted.count(known->second)) ordered.push_back(known->second);
        }
        return ordered;
    };
    using Labels = std::vector<std::string>;
    struct Case {
        const char* text;
        Labels ranked;
    };
    const std::vector<Case> cases = {
        {"zephyr", {"L500", "L899"}},              // twice in a password, then once in a user name
        {"ZePhYr", {"L500", "L899"}},              // case ignored
        {"creme", {"L10"}},                        // title and note, accents ignored: 3
        {"CRÈME brulee", {"L10"}},                 // two words hit one item
        {"zephyr creme", {"L10", "L500", "L899"}},  // one word each: 3, 2, then 1 occurrence
        {"brûlée zephyr crème", {"L10", "L500", "L899"}},  // two words hit L10
        {"zephyr zephyr", {"L500", "L899"}},       // a word given twice counts once
        {"pw-77", inListOrder({"L77", "L770", "L771", "L772", "L773", "L774", "L775", "L776", "L777", "L778",
                               "L779"})},          // equal hits in list order
        {"site899.example", {"L899"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(labelsOf(c.text, fresh), c.ranked) << c.text;

    auto withFields = view(CIC::kAllCards)->itemICInCategory();
    for (const auto& itemIC : withFields) itemIC->FieldInteractionControllers();
    for (const auto& c : cases) EXPECT_EQ(labelsOf(c.text, withFields), c.ranked) << c.text;
}

}  // namespace
}  // namespace kestrin::test
