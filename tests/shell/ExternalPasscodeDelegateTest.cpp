/*
 * Presents the install screens' passcode request from a bare host controller and checks the two
 * ways it can end, with a passcode or with a cancel. SetUp puts another device's key record into
 * the default store and builds a request whose two callbacks both write one string, `outcome`.
 * Each test presents that request, drives the screen by taps and then reads `outcome`. The factory
 * has to be set before anything is presented, and TearDown clears it because it outlives the
 * fixture object.
 */
#include "shell/ExternalPasscodeDelegate.h"

#include <optional>

#include "crypto/MasterKeyManagement.h"
#include "platform/uikit/UINavigationController.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextObject+Keys.h"
#include "store/Vault.h"
#include "sync/cloudkit/ContextKeysImport.h"
#include "tests/support/KeyRecordFile.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"

namespace kestrin::test {
namespace {

// The install screens' request for another device's passcode, answered by
// the join screen as the app registers it, on a new device (no passcode of
// its own yet) whose synchronisation store is the default one.
class ExternalPasscodeDelegateTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        // The importer is given a function instead of a key, so the master key is fetched when the
        // function is called and not here, where the new device has no passcode yet.
        SynchronizedContextAuthenticationViewController::registerStoryboard(std::make_shared<ContextKeysImport>(
            [] { return Vault::app()->masterKeys()->masterKey(); }));
        ExternalPasscodeScreen::setFactory(&ExternalPasscodeDelegate::makeScreen);
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        // The file has to exist before the next call brings missing record files into the store,
        // because the request's key is then looked up by this same device ID. "1357" is the
        // passcode the first test types.
        writeRecordFile(*store, "DEV-ANNA", "1357", "Anna's iPad");
        Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
        request.keyToAuthenticate = ContextKeyInteractionController::contextKeyForDeviceID("DEV-ANNA", *store);
        request.isFirstTimeAuthentication = true;
        // Joins the three arguments into one string to compare. std::to_string turns the bool into
        // 1 or 0, so an import with the PIN 1357 reads "1:1357:" followed by the passcode type.
        request.didAuthenticate = [this](bool imported, const std::string& password, const std::string& type) {
            outcome = std::to_string(imported) + ":" + password + ":" + type;
        };
        request.didCancel = [this] { outcome = "cancelled"; };
        host = std::make_shared<platform::UIViewController>();
        window = showInWindow(host);
        settle();
    }
    void TearDown() override {
        ExternalPasscodeScreen::setFactory(nullptr);
        // The screens are released before the base class tears down the environment they were
        // shown in.
        shown.reset();
        host.reset();
        LoginScreenTest::TearDown();
    }
    // Gives null when nothing has been presented or when another screen is on top, so callers
    // assert on the result before using it.
    std::shared_ptr<SynchronizedContextAuthenticationViewController> joinScreen() const {
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(shown);
        return navigation ? std::dynamic_pointer_cast<SynchronizedContextAuthenticationViewController>(
                                navigation->topViewController())
                          : nullptr;
    }

    ExternalPasscodeScreen::Request request;
    // Empty until a callback runs. An empty optional equals no string, so the comparisons in the
    // tests also fail when no callback came.
    std::optional<std::string> outcome;
    std::shared_ptr<platform::UIViewController> host;
    std::shared_ptr<platform::UIViewController> shown;
};

TEST_F(ExternalPasscodeDelegateTest, TheRequestSetsUpTheJoinScreenWhichAnswersItsCallbacks) {
    shown = ExternalPasscodeScreen::present(*host, request);
    settle(1);
    auto join = joinScreen();
    ASSERT_TRUE(join);
    EXPECT_EQ(host->presentedViewController(), shown);
    EXPECT_EQ(join->keyToAuthenticate(), request.keyToAuthenticate);
    EXPECT_EQ(join->contextToAuthenticate(), ContextManagement::sharedInstance()->defaultSynchronizationContext());
    EXPECT_TRUE(join->isFirstTimeAuthentication());
    EXPECT_TRUE(join->isDarkMode());
    EXPECT_TRUE(join->chooseLoginTypeViewController());

    run("tap PIN");
    settle(0.3);
    typeCode("1357");
    // The passcode opens the record; the installer imports it once the passcode is this device's.
    EXPECT_EQ(outcome, "1:1357:FourDigitController");
}

TEST_F(ExternalPasscodeDelegateTest, CancelIsHandedToTheRequestAndTheScreenStaysForItsPresenter) {
    shown = ExternalPasscodeScreen::present(*host, request);
    settle(1);
    run("tap Cancel");
    EXPECT_EQ(outcome, "cancelled");
    EXPECT_EQ(host->presentedViewController(), shown);
    ExternalPasscodeScreen::dismiss(shown, nullptr);
    settle(1);
    EXPECT_FALSE(host->presentedViewController());
}

}  // namespace
}  // namespace kestrin::test
