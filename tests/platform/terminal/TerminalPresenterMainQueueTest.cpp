/*
 * Checks which presenter, application and drawing calls are reported when made off the main queue.
 * A table pairs each function's name with a call to it, and one test makes every call first on the
 * main queue, then on a worker, reading a recorder after each. A second test covers the exception,
 * drawing a view that is in no window. Both tests are compiled only when NDEBUG is not defined.
 */
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/ViewRenderer.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/MainQueueViolationRecorder.h"

namespace kestrin::test {
namespace {

// The presenter, the application and the drawing of shown views belong to
// the main queue: each entry point below is reported when called from a
// worker, and passes on the main queue.
class TerminalPresenterMainQueueTest : public UIKitTestCase {};

// Holds references only, so the presenter and the controller have to outlive it.
struct Scene {
    platform::TerminalPresenter& presenter;
    platform::UIViewController& shown;
};

// The name must match the reported function's spelling, since the test looks it up in the
// recorder.
struct EntryPoint {
    const char* function;
    std::function<void(Scene&)> call;
};

// With NDEBUG defined the test that reads the table is compiled out, and the attribute keeps the
// unused function from raising a warning.
[[maybe_unused]] const std::vector<EntryPoint>& entryPoints() {
    static const std::vector<EntryPoint> table = {
        {"TerminalPresenter::currentScreen", [](Scene& s) { (void)s.presenter.currentScreen(); }},
        {"TerminalPresenter::printScreen", [](Scene& s) { s.presenter.printScreen(); }},
        {"UIApplication::canOpenURL",
         [](Scene&) { (void)platform::UIApplication::sharedApplication()->canOpenURL("https://example.org"); }},
        {"ViewRenderer::imageOfView",
         [](Scene& s) { (void)platform::ViewRenderer::imageOfView(*s.shown.view(), 1, true); }},
    };
    return table;
}

#ifndef NDEBUG

TEST_F(TerminalPresenterMainQueueTest, EntryPointsAreReportedFromAWorkerAndPassOnTheMainQueue) {
    std::ostringstream out, err;
    platform::TerminalPresenter presenter(out, err);
    auto shown = std::make_shared<platform::UIViewController>();
    // The view has to be in a window, because drawing one that no window holds is not reported.
    auto window = showInWindow(shown);
    Scene scene{presenter, *shown};

    MainQueueViolationRecorder recorder;
    for (const auto& entry : entryPoints()) {
        SCOPED_TRACE(entry.function);
        // The main queue call comes first, while the recorder is still empty, so anything recorded
        // here belongs to this entry.
        entry.call(scene);
        EXPECT_TRUE(recorder.functions().empty());

        // The lambda captures locals by reference and the recorder is read right after, so this
        // relies on the worker's call being finished on return.
        MainQueueViolationRecorder::runOnWorker([&] { entry.call(scene); });
        // The added parenthesis ends the name, as in "UIApplication::canOpenURL(", so a longer
        // name with the same beginning does not match.
        EXPECT_TRUE(recorder.reported(std::string(entry.function) + "("))
            << ::testing::PrintToString(recorder.functions());
        // Without this, the next entry's check for an empty recorder would see this entry's
        // report.
        recorder.clear();
    }
}

TEST_F(TerminalPresenterMainQueueTest, AViewNoWindowHoldsIsDrawnOnAWorkerUnreported) {
    MainQueueViolationRecorder recorder;
    MainQueueViolationRecorder::runOnWorker([] {
        auto offScreen = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {20, 20}});
        offScreen->addSubview(std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {5, 5}}));
        // The non-null image proves that the drawing took place, so an empty recorder cannot come
        // from a skipped draw.
        EXPECT_NE(platform::ViewRenderer::imageOfView(*offScreen, 1, true), nullptr);
    });
    EXPECT_TRUE(recorder.functions().empty()) << ::testing::PrintToString(recorder.functions());
}

#endif

}  // namespace
}  // namespace kestrin::test
