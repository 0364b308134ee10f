/*
 * Runs a table of store, item and search calls twice each, on the main queue and on a worker, and
 * checks that only the worker call is reported. The table is built once; the test supplies the
 * category and item that the entries act on. The test itself is compiled only when NDEBUG is not
 * defined.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/SearchModel.h"
#include "items/SectionCategoryInteractionController.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/MainQueueViolationRecorder.h"

namespace kestrin::test {
namespace {

// The stores, the item model and its controllers belong to the main queue:
// each entry point below is reported when called from a worker, and passes
// on the main queue.
class ItemsMainQueueTest : public ItemsTest {};

struct EntryPoint {
    const char* function;
    std::function<void(const std::shared_ptr<CategoryInteractionController>&,
                       const std::shared_ptr<ItemInterationController>&)>
        call;
};

// Its one caller is left out when NDEBUG is defined, hence maybe_unused.
[[maybe_unused]] const std::vector<EntryPoint>& entryPoints() {
    static const std::vector<EntryPoint> table = {
        {"ContextManagement::availableDefaultContext",
         [](auto&, auto&) { (void)ContextManagement::sharedInstance()->availableDefaultContext(); }},
        {"ContextManagement::getAllCategories",
         [](auto&, auto&) { (void)ContextManagement::sharedInstance()->getAllCategories(); }},
        {"CategoryInteractionController::smartViewDescription",
         [](auto& category, auto&) { (void)category->smartViewDescription(); }},
        {"ItemInterationController::title", [](auto&, auto& item) { (void)item->title(); }},
        {"SearchModel::lastSearches", [](auto&, auto&) { (void)SearchModel::searchModel()->lastSearches(); }},
    };
    return table;
}

#ifndef NDEBUG

TEST_F(ItemsMainQueueTest, EntryPointsAreReportedFromAWorkerAndPassOnTheMainQueue) {
    const auto category = categoryIC();
    ASSERT_NE(category, nullptr);
    const auto item = newItem();
    ASSERT_NE(item, nullptr);

    // Created after the category and item, so that only the table's calls are recorded.
    MainQueueViolationRecorder recorder;
    for (const auto& entry : entryPoints()) {
        SCOPED_TRACE(entry.function);
        entry.call(category, item);
        EXPECT_TRUE(recorder.functions().empty());

        MainQueueViolationRecorder::runOnWorker([&] { entry.call(category, item); });
        // The added "(" ends the name, so a report from a longer name with the same beginning does
        // not match.
        EXPECT_TRUE(recorder.reported(std::string(entry.function) + "(")) << ::testing::PrintToString(recorder.functions());
        // Without this the next entry's main queue check would see this entry's report.
        recorder.clear();
    }
}

#endif

}  // namespace
}  // namespace kestrin::test
