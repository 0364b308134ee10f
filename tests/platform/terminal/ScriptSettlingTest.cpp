#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSOperationQueue.h"
#include "platform/dispatch/NSThread.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/dispatch/UserAnswerWait.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;
using Start = std::function<void(std::function<void()>)>;

// A script's screens over a titled screen whose title the app's background
// work changes: each screen is printed once that work has landed.
class ScriptSettlingTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        screen_ = std::make_shared<UIViewController>();
        screen_->setTitle(std::string("Waiting"));
        showInWindow(std::make_shared<UINavigationController>(screen_));
    }

    // Runs the script's lines; answers its status.
    int runScript(const std::string& text) {
        const auto path = root() / "steps.script";
        std::ofstream(path) << text;
        return presenter.runScript(path.string());
    }
    // Work for a worker: still busy after the main queue has turned and gone
    // empty, then the title set on the main queue. A runner that looked only
    // at the main queue would print the screen before the title lands.
    std::function<void()> slowlyTitle(std::string title) {
        return [weak = std::weak_ptr<UIViewController>(screen_), title = std::move(title)] {
            auto turned = std::make_shared<std::promise<void>>();
            auto mainTurned = turned->get_future();
            DispatchQueue::main()->async([turned] { turned->set_value(); });
            mainTurned.wait_for(std::chrono::seconds(20));
            DispatchQueue::main()->async([weak, title] {
                if (auto screen = weak.lock()) screen->setTitle(title);
            });
        };
    }
    // The work starts when the app enters the background, as a command's work does.
    std::shared_ptr<NotificationObserver> onBackground(std::function<void()> start) {
        return on(UIApplicationDidEnterBackgroundNotification, std::move(start));
    }
    std::shared_ptr<NotificationObserver> on(const char* name, std::function<void()> start) {
        return NSNotificationCenter::defaultCenter().addObserverForName(
            name, nullptr, [start = std::move(start)](const NSNotification&) { start(); });
    }
    void setTitle(std::string title) { screen_->setTitle(std::move(title)); }

    std::ostringstream out;
    std::ostringstream err;
    TerminalPresenter presenter{out, err};

private:
    std::shared_ptr<UIViewController> screen_;
};

TEST_F(ScriptSettlingTest, EachScreenWaitsForTheWorkItsCommandStarted) {
    auto operations = std::make_shared<NSOperationQueue>();
    struct Case {
        const char* queue;
        Start start;
    };
    const Case cases[] = {
        {"global", [](auto work) { DispatchQueue::global()->async(std::move(work)); }},
        {"serial", [](auto work) { DispatchQueue::serial("Loader")->async(std::move(work)); }},
        {"operation", [&](auto work) { operations->addOperationWithBlock(std::move(work)); }},
        // Work that hands its result on through another queue before the main one.
        {"chained", [](auto work) {
             DispatchQueue::global()->async([work] { DispatchQueue::serial("Next")->async(work); });
         }},
    };
    for (const Case& c : cases) {
        out.str("");
        const std::string loaded = std::string("Loaded by ") + c.queue;
        c.start(slowlyTitle(loaded + " first"));
        auto observer = onBackground([&] { c.start(slowlyTitle(loaded)); });
        EXPECT_EQ(runScript("background\n"), 0) << c.queue << "\n" << err.str();
        const std::string printed = out.str();
        const auto command = printed.find("> background\n");
        ASSERT_NE(command, std::string::npos) << printed;
        EXPECT_NE(printed.substr(0, command).find("== " + loaded + " first =="), std::string::npos) << printed;
        EXPECT_NE(printed.find("== " + loaded + " ==", command), std::string::npos) << printed;
        UIApplication::sharedApplication()->enterForeground();
    }
}

TEST_F(ScriptSettlingTest, WorkWaitingForALaterInstantIsNotAwaited) {
    // A worker that waits out a delay on the virtual clock before its result.
    auto observer = onBackground([this] {
        auto set = slowlyTitle("After the delay");
        DispatchQueue::global()->async([set] {
            NSThread::sleepForTimeInterval(5);
            set();
        });
    });
    EXPECT_EQ(runScript("background\nadvance 4\nadvance 1\n"), 0) << err.str();
    const std::string printed = out.str();
    const auto fourth = printed.find("> advance 4\n");
    const auto fifth = printed.find("> advance 1\n");
    ASSERT_NE(fifth, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(0, fifth).find("After the delay"), std::string::npos) << printed;
    EXPECT_NE(printed.substr(fourth, fifth - fourth).find("== Waiting =="), std::string::npos) << printed;
    EXPECT_NE(printed.find("== After the delay ==", fifth), std::string::npos) << printed;
}

TEST_F(ScriptSettlingTest, WorkBusyPastTheBoundStopsTheScriptNamingIt) {
    presenter.setSettleBound(0.2);
    std::promise<void> release;
    auto released = release.get_future().share();
    auto observer = onBackground([released] {
        DispatchQueue::serial("Uploader")->async([released] { released.wait(); });
        PendingWork::begin();
    });
    EXPECT_EQ(runScript("show\nbackground\nshow\n"), 1);
    EXPECT_EQ(err.str(), (root() / "steps.script").string() +
                             ":2: the app did not settle within 0.2 s; still busy: Uploader (1), network transfers (1)\n");
    EXPECT_EQ(out.str().find("> show\n", out.str().find("> background")), std::string::npos) << out.str();
    release.set_value();
    PendingWork::end();
}

TEST_F(ScriptSettlingTest, ATransferWaitingForTheUsersAnswerIsSettledUntilTheAnswer) {
    // A transfer whose worker shows a dialog and waits for its answer, as a
    // server's request for credentials does: the screen with the dialog is
    // printed, the answer comes from the next command, and the screen after
    // it waits for the transfer to land.
    struct Dialog {
        std::shared_ptr<UserAnswerWait> waiting;
        std::promise<void> answer;
    };
    auto dialog = std::make_shared<Dialog>();
    auto startTransfer = onBackground([this, dialog] {
        PendingWork::begin();
        DispatchQueue::global()->async([this, dialog, landed = slowlyTitle("Signed in")] {
            const PendingWork::Carrier carrier;
            auto answered = dialog->answer.get_future();
            dialog->waiting = std::make_shared<UserAnswerWait>();
            DispatchQueue::main()->async([this] { setTitle("Dialog up"); });
            answered.wait_for(std::chrono::seconds(20));
            landed();
            DispatchQueue::main()->async([] { PendingWork::end(); });
        });
    });
    // The answer ends the wait on the main queue before the worker wakes.
    auto answer = on(UIApplicationWillEnterForegroundNotification, [dialog] {
        dialog->waiting->end();
        dialog->answer.set_value();
    });
    presenter.setSettleBound(10);
    EXPECT_EQ(runScript("background\nforeground\n"), 0) << err.str();
    const std::string printed = out.str();
    const auto answered = printed.find("> foreground\n");
    ASSERT_NE(answered, std::string::npos) << printed;
    EXPECT_NE(printed.substr(0, answered).find("== Dialog up =="), std::string::npos) << printed;
    EXPECT_NE(printed.find("== Signed in ==", answered), std::string::npos) << printed;
    EXPECT_EQ(PendingWork::count(), 0);
}

}  // namespace
}  // namespace kestrin::test
