#include <algorithm>
#include <functional>
#include <set>

#include "items/ItemBatchCommit.h"
#include "items/ItemSearchReader.h"
#include "items/SealedSearchTexts.h"
#include "items/SearchNarrowing.h"
#include "items/SearchQuery.h"
#include "crypto/DataKeyFactory.h"
#include "store/EncFileManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/Vault.h"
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
            itemIC->dbItem()->setENC_FILE_NAME(Vault::app()->files()->encryptStringForDeviceRef(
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
        Vault::app()->files()->encryptStringForDeviceRef(std::string("travel travel"), itemA->ENCRYPT_DEVICE()));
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
            itemIC->dbItem()->setENC_FILE_NAME(Vault::app()->files()->encryptStringForDeviceRef(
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


// Stored web logins for the typed searches: "Account <n>", user "user<n>@example.org",
// password "pw-<n>", a note; items 7 and 42 hold "4242" in their note, item 12 "crème brûlée".
class TypedSearchTest : public SearchManagerTest {
protected:
    void SetUp() override {
        SearchManagerTest::SetUp();
        std::vector<std::shared_ptr<ItemInterationController>> made;
        for (int i = 0; i < 60; ++i) {
            const std::string n = std::to_string(i);
            auto itemIC = newWebLogin();
            ASSERT_TRUE(itemIC);
            ASSERT_TRUE(itemIC->setTitle(i == 12 ? "Crème Brûlée" : "Account " + n));
            itemIC->setValueForFieldName("user" + n + "@example.org", "Username");
            itemIC->setValueForFieldName("pw-" + n, "Password");
            itemIC->setValueForFieldName(i == 7 || i == 42 ? "code 4242 and 4242" : "note", "addNote");
            labels[*itemIC->itemID()] = "W" + n;
            made.push_back(itemIC);
        }
        ASSERT_TRUE(ItemBatchCommit::commitItemsPerStore(made, false));
    }

    using Labels = std::vector<std::string>;
    Labels labelsFrom(const std::optional<ItemICs>& result) {
        Labels found;
        for (const auto& itemIC : result.value_or(ItemICs())) {
            const auto known = labels.find(itemIC->itemID().value_or(""));
            found.push_back(known == labels.end() ? "?" : known->second);
        }
        return found;
    }
    // The ranked labels from `manager` (the shared one by default).
    Labels typed(const std::string& text, const ItemICs& list, SearchManager* manager = nullptr) {
        Labels found;
        (manager ? *manager : *SearchManager::sharedInstance())
            .newSearchWithTermInFullresultFromIdRefreshUI(text, list, this, [&](std::optional<ItemICs> result) {
                found = labelsFrom(result);
            });
        return found;
    }
    // What a search that remembers no earlier search answers.
    Labels fresh(const std::string& text, const ItemICs& list) {
        SearchManager alone(Vault::app());
        return typed(text, list, &alone);
    }
    // The label's item in `list`, its controller made.
    std::shared_ptr<ItemInterationController> labelled(const std::string& label, const ItemICs& list) {
        for (size_t place = 0; place < list.size(); ++place) {
            const auto known = labels.find(list.item(place)->ITEM_ID().value_or(""));
            if (known != labels.end() && known->second == label) return list[place];
        }
        return nullptr;
    }

    std::map<std::string, std::string> labels;  // item identifier -> label
};

// Each character typed starts a search of the longer text: every step gives
// what a search of that text alone gives, ranks and ties included.
TEST_F(TypedSearchTest, TypedTermsRankAsSearchesOfTheWholeText) {
    struct Case {
        std::vector<std::string> steps;
        Labels last;  // the ranked result of the last step
    };
    const std::vector<Case> cases = {
        {{"4", "42", "424", "4242"}, {"W7", "W42"}},              // two occurrences each, list order
        {{"w", "wo", "4242"}, {"W7", "W42"}},                    // a word that holds no earlier one
        {{"4242", "424", "42", "4"}, {}},                        // erasing: each a new search
        {{"cr", "cre", "crè", "crème", "crème b", "crème brûlée"}, {"W12"}},  // accents as folded
        {{"pw-1", "pw-1 4242", "pw-15 4242"}, {"W7", "W42", "W15"}},  // a word added, then one made longer
        {{"4242", "4242 kind:zip", "kind:zip 4242"}, {"W7", "W42"}},    // a filter word reads everything again
        {{"user5", "user5@", "user5@example"}, {"W5"}},
    };
    const auto list = view(CIC::kAllCards)->itemICInCategory();
    for (const auto& c : cases) {
        SearchManager::resetSharedInstance();
        Labels got;
        for (const auto& step : c.steps) {
            got = typed(step, list);
            EXPECT_EQ(got, fresh(step, list)) << step;
        }
        if (c.last.empty()) {
            EXPECT_EQ(got, fresh(c.steps.back(), list));
        } else {
            EXPECT_EQ(got, c.last) << c.steps.back();
        }
    }
}

// Whatever happens between two characters typed shows in the next result: a
// save, an unsaved edit, a deletion, a lock and an unlock, another list.
TEST_F(TypedSearchTest, ChangesBetweenKeystrokesShowInTheNextResult) {
    auto list = view(CIC::kAllCards)->itemICInCategory();
    struct Case {
        const char* what;
        std::function<void()> change;
        Labels last;  // the result of "4242" after the change
    };
    const std::vector<Case> cases = {
        {"a controller made and its fields loaded, nothing changed",
         [&] {
             auto itemIC = labelled("W42", list);
             ASSERT_TRUE(itemIC);
             EXPECT_FALSE(itemIC->FieldInteractionControllers().empty());
         },
         {"W7", "W42"}},
        {"a saved edit",
         [&] {
             auto itemIC = labelled("W3", list);
             ASSERT_TRUE(itemIC);
             EXPECT_TRUE(itemIC->setValueForFieldName(std::string("user3-4242@example.org"), "Username"));
             EXPECT_TRUE(itemIC->commitChangesWithChangeNotification(false));
         },
         {"W7", "W42", "W3"}},
        {"an unsaved edit",
         [&] {
             auto itemIC = labelled("W5", list);
             ASSERT_TRUE(itemIC);
             EXPECT_TRUE(itemIC->setTitle("4242 4242 4242"));
         },
         {"W5", "W7", "W42", "W3"}},
        {"a deletion",
         [&] {
             auto itemIC = labelled("W7", list);
             ASSERT_TRUE(itemIC);
             EXPECT_TRUE(itemIC->deleteItem());
             EXPECT_TRUE(itemIC->commitChangesWithChangeNotification(false));
         },
         {"W5", "W42", "W3"}},
        {"a lock", [&] { Vault::app()->dataKeys()->removeDataKeyFromMemory(); }, {}},
        {"an unlock", [&] { unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}}); }, {"W5", "W42", "W3"}},
        {"another list, with an item added",
         [&] {
             auto itemIC = newWebLogin();
             ASSERT_TRUE(itemIC);
             EXPECT_TRUE(itemIC->setTitle("Added 4242"));
             labels[*itemIC->itemID()] = "W60";
             EXPECT_TRUE(itemIC->commitChangesWithChangeNotification(false));
             list = view(CIC::kAllCards)->itemICInCategory();
         },
         {"W5", "W42", "W3", "W60"}},
    };
    for (const auto& c : cases) {
        SearchManager::resetSharedInstance();
        typed("42", list);
        typed("424", list);
        c.change();
        const Labels got = typed("4242", list);
        EXPECT_EQ(got, fresh("4242", list)) << c.what;
        Labels sorted = got, wanted = c.last;
        std::sort(sorted.begin(), sorted.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(sorted, wanted) << c.what;
    }
}

// A search keeps, sealed, the texts of the items it read from their records
// that held its words; a search extending it deciphers those alone for the
// items it is given them for, and counts exactly as reading the store.
TEST_F(TypedSearchTest, AnExtendingSearchCountsTheKeptTextsOfTheLastMatches) {
    const auto list = view(CIC::kAllCards)->itemICInCategory();
    auto placeOf = [&](const std::string& label) {
        for (size_t place = 0; place < list.size(); ++place)
            if (labels[list.item(place)->ITEM_ID().value_or("")] == label) return place;
        return list.size();
    };
    const size_t w7 = placeOf("W7"), w42 = placeOf("W42"), w4 = placeOf("W4");
    ASSERT_LT(std::max({w7, w42, w4}), list.size());
    auto textsAt = [](const SealedSearchTexts& texts, size_t place) {
        size_t count = 0;
        texts.forEachText(place, [&](const SealedSearchTexts::Text& text) {
            EXPECT_FALSE(text.sealed.empty());
            ++count;
        });
        return count;
    };

    // "42": W42 holds it in its title, user name, password and note; W7 in its note.
    SealedSearchTexts kept;
    const auto first = ItemSearchReader::plainWordCountsOfItems(list, SearchQuery("42"), nullptr, nullptr, &kept);
    EXPECT_TRUE(first.isRead(w42));
    // The first item of each template is read through a controller made for
    // it: it is not kept, and is read again from the store.
    size_t keptItems = 0;
    for (size_t place = 0; place < list.size(); ++place) {
        keptItems += kept.has(place);
        const size_t wanted = place == w42 ? 4 : place == w7 ? 1 : 0;
        if (kept.has(place)) {
            EXPECT_EQ(textsAt(kept, place), wanted) << place;
        }
    }
    EXPECT_TRUE(kept.has(w42) && kept.has(w4));
    EXPECT_GE(keptItems + 8, list.size());

    // "4242" over every place: the kept ones count from their kept texts, as the store would give.
    const std::vector<bool> all(list.size(), true);
    SealedSearchTexts next;
    const auto narrowed =
        ItemSearchReader::plainWordCountsOfItems(list, SearchQuery("4242"), &all, &kept, &next);
    const auto read = ItemSearchReader::plainWordCountsOfItems(list, SearchQuery("4242"));
    for (size_t place = 0; place < list.size(); ++place) {
        EXPECT_EQ(narrowed.isRead(place), read.isRead(place)) << place;  // the others count their own
        EXPECT_EQ(std::vector<int64_t>(narrowed.countsAt(place).begin(), narrowed.countsAt(place).end()),
                  std::vector<int64_t>(read.countsAt(place).begin(), read.countsAt(place).end()))
            << place;
    }
    EXPECT_EQ(narrowed.countsAt(w7)[0], 2);
    EXPECT_EQ(narrowed.countsAt(w42)[0], 2);
    EXPECT_TRUE(next.has(w42));
    EXPECT_EQ(textsAt(next, w42), 1);  // only the note holds "4242"

    // The kept texts are what is read: an item kept without texts counts
    // nothing from the store ("4" is in its title, user name and password).
    SealedSearchTexts none;
    none.addItem(w4);
    none.seal();
    const auto fromKept = ItemSearchReader::plainWordCountsOfItems(list, SearchQuery("4"), &all, &none, nullptr);
    EXPECT_TRUE(fromKept.isRead(w4));
    EXPECT_EQ(fromKept.countsAt(w4)[0], 0);
    EXPECT_GT(ItemSearchReader::plainWordCountsOfItems(list, SearchQuery("4")).countsAt(w4)[0], 0);
}

// The next search reads only the last one's matches when its text extends the
// last text over the same list and nothing it reads changed in between.
TEST_F(TypedSearchTest, OnlyAnExtendedTextOverUnchangedItemsIsNarrowed) {
    struct Words {
        const char* earlier;
        const char* later;
        bool narrows;
    };
    const std::vector<Words> words = {
        {"4", "42", true},
        {"42", "4", false},
        {"ab cd", "xcdx", true},       // one earlier word is enough
        {"ab", "ab cd", false},        // a new word holds none
        {"ab", "ab kind:pdf", false},  // a filter word matches items of its own
        {"kind:pdf", "pdfs", false},   // only plain words narrow
        {"CRÈME", "cremes", true},     // folded as the search folds
        {"kind:", "kind:x", false},    // a bare prefix is a plain word, its extension a filter
        {"kind:", "kind:", true},
    };
    for (const auto& w : words)
        EXPECT_EQ(SearchNarrowing::narrows(SearchQuery(w.earlier), SearchQuery(w.later)), w.narrows)
            << w.earlier << " -> " << w.later;

    const auto list = view(CIC::kAllCards)->itemICInCategory();
    struct Between {
        const char* what;
        std::function<void()> change;
        bool narrowed;
    };
    const std::vector<Between> between = {
        {"nothing", [] {}, true},
        {"a save of another store", [&] {
             auto itemIC = ItemInterationController::createNewItemInterationControllerIntoCatIC(
                 categoryIC("D-A", dropbox), templateIC(kEmailTemplate));
             ASSERT_TRUE(itemIC);
             EXPECT_TRUE(itemIC->commitChangesWithChangeNotification(false));
         }, false},
        {"a change not saved", [&] { EXPECT_TRUE(labelled("W1", list)->setTitle("Changed")); }, false},
        {"a change taken back before the search",  // the same state as before: still narrowed
         [&] {
             EXPECT_TRUE(labelled("W1", list)->setTitle("Changed"));
             local()->moc()->rollback();
         },
         true},
        {"new keys", [&] { unlockWithKeys({{CryptoHelper::getDeviceID(), kThisDeviceKey}}); }, false},
    };
    for (const auto& b : between) {
        SearchNarrowing narrowing(Vault::app());
        const SearchQuery earlier("42"), later("4242");
        const auto first = narrowing.begin(list, earlier);
        EXPECT_FALSE(first.candidates) << b.what;
        narrowing.end(list, earlier, first, {2, 0}, SealedSearchTexts());
        b.change();
        const auto next = narrowing.begin(list, later);
        ASSERT_EQ(next.candidates.has_value(), b.narrowed) << b.what;
        if (next.candidates) {
            std::vector<bool> wanted(list.size(), false);
            wanted[0] = wanted[2] = true;
            EXPECT_EQ(*next.candidates, wanted);
        }
        // A list made afresh, even of the same items, is another list.
        EXPECT_FALSE(narrowing.begin(view(CIC::kAllCards)->itemICInCategory(), later).candidates) << b.what;
        local()->moc()->rollback();
    }
}

}  // namespace
}  // namespace kestrin::test
