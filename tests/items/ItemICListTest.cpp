/*
 * Exercises a list that holds item records and makes a controller for a record only when it is
 * first asked for. What is made is kept in state shared by copies and picked lists, so every list
 * over the same entries answers the same controller. Asking for a record or whether a controller
 * is made does not create one, while indexing, iterating and taking all controllers do. The tests
 * check sharing, lists built from a mixture of records and ready controllers, and making all
 * controllers at once.
 */
#include "items/ItemICList.h"

#include <gtest/gtest.h>

#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {
namespace {

// A category of three saved cards, listed without their controllers.
class ItemICListTest : public ItemCommitTest {
protected:
    // The tests rely on places 0, 1 and 2 being Card A, Card B and Card C, which is also the order
    // of creation.
    void SetUp() override {
        ItemCommitTest::SetUp();
        for (const char* title : {"Card A", "Card B", "Card C"}) {
            auto card = newItem(kEmailTemplate);
            ASSERT_TRUE(card && card->setTitle(std::string(title)));
            ASSERT_TRUE(card->commitChangesWithChangeNotification(false));
        }
    }
};

TEST_F(ItemICListTest, ControllersAreMadeWhenFirstAskedForAndKept) {
    const ItemICList list = categoryIC()->itemICInCategory();
    ASSERT_EQ(list.size(), 3u);
    // The record is read in the same loop, and the places after it are still unmade, so looking at
    // records costs no controller.
    for (size_t place = 0; place < list.size(); ++place) {
        EXPECT_FALSE(list.isMade(place)) << place;
        EXPECT_TRUE(list.item(place)) << place;
    }

    // The list is const, yet indexing it makes the controller at place 1 and keeps it. The
    // neighbour at place 0 stays unmade.
    const auto second = list[1];
    ASSERT_TRUE(second);
    EXPECT_EQ(second->item(), list.item(1));
    EXPECT_EQ(second->title(), "Card B");
    EXPECT_TRUE(list.isMade(1));
    EXPECT_FALSE(list.isMade(0));
    EXPECT_EQ(list[1], second);  // the same controller every time

    // A copy shares what is made, either way.
    const ItemICList copy = list;
    EXPECT_EQ(copy[1], second);
    const auto first = copy[0];
    EXPECT_TRUE(list.isMade(0));
    EXPECT_EQ(list[0], first);

    std::vector<std::string> titles;
    // Iterating goes through the same store of controllers: the first two are already there, and
    // the third is made on the way.
    for (const auto& itemIC : list) titles.push_back(itemIC->title().value_or("?"));
    EXPECT_EQ(titles, (std::vector<std::string>{"Card A", "Card B", "Card C"}));
    const std::vector<std::shared_ptr<ItemInterationController>> all = list;
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], first);
    EXPECT_EQ(all[1], second);
}

// Records with some controllers made already: those are kept, the others
// are made when asked for; a null record stays only with its controller.
TEST_F(ItemICListTest, RecordsWithSomeControllersMade) {
    const ItemICList fetched = categoryIC()->itemICInCategory();
    ASSERT_EQ(fetched.size(), 3u);
    const auto middle = fetched[1];
    // Made outside the list, so fetched still has no controller at place 2.
    const auto unusable = ItemInterationController::ItemInterationControllerWithItem(fetched.item(2));
    unusable->markAsUnusable();
    // The two vectors are matched by place. Of five pairs the fourth is null on both sides and is
    // dropped, which leaves four entries, and the last record moves from place 4 to place 3. The
    // third pair stays because it has a controller, though no record.
    const ItemICList list = ItemICList::withItemsAndMade(
        {fetched.item(0), fetched.item(1), nullptr, nullptr, fetched.item(2)},
        {nullptr, middle, unusable, nullptr, nullptr});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_FALSE(list.isMade(0));
    EXPECT_EQ(list.madeAt(1), middle);
    EXPECT_EQ(list.madeAt(2), unusable);
    EXPECT_FALSE(list.item(2));
    EXPECT_FALSE(list.isMade(3));
    EXPECT_EQ(list.item(3), fetched.item(2));
    EXPECT_EQ(list[0]->title(), "Card A");
    EXPECT_TRUE(list.isMade(0));
    EXPECT_EQ(list[1], middle);

    // The vector of controllers may be shorter than that of the records; the places it does not
    // reach count as not made.
    const ItemICList none = ItemICList::withItemsAndMade({fetched.item(0)}, {});
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none.isMade(0));
    EXPECT_EQ(none[0]->title(), "Card A");
}

TEST_F(ItemICListTest, APickedListSharesRecordsAndControllers) {
    const ItemICList list = categoryIC()->itemICInCategory();
    ASSERT_EQ(list.size(), 3u);
    // The places are taken in the order given: place 0 of the picked list is place 2 of the first,
    // and place 1 is place 0.
    const ItemICList picked = list.pick({2, 0});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked.item(0), list.item(2));
    EXPECT_EQ(picked.item(1), list.item(0));
    EXPECT_FALSE(picked.isMade(0));
    EXPECT_FALSE(picked.madeAt(0));

    const auto third = picked[0];  // made through the picked list: the list's own
    EXPECT_EQ(third->title(), "Card C");
    EXPECT_TRUE(list.isMade(2));
    EXPECT_EQ(list[2], third);
    const auto first = list[0];  // and the other way
    EXPECT_EQ(picked[1], first);

    // A list picked from a picked list names the entries of the first list.
    const ItemICList again = picked.pick({1});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], first);
    EXPECT_TRUE(list.pick({}).empty());
    EXPECT_TRUE(ItemICList().pick({}).empty());
}

TEST_F(ItemICListTest, AListOfControllersKeepsThem) {
    // Taking all controllers makes them, so the new list starts with each place filled and has
    // nothing to make later.
    const auto made = categoryIC()->itemICInCategory().controllers();
    const ItemICList list(made);
    ASSERT_EQ(list.size(), made.size());
    for (size_t place = 0; place < list.size(); ++place) {
        EXPECT_TRUE(list.isMade(place));
        EXPECT_EQ(list[place], made[place]);
        EXPECT_EQ(list.item(place), made[place]->item());
    }
    EXPECT_TRUE(ItemICList().empty());
    EXPECT_EQ(ItemICList().begin(), ItemICList().end());
}

// Controllers made all at once take the store each would take made alone,
// over lists whose records change store (a deleted record has none).
TEST_F(ItemICListTest, ControllersMadeAllAtOnceTakeTheirRecordsStores) {
    const ItemICList fetched = categoryIC()->itemICInCategory();
    ASSERT_EQ(fetched.size(), 3u);
    std::vector<std::shared_ptr<ITEM>> records;
    for (size_t place = 0; place < fetched.size(); ++place) records.push_back(fetched.item(place));
    // Made after the category was listed, so records holds only the three cards and the deleted
    // one is placed by hand.
    const auto gone = newItem(kEmailTemplate);
    ASSERT_TRUE(gone && gone->setTitle(std::string("Gone")));
    ASSERT_TRUE(gone->commitChangesWithChangeNotification(false));
    const auto goneRecord = gone->item();
    ASSERT_TRUE(gone->deleteItem());
    // The record leaves its store with this commit. The check after it matters, because the cases
    // below need a record without a store.
    ASSERT_TRUE(gone->commitChangesWithChangeNotification(false));
    ASSERT_FALSE(goneRecord->hasManagedObjectContext());
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<ITEM>> records;
    };
    // The deleted record stands between, before and after live ones, so the store changes in both
    // directions. A store carried over from the previous record would give the deleted one a
    // store, or leave a live one without.
    const Case cases[] = {
        {"one store", records},
        {"a deleted record between", {records[0], goneRecord, records[1]}},
        {"a deleted record first", {goneRecord, records[2], records[0]}},
        {"a deleted record last", {records[1], goneRecord}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto all = ItemICList::withItems(c.records).controllers();
        ASSERT_EQ(all.size(), c.records.size());
        for (size_t place = 0; place < all.size(); ++place) {
            // A controller made alone for the same record gives the expected store, so the test
            // does not state which store that is.
            const auto alone = ItemInterationController::ItemInterationControllerWithItem(c.records[place]);
            ASSERT_TRUE(all[place] && alone) << place;
            EXPECT_EQ(all[place]->item(), c.records[place]) << place;
            EXPECT_EQ(all[place]->context(), alone->context()) << place;
        }
    }
}

}  // namespace
}  // namespace kestrin::test
