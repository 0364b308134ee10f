/*
 * Checks when copied text on the pasteboard gives way to the notice: after a stored period in the
 * background, at termination, or not at all. A table of scenarios replays copies, application
 * events and passing time against the platform's pasteboard, while separate tests put a recording
 * access, or none, under the manager. The shared manager, the general pasteboard and the count of
 * cleared posts start afresh for each test and scenario. An access has to be set before
 * sharedInstance() makes the manager; settings are stored after that, before the background event.
 */
#include "settings/PasteBaordManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPasteboard.h"
#include "settings/PasteBoardAccess.h"
#include "settings/PasteBoardManagerItemIOS.h"
#include "settings/SettingsKeys.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/GeneralPasteBoardAccess.h"

namespace kestrin {
namespace {

constexpr const char* kNotice =
    "Pasteboard content has been secured by Kestrin. You can change behavior by going into "
    "Settings->Security Options->Clipboard";

class PasteBaordManagerTest : public test::UIKitTestCase {
protected:
    // Runs once per test and again for each scenario of the table, so it resets the state it
    // depends on, the post count included. The old shared manager goes before the new access is
    // set, and the new one is made only then, over that access.
    void SetUp() override {
        UIKitTestCase::SetUp();
        platform::UIPasteboard::resetGeneralPasteboard();
        PasteBaordManager::resetSharedInstance();
        PasteBaordManager::setPasteBoardAccess(std::make_shared<GeneralPasteBoardAccess>());
        clearedPosts_ = 0;
        // The lambda refers to this fixture, so cleared_ is held as a member that TearDown can let
        // go before the fixture is destroyed.
        cleared_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            PasteBaordManager::kPasteBoardClearedNotification, nullptr,
            [this](const platform::NSNotification&) { ++clearedPosts_; });
        // Made at launch, before the first activation.
        manager_ = PasteBaordManager::sharedInstance();
        app()->enterForeground();
    }
    void TearDown() override {
        cleared_.reset();
        manager_.reset();
        PasteBaordManager::resetSharedInstance();
        PasteBaordManager::setPasteBoardAccess(nullptr);
        platform::UIPasteboard::resetGeneralPasteboard();
        UIKitTestCase::TearDown();
    }

    static std::shared_ptr<platform::UIApplication> app() { return platform::UIApplication::sharedApplication(); }
    static std::string pasteboardText() {
        return platform::UIPasteboard::generalPasteboard()->string().value_or("<none>");
    }
    // An empty optional leaves its key unwritten, so the setting's absent value applies: with both
    // empty, clearing is on after 30 s.
    static void store(std::optional<bool> activated, std::optional<long long> period) {
        const auto defaults = platform::NSUserDefaults::standardUserDefaults();
        if (activated) defaults->setBool(*activated, kIsClearPasswordOptionActivatedKey);
        if (period) defaults->setInteger(*period, kClearingPeriodInSecondKey);
    }

    std::shared_ptr<PasteBaordManager> manager_;
    std::shared_ptr<platform::NotificationObserver> cleared_;
    int clearedPosts_ = 0;
};

// One step of a scenario, as a person and the system would live it.
struct Step {
    enum Kind { Copy, OtherAppCopies, Background, Foreground, Terminate, Advance, Expect } kind;
    double seconds = 0;
    std::string text;  // Copy / OtherAppCopies: what is copied; Expect: the pasteboard's text
    int posts = 0;     // Expect: "pasteBoardCleared" posts so far
};

Step copy(std::string text) { return {Step::Copy, 0, std::move(text), 0}; }
Step otherAppCopies(std::string text) { return {Step::OtherAppCopies, 0, std::move(text), 0}; }
Step background() { return {Step::Background, 0, {}, 0}; }
Step foreground() { return {Step::Foreground, 0, {}, 0}; }
Step terminate() { return {Step::Terminate, 0, {}, 0}; }
Step advance(double seconds) { return {Step::Advance, seconds, {}, 0}; }
// The posts are a running total since the scenario began, so a second expect(kNotice, 1) after
// more time proves that no further post came.
Step expect(std::string text, int posts) { return {Step::Expect, 0, std::move(text), posts}; }

struct Scenario {
    const char* name;
    std::optional<bool> activated;
    std::optional<long long> period;
    std::vector<Step> steps;
};

TEST_F(PasteBaordManagerTest, ScenariosOnTheVirtualClock) {
    // Advances add up from the step before them. In the first scenario 29 s leave the text alone,
    // one more reaches the 30 s of an empty store, and another 600 s bring no second post. In the
    // foreground scenario 10 + 60 s exceed 30 s without clearing, because the return at 10 s
    // dropped the timer; the wait starts again at the second background entry and ends after 29 +
    // 1 s.
    const std::vector<Scenario> scenarios = {
        {"nothing stored: the notice 30 s after entering the background, posted once",
         std::nullopt, std::nullopt,
         {copy("s3cret"), background(), advance(29), expect("s3cret", 0), advance(1), expect(kNotice, 1),
          advance(600), expect(kNotice, 1)}},
        {"Immediately clears on the next pass of the run loop",
         true, 0,
         {copy("s3cret"), background(), expect("s3cret", 0), advance(0), expect(kNotice, 1)}},
        {"Never clears nothing, not even at termination",
         false, 0,
         {copy("s3cret"), background(), advance(3600), expect("s3cret", 0), foreground(), terminate(),
          expect("s3cret", 0)}},
        {"a copy made by another app while in the background is left alone",
         std::nullopt, std::nullopt,
         {copy("s3cret"), background(), advance(10), otherAppCopies("theirs"), advance(60), expect("theirs", 0)}},
        {"a return to the foreground drops the pending clearing; the next background entry clears the old copy",
         std::nullopt, std::nullopt,
         {copy("s3cret"), background(), advance(10), foreground(), advance(60), expect("s3cret", 0), background(),
          advance(29), expect("s3cret", 0), advance(1), expect(kNotice, 1)}},
        {"termination clears at once",
         std::nullopt, std::nullopt,
         {copy("s3cret"), terminate(), expect(kNotice, 1)}},
        {"a stored 45 s still clears at 45 s",
         true, 45,
         {copy("s3cret"), background(), advance(44), expect("s3cret", 0), advance(1), expect(kNotice, 1)}},
        {"two copies of the app in one stay: the last one is cleared",
         true, 120,
         {copy("first"), copy("second"), background(), advance(120), expect(kNotice, 1)}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The framework has already run SetUp for the test, so each scenario first undoes the
        // state before it, then starts afresh. That keeps the calls paired: the last SetUp is
        // matched by the framework's own TearDown.
        TearDown();
        SetUp();
        store(scenario.activated, scenario.period);
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (step.kind) {
                case Step::Copy: manager_->setContentIntoPasteBoard(step.text); break;
                // Goes past the manager, so the pasteboard changes without the manager having made
                // the copy.
                case Step::OtherAppCopies: platform::UIPasteboard::generalPasteboard()->setString(step.text); break;
                case Step::Background: app()->enterBackground(); break;
                case Step::Foreground: app()->enterForeground(); break;
                case Step::Terminate: app()->terminate(); break;
                // Zero seconds still count: the Immediately scenario relies on advance(0) to let
                // the run loop make a pass.
                case Step::Advance: settle(step.seconds); break;
                case Step::Expect:
                    EXPECT_EQ(pasteboardText(), step.text);
                    EXPECT_EQ(clearedPosts_, step.posts);
                    break;
            }
        }
    }
}

// A pasteboard and an application of the test's own: what the manager writes,
// and its handlers, which the test runs as the application's events.
class RecordingPasteBoard : public PasteBoardAccess {
public:
    // Each write moves changeCount(), also when the text is the same as before, so a reader of the
    // count can tell that a write happened.
    void setString(const std::string& text) override {
        writes.push_back(text);
        ++count;
    }
    int64_t changeCount() const override { return count; }
    // Keeps the handlers for the test to call and returns no observers, so nothing ties them to
    // the platform's application events.
    std::vector<std::shared_ptr<platform::NotificationObserver>> observeApplicationEvents(
        ApplicationEvents handlers) override {
        events = std::move(handlers);
        return {};
    }

    std::vector<std::string> writes;
    int64_t count = 0;
    ApplicationEvents events;
};

TEST_F(PasteBaordManagerTest, TheManagerReachesOnlyTheAccessItIsMadeOver) {
    const auto recording = std::make_shared<RecordingPasteBoard>();
    PasteBaordManager::resetSharedInstance();
    PasteBaordManager::setPasteBoardAccess(recording);
    manager_ = PasteBaordManager::sharedInstance();
    // The period of 0 makes a clearing due on the next pass, so settle(1) after the platform's
    // background event is long enough to show that it started none.
    store(true, 0);
    // Asserted, not merely expected, because the lines below call these handlers.
    ASSERT_TRUE(recording->events.didEnterBackground && recording->events.didBecomeActive &&
                recording->events.willTerminate);
    EXPECT_TRUE(recording->writes.empty());
    recording->events.didBecomeActive();
    manager_->setContentIntoPasteBoard("s3cret");
    // The platform's own events and pasteboard are not the manager's here.
    app()->enterBackground();
    settle(1);
    EXPECT_EQ(recording->writes, (std::vector<std::string>{"s3cret"}));
    EXPECT_EQ(pasteboardText(), "<none>");
    recording->events.didEnterBackground();
    settle(0);
    // One clearing makes two writes, first an empty string and then the notice, yet posts once.
    EXPECT_EQ(recording->writes, (std::vector<std::string>{"s3cret", "", kNotice}));
    EXPECT_EQ(clearedPosts_, 1);
}

// Copying, application events and a direct clearing all have to pass without effect; a period of 0
// would make a clearing show within settle(1).
TEST_F(PasteBaordManagerTest, WithoutAnAccessNothingIsCopiedNorCleared) {
    PasteBaordManager::resetSharedInstance();
    PasteBaordManager::setPasteBoardAccess(nullptr);
    manager_ = PasteBaordManager::sharedInstance();
    store(true, 0);
    manager_->setContentIntoPasteBoard("s3cret");
    EXPECT_EQ(pasteboardText(), "<none>");
    app()->enterBackground();
    app()->terminate();
    manager_->clearPasteBoardContentIfAny();
    settle(1);
    EXPECT_EQ(pasteboardText(), "<none>");
    EXPECT_EQ(clearedPosts_, 0);
    EXPECT_FALSE(manager_->hasPendingClearing());
}

// Never and Immediately both have the period 0, so the activated flag alone tells them apart.
// Looking for a pending clearing right after the background event, before time passes, tests that
// none was started rather than that none has fired yet.
TEST_F(PasteBaordManagerTest, NeverStartsNoTimer) {
    store(false, 0);
    manager_->setContentIntoPasteBoard("s3cret");
    app()->enterBackground();
    EXPECT_FALSE(manager_->hasPendingClearing());
}

TEST_F(PasteBaordManagerTest, ASecondClearingDoesNothing) {
    manager_->setContentIntoPasteBoard("s3cret");
    app()->enterBackground();
    manager_->clearPasteBoardContentIfAny();
    ASSERT_EQ(pasteboardText(), kNotice);
    // Taken after the first clearing. The background entry had begun a 30 s wait, so settle(60)
    // runs past its end, and an unchanged count rules out a late write, even one with the same
    // text.
    const long count = platform::UIPasteboard::generalPasteboard()->changeCount();
    manager_->clearPasteBoardContentIfAny();
    settle(60);
    EXPECT_EQ(platform::UIPasteboard::generalPasteboard()->changeCount(), count);
    EXPECT_EQ(clearedPosts_, 1);
}

TEST_F(PasteBaordManagerTest, OptionsAndTheCurrentOne) {
    const auto options = manager_->availableValuesForiOS();
    ASSERT_EQ(options.size(), 7u);
    const struct {
        const char* title;
        const char* description;
        const char* summary;
        bool activated;
        double period;
    } expected[] = {
        {"Immediately", "Clear the clipboard when I leave Kestrin", "Immediately", true, 0},
        {"30 Seconds", "", "After 30 Seconds", true, 30},
        {"2 Minutes", "", "After 2 Minutes", true, 120},
        {"5 Minutes", "", "After 5 Minutes", true, 360},
        {"10 Minutes", "", "After 10 Minutes", true, 600},
        {"15 Minutes", "", "After 15 Minutes", true, 960},
        {"Never", "Warning: this is not a secure option", "Never", false, 0},
    };
    // The assertion on seven options keeps the index inside expected, which has seven rows.
    for (size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(options[i]->title, expected[i].title);
        EXPECT_EQ(options[i]->myDescription, expected[i].description);
        EXPECT_EQ(options[i]->sumary, expected[i].summary);
        EXPECT_EQ(options[i]->isActivated, expected[i].activated);
        EXPECT_EQ(options[i]->clearingPeriod, expected[i].period);
    }

    // Nothing stored: 30 s, clearing on.
    ASSERT_TRUE(manager_->currentPasteBoardItemIOS());
    EXPECT_EQ(manager_->currentPasteBoardItemIOS()->title, "30 Seconds");
    // Choosing "Never" stores both settings; a stored 45 s matches no option.
    manager_->setCurrentPasteBoardItemIOS(*options[6]);
    EXPECT_FALSE(manager_->isClearPasswordOptionActivated());
    EXPECT_EQ(manager_->currentPasteBoardItemIOS()->title, "Never");
    store(true, 45);
    EXPECT_EQ(manager_->currentPasteBoardItemIOS(), nullptr);
    // A period is stored in whole seconds.
    manager_->setClearingPeriodInSecond(12.9);
    // 12.9 reads back as 12, not 13: the fraction is cut off, not rounded.
    EXPECT_EQ(manager_->clearingPeriodInSecond(), 12);
}

}  // namespace
}  // namespace kestrin
