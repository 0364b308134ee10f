/*
 * Checks that a section model built straight from a lazy item list shows what a model built from
 * finished controllers shows. The fixture stores ten logins full of ties and keeps their records;
 * each test wraps those records in a fresh ItemICList, hands it to modelSectionContentFromList and
 * compares what comes out. Two helpers carry the checks: shown() reduces a model to section names
 * and record pointers, and madeCount() tells how many controllers the list has built so far. Since
 * the list and the model share those controllers, the count taken on the list reveals work the
 * model caused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/DataKeyFactory.h"
#include "items/ItemICList.h"
#include "platform/foundation/Clock.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "tests/ui/browse/BrowseItemsFixture.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/DisplayModeFactory.h"

namespace kestrin::test {
namespace {

using Records = std::vector<std::shared_ptr<ITEM>>;

// A model built from a list whose controllers are made on demand against the
// same model built from made controllers.
class DetailViewSectionModelListTest : public BrowseItemsTest {
protected:
    // Logins whose sort values tie in every way: equal orders, the same
    // second, titles equal but for their case or equal outright, an empty
    // title, logins with and without a login or a password.
    void SetUp() override {
        BrowseItemsTest::SetUp();
        // With the clock pinned to one instant while the logins are made, their modification dates
        // tie, so a sort by lastModifDate has to fall through to its tie-breakers.
        platform::Clock::useVirtual(1.0e9);
        struct Entry {
            Login login;
            double order;
            double favoriteOrder;
        };
        // The two numbers are the order and the favorite order. Order 3, for instance, is shared
        // by delta and both Same logins, and since the Same pair also has one title, a sort by
        // order is left with only the identifier to separate them.
        const Entry entries[] = {
            {{"delta", "d@example.org", "abc"}, 3, 1},
            {{"Alpha", std::nullopt, "Tr0ub4dor&3xyz!"}, 1, 2},
            {{"charlie", "c@example.org"}, 2, 2},
            {{"bravo", std::nullopt, "abc"}, 1, 1},
            {{"Bravo", "b@example.org"}, 2, 3},
            {{"Same", "same@example.org", "abc"}, 3, 3},
            {{"Same"}, 3, 3},
            {{""}, 1, 4},
            {{"9 lives", "d@example.org", "Tr0ub4dor&3xyz!"}, 4, 0},
            {{"élan"}, 4, 0},
        };
        for (const auto& entry : entries) {
            auto item = addLogin(entry.login);
            // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
            // runs on a partial set of records.
            ASSERT_TRUE(item);
            // addLogin is given no order, so both sort values are written onto the stored record
            // afterwards.
            item->item()->setORDER(entry.order);
            item->item()->setFAV_ORDER(entry.favoriteOrder);
            records.push_back(item->item());
        }
        platform::Clock::useReal();
    }

    // What a model shows: each section's name and its items' records, in order.
    using Shown = std::vector<std::pair<std::string, Records>>;
    // Pointers to records are kept rather than controllers, because the two models being compared
    // hold different controller objects over the same records. Two equal results therefore mean
    // the same sections in the same order, with the very same records in the same rows.
    static Shown shown(const DetailViewSectionModel& model) {
        Shown result;
        for (const auto& section : model.sectionList()) {
            Records items;
            for (size_t row = 0; row < section->itemICs().size(); ++row) items.push_back(section->itemICs().item(row));
            result.emplace_back(section->sectionName(), std::move(items));
        }
        return result;
    }
    // Relies on isMade() answering without building the controller; otherwise counting would
    // itself raise the count that the tests expect to stay at 0 or 1.
    static size_t madeCount(const ItemICList& list) {
        size_t made = 0;
        for (size_t place = 0; place < list.size(); ++place) made += list.isMade(place) ? 1 : 0;
        return made;
    }

    Records records;
};

TEST_F(DetailViewSectionModelListTest, ALazyListGivesTheSameSectionsAndOrderAsMadeControllers) {
    std::vector<std::optional<DisplayModeSort>> sorts = {
        std::nullopt,
        DisplayModeSort{"order", true, false},
        DisplayModeSort{"order", false, false},
        DisplayModeSort{"favoriteOrder", true, false},
        DisplayModeSort{"title", true, true},
        DisplayModeSort{"title", false, true},
        DisplayModeSort{"title", true, false},
        DisplayModeSort{"lastModifDate", false, false},
        DisplayModeSort{"mainLogin", true, true},
        DisplayModeSort{"mainPasswordSecurityLevel", false, false},
    };
    // The sorts that the offered list modes use are added too, plain and favorite, so a mode that
    // joins that list is covered without a change here.
    for (const auto& mode : DisplayModeFactory::listOfavailableDisplayModeForList(true)) {
        sorts.push_back(mode->sortingDescriptor());
        sorts.push_back(mode->sortingFavoriteDescriptor());
    }
    const std::optional<std::string> keys[] = {std::nullopt,
                                               std::string("title"),
                                               std::string("mainLogin"),
                                               std::string("mainPasswordSecurityLevelDescription"),
                                               std::string("lastGroupedModificationDate"),
                                               std::string("groupedItemSize")};
    // Partly made stands for a list some of whose rows were already asked for, so made and unmade
    // places are mixed when the model sorts.
    enum class Given { AsMade, Reversed, PartlyMade };
    for (const auto& sort : sorts) {
        for (const auto& key : keys) {
            for (Given given : {Given::AsMade, Given::Reversed, Given::PartlyMade}) {
                SCOPED_TRACE((sort ? sort->key + (sort->ascending ? " up" : " down") +
                                         (sort->caseInsensitive ? " folded" : "")
                                   : std::string("no sort")) +
                             ", by " + key.value_or("nothing") + ", given " +
                             (given == Given::AsMade ? "as made" : given == Given::Reversed ? "reversed" : "partly made"));
                Records order = records;
                // The reversal happens before either model is built, so both start from the same
                // order and differ only in how their controllers come about.
                if (given == Given::Reversed) std::reverse(order.begin(), order.end());
                auto made = DetailViewSectionModel::modelSectionContentFrom(
                    ItemICList::withItems(order).controllers(), key, sort);
                auto lazyList = ItemICList::withItems(order);
                if (given == Given::PartlyMade) {
                    // Indexing the list builds the controller at that place. With ten records the
                    // step of three makes places 0, 3, 6 and 9 and leaves six unmade.
                    for (size_t place = 0; place < lazyList.size(); place += 3) ASSERT_TRUE(lazyList[place]);
                }
                auto lazy = DetailViewSectionModel::modelSectionContentFromList(lazyList, key, sort);
                EXPECT_EQ(shown(*lazy), shown(*made));
                // Equal output alone would also pass if both ways lost the same item, so the total
                // is held against the number of stored records.
                EXPECT_EQ(lazy->itemCount(), records.size());
            }
        }
    }
}

// With the keys dropped the sealed titles read empty, whichever way they are read.
TEST_F(DetailViewSectionModelListTest, WithoutTheKeysBothWaysReadTheTitlesEmpty) {
    // Stops the test unless the record reports device encryption, since titles that are not sealed
    // would still be readable without the keys.
    ASSERT_TRUE(records.front()->ENCRYPT_DEVICE());
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    for (const auto& sort : {DisplayModeSort{"title", true, true}, DisplayModeSort{"order", false, false}}) {
        SCOPED_TRACE(sort.key);
        auto made = DetailViewSectionModel::modelSectionContentFrom(ItemICList::withItems(records).controllers(),
                                                                    std::string("title"), sort);
        auto lazy = DetailViewSectionModel::modelSectionContentFromList(ItemICList::withItems(records),
                                                                        std::string("title"), sort);
        EXPECT_EQ(shown(*lazy), shown(*made));
        // An empty title is filed under "#", so ten unreadable titles collapse into a single
        // section.
        ASSERT_EQ(lazy->sectionCount(), 1u);
        EXPECT_EQ(lazy->sectionAtIndex(0)->sectionName(), "#");
    }
}

TEST_F(DetailViewSectionModelListTest, BuildingFromAListMakesNoControllerUntilARowIsAskedFor) {
    // Forty more logins share seven titles, since i % 7 wraps from 6 back to 0. That brings the
    // records to fifty and gives the title sort long runs of ties.
    for (int i = 0; i < 40; ++i) {
        auto item = addLogin({"login " + std::to_string(i % 7)});
        ASSERT_TRUE(item);
        records.push_back(item->item());
    }
    struct Case {
        DisplayModeFactory::Mode mode;
        bool favorites;
    };
    const Case cases[] = {
        {DisplayModeFactory::userOrderList(true), false},
        {DisplayModeFactory::userOrderList(false), true},
        {DisplayModeFactory::alphabeticalList(true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->uniqueID() + (c.favorites ? ", favorites" : ""));
        // A fresh list per case starts with no controllers, so the counts below are not carried
        // over from the mode before.
        auto list = ItemICList::withItems(records);
        auto model = DetailViewSectionModel::modelSectionContentFromList(
            list, c.mode->groupingKey(),
            c.favorites ? c.mode->sortingFavoriteDescriptor() : c.mode->sortingDescriptor());
        EXPECT_EQ(model->itemCount(), records.size());
        // Sorting and grouping have already happened by now, so a count of zero shows that both
        // worked from the records alone.
        EXPECT_EQ(madeCount(list), 0u);

        // Finding an item by its controller or identifier reads records only.
        const auto& wanted = records[records.size() / 2];
        // This controller is built apart from the list over the same record, so it does not count
        // as made. Place 25 of the fifty holds a "login 1" (i is 15, and 15 % 7 is 1), a title
        // other records share, so the title alone could not find it.
        auto wantedIC = ItemInterationController::ItemInterationControllerWithItem(wanted);
        const auto byID = model->indexPathForItemId(*wantedIC->itemID());
        ASSERT_TRUE(byID);
        EXPECT_EQ(model->indexPathForItemIC(wantedIC), byID);
        EXPECT_FALSE(model->indexPathForItemId("no-such-item"));
        EXPECT_EQ(madeCount(list), 0u);

        // A row asked for makes its own controller, shared with the list.
        auto row = model->itemICatIndexPath(*byID);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->item(), wanted);
        EXPECT_EQ(madeCount(list), 1u);
        // The list's own controller and the separate one lead to the same path, so the lookup does
        // not depend on which controller object is passed, and neither lookup builds anything
        // more.
        EXPECT_EQ(model->indexPathForItemIC(row), byID);
        EXPECT_EQ(model->indexPathForItemId(*row->itemID()), byID);
        EXPECT_EQ(madeCount(list), 1u);
    }
}

TEST_F(DetailViewSectionModelListTest, ChangingASectionKeepsItsItems) {
    auto list = ItemICList::withItems(records);
    auto model = DetailViewSectionModel::modelSectionContentFromList(list, std::nullopt,
                                                                     DisplayModeSort{"order", true, false});
    const auto before = shown(*model);
    // With no grouping key there is one section, which is why flat index 0 and path {0, 0} mean
    // the same row below.
    ASSERT_EQ(before.size(), 1u);
    auto first = model->itemICatIndex(0);
    ASSERT_TRUE(first);
    // The local pointer keeps the controller alive once the model lets go of it, so the same one
    // can be inserted again.
    model->removeItemIC(first);
    EXPECT_EQ(model->itemCount(), records.size() - 1);
    EXPECT_FALSE(model->indexPathForItemIC(first));
    model->insertItemICAtIndexPath(first, {0, 0});
    EXPECT_EQ(shown(*model), before);
}

}  // namespace
}  // namespace kestrin::test
