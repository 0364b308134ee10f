// The iCloud questions asked before the cloud container is used: whether an
// account reaches it (answered only once the container look-up has), and the
// first-use prompt with its two answers.
#include "sync/icloud-dropbox/IcloudSettingManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the three tests: the first goes through the shared manager and the device profile,
// while the other two build their own manager from callables the test controls.
class IcloudSettingManagerTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        // Drops a shared manager left over from earlier use, so that the test starts with a fresh
        // one.
        IcloudSettingManager::resetSharedInstance();
    }
    // Undoes SetUp in reverse. The manager, the container agent and the device profile are reset
    // while the main queue still exists, and the base fixture goes last.
    void TearDown() override {
        IcloudSettingManager::resetSharedInstance();
        platform::UbiquityContainer::stopSharedAgent();
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    // Copies the current profile and changes only the two account fields, so whatever else the
    // device is set to survives the call.
    static void signIn(bool signedIn) {
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = signedIn;
        profile.iCloudAccountName = signedIn ? "ada@icloud.test" : "";
        platform::DeviceProfile::setCurrent(profile);
    }
    // Reads the raw object rather than a bool, because an absent key (an empty Value) must stay
    // distinct from a stored false.
    static platform::Value needDefaultCategory() {
        return platform::NSUserDefaults::standardUserDefaults()->objectForKey(IcloudSettingManager::kNeedDefaultCategoryKey);
    }

    // What the availability callback delivered. An empty message means that no text was passed,
    // which the tests expect together with a yes.
    struct Answer {
        bool available = false;
        std::optional<std::string> message;
    };
};

TEST_F(IcloudSettingManagerTest, TheSharedCheckAnswersWhetherTheDevicesAccountReachesTheContainer) {
    struct Case {
        const char* name;
        bool signedIn;
        Answer expected;
    };
    const Case cases[] = {
        {"signed in", true, {true, std::nullopt}},
        {"signed out", false, {false, std::string(IcloudSettingManager::kNoAccountMessage)}},
    };
    // Both cases use the same shared manager without a reset between them. Having answered yes for
    // the signed-in account, it must still say no once the profile is signed out, so a remembered
    // first answer would fail here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.signedIn);
        std::optional<Answer> answer;
        IcloudSettingManager::sharedInstance()->isIcloudAccountAvailable(
            [&](bool available, const std::optional<std::string>& message) { answer = Answer{available, message}; });
        // The callback may run after the call has returned, so the test waits for it. ASSERT stops
        // the test on a timeout, before the empty optional is dereferenced.
        ASSERT_TRUE(settleUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->available, c.expected.available);
        EXPECT_EQ(answer->message, c.expected.message);
    }
    EXPECT_EQ(IcloudSettingManager::sharedInstance(), IcloudSettingManager::sharedInstance());
}

TEST_F(IcloudSettingManagerTest, TheAnswerWaitsForTheContainerLookUp) {
    struct Case {
        const char* name;
        std::optional<fs::path> container;
        Answer expected;
    };
    const Case cases[] = {
        {"the container resolves", fs::path("/container"), {true, std::nullopt}},
        {"no container", std::nullopt, {false, std::string(IcloudSettingManager::kNoAccountMessage)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the completion handed to the look-up instead of calling it, which lets the test
        // decide when the container becomes known. The second constructor argument stays empty
        // because no prompt is shown in this test.
        std::function<void(std::optional<fs::path>)> pending;
        IcloudSettingManager manager([&](auto done) { pending = std::move(done); }, {});
        // Answers are collected in a vector so that a second call of the callback would show up as
        // a size of 2.
        std::vector<Answer> answers;
        manager.isIcloudAccountAvailable(
            [&](bool available, const std::optional<std::string>& message) { answers.push_back({available, message}); });
        // Calling an empty std::function throws, so the test stops here if the manager did not
        // start a look-up.
        ASSERT_TRUE(pending);
        EXPECT_TRUE(answers.empty()) << "answered before the container was looked up";
        // Nothing is awaited afterwards: the answer has to arrive before this call returns.
        pending(c.container);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].available, c.expected.available);
        EXPECT_EQ(answers[0].message, c.expected.message);
    }
}

TEST_F(IcloudSettingManagerTest, TheFirstUsePromptRecordsWhetherTheDataIsAlreadyInICloud) {
    struct Case {
        const char* name;
        bool prompt;
        const char* tapped;  // nothing: no prompt is shown
        platform::Value recorded;  // "NeediCloudDefaultCategory" afterwards
    };
    // An empty Value means the key must be absent afterwards. In the first case that proves
    // removal, since the loop stores true before the prompt is asked for.
    const Case cases[] = {
        {"no prompt", false, nullptr, platform::Value()},
        {"already in iCloud", true, IcloudSettingManager::kFirstUseYes, platform::Value()},
        {"not yet", true, IcloudSettingManager::kFirstUseNotYet, platform::Value(true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value left by an earlier answer, which no prompt removes.
        platform::NSUserDefaults::standardUserDefaults()->setBool(true, IcloudSettingManager::kNeedDefaultCategoryKey);
        std::vector<ICloudContextUtils::Alert> shown;
        // The look-up does nothing, as this path does not depend on it. The presenter only stores
        // the alert, so its buttons stay unpressed until the test runs a handler.
        IcloudSettingManager manager([](auto) {}, [&](ICloudContextUtils::Alert alert) { shown.push_back(alert); });
        int completions = 0;
        manager.promptUserForFirstIcloudUse(c.prompt, [&] { ++completions; });
        // Without a prompt there is no answer to wait for, so the completion must already have run
        // once when the call returns.
        if (!c.tapped) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(completions, 1);
            EXPECT_EQ(needDefaultCategory(), c.recorded);
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(completions, 0) << "the completion waits for the answer";
        const auto& alert = shown[0];
        EXPECT_EQ(alert.title, "Notice");
        EXPECT_EQ(alert.message, IcloudSettingManager::kFirstUseMessage);
        ASSERT_EQ(alert.actions.size(), 2u);
        EXPECT_EQ(alert.actions[0].title, "Yes");
        EXPECT_EQ(alert.actions[1].title, "No, not yet");
        (void)platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(
            IcloudSettingManager::kNeedDefaultCategoryKey);
        // The key was cleared just above, so what is read after the tap comes from the handler
        // alone: "Yes" leaves the key absent, "No, not yet" stores true.
        for (const auto& action : alert.actions)
            if (action.title == c.tapped) action.handler();
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(needDefaultCategory(), c.recorded);
    }
}

}  // namespace
}  // namespace kestrin::test
