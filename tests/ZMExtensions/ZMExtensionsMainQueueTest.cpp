/*
 * Calls each function in a table twice, first on the main queue and then on a worker, and expects
 * a report only from the worker call. Another main-queue function is covered by adding its name
 * and a call to the table.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZMExtensions/UIViewController+LayoutMetrics.h"
#include "ZMExtensions/UIWindow+Extensions.h"
#include "ZMExtensions/ZMRowObject.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/ZMExtensions/ZMUITestCase.h"
#include "tests/support/MainQueueViolationRecorder.h"

namespace zm::test {
namespace {

using kestrin::test::MainQueueViolationRecorder;

// The library's screens and helpers belong to the main queue: each entry
// point below is reported when called from a worker, and passes on the main
// queue.
class ZMExtensionsMainQueueTest : public ZMUITestCase {};

struct EntryPoint {
    // Must be spelled as the recorder reports it, since the test looks it up by this text.
    const char* function;
    std::function<void(platform::UIViewController&)> call;
};

// The test that reads the table is left out when NDEBUG is defined, and the attribute prevents an
// unused-function warning there.
[[maybe_unused]] const std::vector<EntryPoint>& entryPoints() {
    static const std::vector<EntryPoint> table = {
        {"zm::topViewController", [](platform::UIViewController&) { (void)zm::topViewController(); }},
        {"zm::navBarHeight", [](platform::UIViewController& shown) { (void)zm::navBarHeight(shown); }},
        {"ZMRowObject::initWithTitle", [](platform::UIViewController&) { (void)ZMRowObject::initWithTitle("Row"); }},
    };
    return table;
}

#ifndef NDEBUG

TEST_F(ZMExtensionsMainQueueTest, EntryPointsAreReportedFromAWorkerAndPassOnTheMainQueue) {
    auto shown = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(std::make_shared<platform::UINavigationController>(shown));

    MainQueueViolationRecorder recorder;
    for (const auto& entry : entryPoints()) {
        SCOPED_TRACE(entry.function);
        entry.call(*shown);
        EXPECT_TRUE(recorder.functions().empty());

        MainQueueViolationRecorder::runOnWorker([&] { entry.call(*shown); });
        // The added parenthesis ends the name, so a longer name with the same start does not
        // match.
        EXPECT_TRUE(recorder.reported(std::string(entry.function) + "("))
            << ::testing::PrintToString(recorder.functions());
        // Without this the next entry's main-queue check would see this entry's report.
        recorder.clear();
    }
}

#endif

}  // namespace
}  // namespace zm::test
