/*
 * Pins down how DetailViewSectionModel sorts, groups, addresses, filters and reorders items,
 * mostly through modelSectionContentFrom with hand-chosen keys and sorts. The tests take the four
 * logins of the fixture or make their own, build a model and read it back, often through names()
 * for the section headings and titles() for the flattened rows. Sections follow the order of the
 * sorted rows, except that the one for missing values goes last, so expected headings depend on
 * the sort as well as on the grouping key. The last test goes through the stored display mode and
 * the category instead, where a committed reorder has to show up in a model built afresh.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSBundle.h"
#include "tests/ui/browse/BrowseItemsFixture.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/DisplayModeFactory.h"

namespace kestrin::test {
namespace {

using Items = std::vector<std::shared_ptr<ItemInterationController>>;

class DetailViewSectionModelTest : public BrowseItemsTest {
protected:
    // apple: a login and a strong password; Banana: a weak password; 42 Street:
    // a login only; and an empty title.
    void SetUp() override {
        BrowseItemsTest::SetUp();
        items = addLogins({{"apple", "ann@example.org", "Tr0ub4dor&3xyz!"},
                           {"Banana", std::nullopt, "abc"},
                           {"42 Street", "street@example.org", std::nullopt},
                           {"", std::nullopt, std::nullopt}});
    }

    static std::vector<std::string> names(const DetailViewSectionModel& model) {
        std::vector<std::string> result;
        for (const auto& section : model.sectionList()) result.push_back(section->sectionName());
        return result;
    }
    // Rows are flattened across the sections in section order, and a missing title reads as "",
    // the same as an empty one.
    static std::vector<std::string> titles(const DetailViewSectionModel& model) {
        std::vector<std::string> result;
        for (const auto& item : model.allItemICs()) result.push_back(item->title().value_or(""));
        return result;
    }

    // The tests address these by position: items[0] is apple, items[1] Banana, items[2] 42 Street
    // and items[3] the empty title.
    Items items;
};

TEST_F(DetailViewSectionModelTest, SectionsOfEveryDisplayMode) {
    struct Case {
        DisplayModeFactory::Mode mode;
        std::vector<std::string> sections;
        std::vector<std::string> titles;
    };
    const std::string strong = "Good";
    const std::string weak = "Weak";
    const std::string none = "No Password";
    // An empty titles list leaves the row order unchecked, as for the historical and size modes,
    // whose four items land in one section. Under the alphabetical mode "" and 42 Street share "#"
    // ahead of the letters; under the password mode the level sorts downwards, from Good through
    // Weak to No Password.
    const Case cases[] = {
        // Items made in this order have ascending orders.
        {DisplayModeFactory::userOrderList(true), {""}, {"apple", "Banana", "42 Street", ""}},
        {DisplayModeFactory::alphabeticalList(true), {"#", "A", "B"}, {"", "42 Street", "apple", "Banana"}},
        // The two without a password tie: by title, "" comes first.
        {DisplayModeFactory::passwordStrenghList(true), {strong, weak, none}, {"apple", "Banana", "", "42 Street"}},
        {DisplayModeFactory::historicalList(false), {platform::NSLocalizedString("Modified today")}, {}},
        {DisplayModeFactory::itemSize(true), {items[0]->groupedItemSize()}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->uniqueID());
        auto model = DetailViewSectionModel::modelSectionContentFrom(items, c.mode->groupingKey(),
                                                                     c.mode->sortingDescriptor());
        EXPECT_EQ(names(*model), c.sections);
        EXPECT_EQ(model->itemCount(), 4u);
        if (!c.titles.empty()) {
            EXPECT_EQ(titles(*model), c.titles);
        }
    }
}

// The sort direction applies to the chosen value only: newest first and oldest first must give the
// same rows when the dates tie, with titles and identifiers still ascending.
TEST_F(DetailViewSectionModelTest, EqualValuesFollowTheTitleThenTheIdentifierWhateverTheGivenOrder) {
    // Saved within the same second: the same modification date.
    platform::Clock::useVirtual(1.0e9);
    auto tied = addLogins({{"delta"}, {"Alpha"}, {"charlie"}, {"bravo"}, {"Bravo"}, {"Same"}, {"Same"}});
    platform::Clock::useReal();
    // Which of the two Same items has the lower identifier is not known beforehand, so it is
    // settled by comparison here.
    std::string lowID = *tied[5]->itemID(), highID = *tied[6]->itemID();
    if (highID < lowID) std::swap(lowID, highID);
    struct Case {
        const char* name;
        DisplayModeSort sort;
    };
    // These logins have only a title, so sorting by mainLogin compares missing values throughout
    // and rests wholly on the tie-breakers.
    const Case cases[] = {
        {"newest first", DisplayModeSort{"lastModifDate", false, false}},
        {"oldest first", DisplayModeSort{"lastModifDate", true, false}},
        {"no value at all", DisplayModeSort{"mainLogin", true, false}},
        {"alphabetical", DisplayModeSort{"title", true, true}},
    };
    for (const auto& c : cases) {
        // Giving the list both ways round rules out a result that merely keeps the given order of
        // equal items.
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? ", given reversed" : ", given in order"));
            Items given = tied;
            if (reversed) std::reverse(given.begin(), given.end());
            auto model = DetailViewSectionModel::modelSectionContentFrom(given, std::nullopt, c.sort);
            // Case-folded titles first, then the titles as written, then the identifiers.
            EXPECT_EQ(titles(*model),
                      (std::vector<std::string>{"Alpha", "Bravo", "bravo", "charlie", "delta", "Same", "Same"}));
            const auto all = model->allItemICs();
            // Rows 5 and 6 are both titled Same, so the titles above cannot tell them apart and
            // the identifiers are compared as well.
            EXPECT_EQ(all[5]->itemID(), lowID);
            EXPECT_EQ(all[6]->itemID(), highID);
        }
    }
}

// Lists handed over already in the order of their values (as the store
// hands a category over by its order) are ordered as any other list is:
// equal values by title, a list with one item out of place sorted whole.
TEST_F(DetailViewSectionModelTest, AListGivenInTheOrderOfItsValuesEndsAsAnyOtherOrderDoes) {
    struct Login {
        const char* title;
        double order;
    };
    // The orders pair up as bravo and alpha at 1, Echo and Charlie at 2, Delta and Foxtrot at 3.
    // In the first two pairs the items are made against the alphabet, so a model that left ties as
    // given would be caught.
    const Login logins[] = {{"Echo", 2}, {"bravo", 1}, {"Delta", 3}, {"alpha", 1}, {"Charlie", 2}, {"Foxtrot", 3}};
    Items made;
    for (const auto& login : logins) {
        auto item = addLogin({login.title});
        item->item()->setORDER(login.order);
        made.push_back(item);
    }
    // Sorts a copy by order alone and keeps ties as made: upwards gives bravo, alpha, Echo,
    // Charlie, Delta, Foxtrot. That is in order by value but not by title, so the model still has
    // to turn the first two pairs round.
    auto byOrder = [&](bool ascending) {
        Items sorted = made;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return ascending ? a->order() < b->order() : a->order() > b->order();
        });
        return sorted;
    };
    struct Case {
        const char* name;
        Items given;
        bool ascending;
        std::vector<std::string> titles;
    };
    const std::vector<std::string> upwards = {"alpha", "bravo", "Charlie", "Echo", "Delta", "Foxtrot"};
    // Only the orders run backwards here: the pair at 3 leads, but within each pair the titles
    // still ascend.
    const std::vector<std::string> downwards = {"Delta", "Foxtrot", "Charlie", "Echo", "alpha", "bravo"};
    Items oneOutOfPlace = byOrder(true);
    // Swapping places 1 and 4 exchanges alpha and Delta, which makes the orders read 1, 3, 2, 2,
    // 1, 3. Both ends of the list still hold the right values, so a look at the ends alone would
    // miss the break.
    std::swap(oneOutOfPlace[1], oneOutOfPlace[4]);
    const Case cases[] = {
        {"in the order of the values", byOrder(true), true, upwards},
        {"in the order of the values, sorted downwards", byOrder(false), false, downwards},
        {"against the order of the values", byOrder(false), true, upwards},
        {"one out of place", oneOutOfPlace, true, upwards},
        {"as made", made, false, downwards},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = DetailViewSectionModel::modelSectionContentFrom(c.given, std::nullopt,
                                                                     DisplayModeSort{"order", c.ascending, false});
        EXPECT_EQ(titles(*model), c.titles);
    }
}

TEST_F(DetailViewSectionModelTest, ItemsWithoutValueGoLastUnderNoLogin) {
    // Those without a login sort first by title but their section comes last.
    auto model = DetailViewSectionModel::modelSectionContentFrom(items, std::string("mainLogin"),
                                                                 DisplayModeSort{"title", true, true});
    // By title the rows run "", 42 Street, apple, Banana, so the first item met has no login.
    // Taken by first appearance alone its section would lead; instead it is put last, after the
    // sections of 42 Street and apple.
    const auto sections = names(*model);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections.back(), DetailViewSectionModel::noLoginString());
    // The empty title and Banana are the two items without a login.
    EXPECT_EQ(model->sectionAtIndex(2)->itemICs().size(), 2u);
    EXPECT_EQ(sections[0], "street@example.org");
}

TEST_F(DetailViewSectionModelTest, FirstLetterSections) {
    struct Case {
        std::string title;
        std::string section;
    };
    // The heading is the upper-cased first letter, which can grow past one character, as ß becomes
    // SS. The titles here that do not start with a letter fall under "#": a digit, a digit of
    // another script, an emoji and the empty title.
    const Case cases[] = {{"élan", "É"}, {"zeta", "Z"}, {"٣ arabic digit", "#"}, {"", "#"}, {"9lives", "#"},
                          {"ßeta", "SS"}, {"😀 smile", "#"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto item = addLogin({c.title});
        ASSERT_TRUE(item);
        EXPECT_EQ(DetailViewSectionModel::groupInformationForItemIC(*item, std::string("title")), c.section);
        // Without a grouping key the heading is empty, which is also the name an ungrouped model
        // gives its one section.
        EXPECT_EQ(DetailViewSectionModel::groupInformationForItemIC(*item, std::nullopt), "");
    }
}

TEST_F(DetailViewSectionModelTest, AddressingRemovalAndInsertion) {
    auto model = DetailViewSectionModel::modelSectionContentFrom(items, std::string("title"),
                                                                 DisplayModeSort{"title", true, true});
    // "#": "", 42 Street; "A": apple; "B": Banana.
    const platform::NSIndexPath apple{1, 0};
    EXPECT_EQ(model->itemICatIndexPath(apple)->title(), "apple");
    // The tag is the row's flat index: the two rows of "#" come first, so section 1, row 0 gets
    // tag 2.
    EXPECT_EQ(model->tagForIndexPath(apple), 2u);
    EXPECT_EQ(model->itemICatIndex(3)->title(), "Banana");
    EXPECT_EQ(model->indexPathForItemIC(items[1]), (platform::NSIndexPath{2, 0}));
    EXPECT_EQ(model->indexPathForItemId(*items[0]->itemID()), apple);
    EXPECT_FALSE(model->indexPathForItemId("no-such-item"));
    // A section past the end and a flat index past the four rows both give an empty result, so
    // callers have to test what they get back.
    EXPECT_FALSE(model->itemICatIndexPath({7, 0}));
    EXPECT_FALSE(model->itemICatIndex(9));

    // apple is the only item of section 1, so its removal leaves that section without rows. The
    // insertion further down still addresses section 2 and must find the item there.
    model->removeItemIC(items[0]);
    EXPECT_EQ(model->itemCount(), 3u);
    EXPECT_FALSE(model->indexPathForItemIC(items[0]));
    model->removeItemIC(items[0]);  // not there: nothing changes
    EXPECT_EQ(model->itemCount(), 3u);
    model->insertItemICAtIndexPath(items[0], {2, 0});
    EXPECT_EQ(model->indexPathForItemIC(items[0]), (platform::NSIndexPath{2, 0}));
}

TEST_F(DetailViewSectionModelTest, EmptyListsAndSearches) {
    // No items means no sections at all, not one section without rows.
    auto empty = DetailViewSectionModel::modelSectionContentFrom({}, std::string("title"), std::nullopt);
    EXPECT_EQ(empty->sectionCount(), 0u);
    EXPECT_EQ(empty->itemCount(), 0u);

    // An empty search text and an absent one both mean no filter, so the four items come through.
    EXPECT_EQ(DetailViewSectionModel::filterWithCurrentSearchingCriteria(items, std::string("")).size(), 4u);
    EXPECT_EQ(DetailViewSectionModel::filterWithCurrentSearchingCriteria(items, std::nullopt).size(), 4u);
    EXPECT_TRUE(DetailViewSectionModel::filterWithCurrentSearchingCriteria(items, std::string("zzzz")).empty());
    auto found = DetailViewSectionModel::filterWithCurrentSearchingCriteria(items, std::string("Banana"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->title(), "Banana");

    // Without a sort the given order is kept (a search's relevance order).
    Items reversed(items.rbegin(), items.rend());
    auto model = DetailViewSectionModel::modelSectionContentFrom(reversed, std::nullopt, std::nullopt);
    EXPECT_EQ(titles(*model), (std::vector<std::string>{"", "42 Street", "Banana", "apple"}));
}

TEST_F(DetailViewSectionModelTest, CategoryModelFollowsTheCurrentModeAndReorderCommits) {
    // The mode in force when the model is built decides its sections, so it is set first, and the
    // model is built again after the mode changes.
    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::alphabeticalList(true));
    auto model = DetailViewSectionModel::modelSectionForCatICWithSearch(categoryIC(), "");
    EXPECT_EQ(names(*model), (std::vector<std::string>{"#", "A", "B"}));
    EXPECT_TRUE(model->associatedCatIc());

    DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::userOrderList(true));
    model = DetailViewSectionModel::modelSectionForCatICWithSearch(categoryIC(), "");
    // The drag below addresses the empty title as {0, 3} and apple as {0, 0}, so the test stops
    // unless the rows stand exactly there. The user's order has no grouping key, hence the single
    // section 0.
    ASSERT_EQ(titles(*model), (std::vector<std::string>{"apple", "Banana", "42 Street", ""}));
    // Drag "" to the top: it takes an order before apple, stored.
    ASSERT_TRUE(model->reorderFromIndexPathToInCategoryWithCommit({0, 3}, {0, 0}, *categoryIC(), true));
    // A model built afresh from the category, rather than the one just reordered, shows that the
    // new order reached the stored items.
    model = DetailViewSectionModel::modelSectionForCatICWithSearch(categoryIC(), "");
    EXPECT_EQ(titles(*model), (std::vector<std::string>{"", "apple", "Banana", "42 Street"}));
}

}  // namespace
}  // namespace kestrin::test
