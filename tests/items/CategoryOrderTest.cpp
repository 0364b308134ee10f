/*
 * Checks how categories get and keep their order values: the midpoint given by a move, the repair
 * of zero or tied values when a section lists its categories, and the commit after a move within
 * the section. These tests run on the decoy store, whose section lists just the categories a test
 * adds. The last test uses the local store and measures items: the smallest order in a list and
 * the highest in a category.
 */
#include <filesystem>

#include "items/CategoryErrors.h"
#include "platform/foundation/PropertyList.h"
#include "store/NSURL+file_structure.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;
using Section = SectionCategoryInteractionController;

class CategoryOrderTest : public CategoryViewsTest {
protected:
    // Decoy categories with the given orders; the decoy state makes the decoy
    // store the only user-available one, so the fake section lists exactly these.
    std::vector<std::shared_ptr<CIC>> decoyCategories(const std::vector<double>& orders) {
        registry->setFakeSafeState(true);
        // The decoy store comes with a category of its own, which would otherwise be listed among
        // the test's. front() needs it to be there.
        decoy->moc()->deleteObject(decoy->catICs().front());
        std::vector<std::shared_ptr<CIC>> out;
        // Identifiers follow the position in the input and not the order value, so the tests can
        // tell where each category ended up.
        for (size_t i = 0; i < orders.size(); ++i)
            out.push_back(CIC::CategoryInteractionControllerWithCat(
                addCategory(*decoy, "C" + std::to_string(i), orders[i])));
        save(*decoy);
        return out;
    }
    static std::vector<double> orders(const Section::CategoryICs& list) {
        std::vector<double> out;
        for (const auto& category : list) out.push_back(category->catOrder());
        return out;
    }
    static std::vector<std::string> names(const Section::CategoryICs& list) {
        std::vector<std::string> out;
        for (const auto& category : list) out.push_back(*category->catID());
        return out;
    }
    std::shared_ptr<Section> fakeSection() {
        return Section::SectionCategoryInteractionControllerWithSectionKey(Section::kFakeSectionKey);
    }
};

TEST_F(CategoryOrderTest, ReorderTakesTheMidpointOfItsNeighbours) {
    auto categories = decoyCategories({2.0, 3.0, 7.0});
    auto moved = categories[2];
    // The category holding 7 goes between 2 and 3 and gets (2 + 3) / 2 = 2.5.
    moved->reorderWithPreviousItemICNextItem(categories[0], categories[1]);
    EXPECT_DOUBLE_EQ(moved->catOrder(), 2.5);
    // The new order is only pending at this point: it asks for a commit, but not for a refresh of
    // the content.
    EXPECT_TRUE(moved->shouldCommitDataChange());
    EXPECT_FALSE(moved->needContentRefresh());

    // Without neighbours: between 0 and the highest order + 1.
    EXPECT_DOUBLE_EQ(CIC::maxCategoryOrder(), 3.0);
    // The highest order is 3 because the 7 has already become 2.5, although that was not
    // committed. A missing next neighbour therefore counts as 4, a missing previous one as 0.
    categories[0]->reorderWithPreviousItemICNextItem(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(categories[0]->catOrder(), 2.0);  // (0 + (3 + 1)) / 2
    categories[1]->reorderWithPreviousItemICNextItem(categories[0], nullptr);
    EXPECT_DOUBLE_EQ(categories[1]->catOrder(), 3.0);  // (2 + (3 + 1)) / 2
}

TEST_F(CategoryOrderTest, SectionRepairsZeroAndTiedOrders) {
    struct Case {
        std::vector<double> stored;
        std::vector<std::string> listed;
        std::vector<double> repaired;
    };
    // The repaired values are midpoints. In 2, 2, 2 the last keeps 2, the first becomes (0 + 2) /
    // 2 = 1 and the middle (1 + 2) / 2 = 1.5. In 0, 0 the second becomes (0 + 1) / 2 = 0.5 and the
    // first half of that. The row 4, 1, 2 has neither zero nor tie, so it is only sorted.
    const std::vector<Case> cases = {
        {{0, 0, 3, 3, 5}, {"C0", "C1", "C2", "C3", "C4"}, {0.75, 1.5, 2.25, 3, 5}},
        {{0, 0}, {"C0", "C1"}, {0.25, 0.5}},
        {{4, 1, 2}, {"C1", "C2", "C0"}, {1, 2, 4}},
        {{2, 2, 2}, {"C0", "C1", "C2"}, {1, 1.5, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.stored));
        // Each case needs a fresh store, as decoyCategories deletes the first category and uses
        // the same identifiers again. The calls stay paired: the framework's SetUp ran before the
        // loop and its TearDown follows it.
        TearDown();
        SetUp();
        decoyCategories(c.stored);
        auto listed = fakeSection()->categorieICs();
        ASSERT_TRUE(listed);
        EXPECT_EQ(names(*listed), c.listed);
        EXPECT_EQ(orders(*listed), c.repaired);
    }
}

TEST_F(CategoryOrderTest, MovingWithinTheSectionCommitsTheNewOrder) {
    decoyCategories({1, 2, 3, 4});
    auto section = fakeSection();
    // The target index counts after the removal: without C0 the list is C1, C2, C3, and index 2
    // lies between orders 3 and 4, which gives 3.5.
    ASSERT_TRUE(section->moveCategoryICFromIndexToIndex(0, 2));  // after C2, before C3
    EXPECT_EQ(names(*section->categorieICs()), (std::vector<std::string>{"C1", "C2", "C0", "C3"}));
    EXPECT_DOUBLE_EQ(section->categorieICs()->at(2)->catOrder(), 3.5);
    ASSERT_TRUE(section->moveCategoryICFromIndexToIndex(3, 0));  // C3 first
    EXPECT_EQ(names(*section->categorieICs()), (std::vector<std::string>{"C3", "C1", "C2", "C0"}));
    // Nothing stands before C3 now, so the lower bound is 0 and C1 holds 2: (0 + 2) / 2 = 1.
    EXPECT_DOUBLE_EQ(section->categorieICs()->at(0)->catOrder(), 1.0);
    EXPECT_FALSE(section->moveCategoryICFromIndexToIndex(9, 0));

    // Committed: the database was saved and the category file holds the new order.
    EXPECT_FALSE(decoy->moc()->hasChanges());
    auto info = file_structure::URLForCategoryInfo("C0", *decoy);
    ASSERT_TRUE(info);
    auto written = platform::PropertyList::readFile(*info);
    ASSERT_TRUE(written);
    // The fallback of -1 is no order used here, so a missing entry cannot pass for the value. C0
    // still has 3.5 from the first move, since the second one changed only C3.
    EXPECT_DOUBLE_EQ((*written)["ORDER"].realOr(-1), 3.5);
}

TEST_F(CategoryOrderTest, SmallestOrderAndMaxOrder) {
    auto items = [&](const std::vector<double>& values) {
        std::vector<std::shared_ptr<ITEM>> out;
        for (size_t i = 0; i < values.size(); ++i) {
            // The items name a category that this test does not add, so they play no part in the
            // maximum of M below.
            out.push_back(addItem(*local(), "S" + std::to_string(i), "NONE"));
            out.back()->setORDER(values[i]);
        }
        return out;
    };
    // On a tie the last one wins: 3, 1, 1 gives index 2, not 1. An empty list gives -1.
    EXPECT_EQ(CIC::indexForSmallestOrderItem(items({3, 1, 1})), 2);
    EXPECT_EQ(CIC::indexForSmallestOrderItem(std::vector<std::shared_ptr<ITEM>>{}), -1);
    // Item controllers are measured by their records; one without record counts 0.
    auto controllers = [&](const std::vector<double>& values) {
        std::vector<std::shared_ptr<ItemInterationController>> out;
        for (const auto& item : items(values)) out.push_back(ItemInterationController::initWithItem(item));
        return out;
    };
    EXPECT_EQ(CIC::indexForSmallestOrderItem(controllers({3, 1, 1, 2})), 2);
    auto withEmpty = controllers({3, 1});
    // The list becomes 3, null, 1. The null counts as 0 and so is the smallest, at index 1.
    withEmpty.insert(withEmpty.begin() + 1, std::shared_ptr<ItemInterationController>());
    EXPECT_EQ(CIC::indexForSmallestOrderItem(withEmpty), 1);
    EXPECT_EQ(CIC::indexForSmallestOrderItem(std::vector<std::shared_ptr<ItemInterationController>>{}), -1);

    addCategory(*local(), "M", 5);
    auto a = addItem(*local(), "M1", "M");
    a->setORDER(2.7);
    auto b = addItem(*local(), "M2", "M");
    b->setORDER(1.2);
    save(*local());
    // The highest order is 2.7, and the answer is a whole number with the fraction cut off, not
    // rounded up to 3.
    EXPECT_EQ(categoryIC("M")->maxOrder(), 2);
}

}  // namespace
}  // namespace kestrin::test
