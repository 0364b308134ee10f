/*
 * Drives the screen that asks for another device's passcode, and checks what it does to this
 * device's vault, to its presenter and to the log. SetUp writes three key records, imports them
 * into a store and picks the DEV-ANNA one to be unlocked. A test then calls openVault if this
 * device is to have a master key, calls show, and goes through the chooser to type a code. Results
 * are read from the recording delegate, from the vault's data keys and from the key file on disk.
 * The order matters: changes to the records have to come before show, and the key file can only be
 * looked at once the vault is open.
 */
#include "ui/sync/SynchronizedContextAuthenticationViewController.h"

#include <filesystem>
#include <mutex>

#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "store/ContextKey.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextObject+Keys.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "sync/cloudkit/ContextKeysImport.h"
#include "tests/support/KeyRecordFile.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/ChooseLoginTypeViewController.h"
#include "ui/auth/LoginController.h"

namespace kestrin::test {
namespace {

// What the join screen told its presenter, in order ("joined:1:1357:FourDigitController", "cancelled").
class RecordingJoinDelegate : public SynchronizedContextAuthenticationViewControllerDelegate {
public:
    void SynchronizedContextAuthentication(SynchronizedContextAuthenticationViewController&, bool success,
                                           const std::string& password, const std::string& type) override {
        // std::to_string turns the bool into 1 or 0, so an accepted PIN 1357 gives
        // "joined:1:1357:FourDigitController". Comparing whole vectors of these strings also
        // catches a second or a missing callback.
        events.push_back("joined:" + std::to_string(success) + ":" + password + ":" + type);
    }
    void SynchronizedContextAuthenticationUserDidCancelExternalAuthentication(
        SynchronizedContextAuthenticationViewController&) override {
        events.push_back("cancelled");
    }
    std::vector<std::string> events;
};

// Every line logged while a test runs.
class RecordingLogger : public platform::DDLogger {
public:
    void logMessage(const platform::DDLogMessage& message) override {
        // The same mutex guards the append here and the copy made by all(), so a line logged from
        // another thread is never read half written.
        std::lock_guard lock(mutex);
        text += message.message + "\n";
    }
    std::string all() {
        // Returns a copy made under the lock, so a search for a PIN runs on a snapshot that later
        // log lines cannot change.
        std::lock_guard lock(mutex);
        return text;
    }
    std::mutex mutex;
    std::string text;
};

// The two PINs have the same length and differ in value, so Ben's code passes as input to Anna's
// PIN screen and fails only on its content.
constexpr const char* kAnnasPin = "1357";
constexpr const char* kBensPin = "8642";

// A store holding the key records of two other devices: Anna's iPad
// (DEV-ANNA, PIN 1357) and Ben's phone (DEV-BEN, PIN 8642), and one more of
// Anna's (DEV-ANNA-OLD) under her PIN. The join screen asks for Anna's
// passcode in a key window, driven through the terminal presenter.
class SynchronizedContextAuthenticationTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        // Added before the records are written and imported, so a passcode logged during the
        // set-up would be found by the log checks too.
        platform::DDLog::addLogger(logger);
        // The master key is fetched by a callback at the time it is needed. SetUp runs before
        // openVault, so a key read here and captured would be the one from before the vault was
        // opened.
        SynchronizedContextAuthenticationViewController::registerStoryboard(std::make_shared<ContextKeysImport>(
            [] { return Vault::app()->masterKeys()->masterKey(); }));
        store = ContextManagement::sharedInstance()->availableDefaultContext();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which copes with screens that were never made.
        ASSERT_TRUE(store);
        // Two of the three records share Anna's PIN. One typed code can therefore open DEV-ANNA
        // and DEV-ANNA-OLD and has to leave DEV-BEN closed.
        writeRecordFile(*store, "DEV-ANNA", kAnnasPin, "Anna's iPad");
        writeRecordFile(*store, "DEV-BEN", kBensPin, "Ben's iPhone");
        writeRecordFile(*store, "DEV-ANNA-OLD", kAnnasPin, "Anna's old iPhone");
        // Turns the record files into keys of the store. It has to run after the three writes and
        // before the lookup below, which finds DEV-ANNA only among imported keys.
        Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
        annasKey = ContextKeyInteractionController::contextKeyForDeviceID("DEV-ANNA", *store);
        ASSERT_TRUE(annasKey);
    }
    void TearDown() override {
        // The logger was registered for the whole process, so it is taken out again here;
        // otherwise it would go on collecting the lines of later tests.
        platform::DDLog::removeLogger(logger);
        // The test's own references to the screens are dropped before the base fixture is torn
        // down beneath them.
        navigation.reset();
        join.reset();
        LoginScreenTest::TearDown();
    }

    // This device's own vault, open.
    void openVault() {
        // The passcode has to be set up before it can be used to authenticate. Tests that leave
        // this helper out play a device without a vault.
        setUpMainPasscode(false);
        ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(kPasscode));
    }
    // Sets the store, the key, the flags and the delegate before the window shows the screen, so
    // its first appearance already has them. Calling it again builds a new controller and replaces
    // join, as the tablet test does.
    void show(bool firstTime, bool dark = true) {
        navigation = SynchronizedContextAuthenticationViewController::instantiateFromStoryboard();
        ASSERT_TRUE(navigation);
        join = std::dynamic_pointer_cast<SynchronizedContextAuthenticationViewController>(navigation->topViewController());
        ASSERT_TRUE(join);
        join->setContextToAuthenticate(store);
        join->setKeyToAuthenticate(annasKey);
        join->setIsFirstTimeAuthentication(firstTime);
        join->setIsDarkMode(dark);
        join->setDelegate(joinDelegate);
        window = showInWindow(navigation);
        settle();
    }
    // From the device panel or the chooser to the PIN screen.
    void choosePin() {
        // A first-time screen already stands on the chooser, while the other kind starts on the
        // device panel and needs the Authenticate tap first. Looking for the chooser lets one
        // helper serve both.
        if (!join->chooseLoginTypeViewController()) {
            run("tap Authenticate");
            settle(0.3);
        }
        run("tap PIN");
        settle(0.3);
    }
    // Asks the vault in memory; the file on disk has to be checked separately.
    bool hasKey(const std::string& device) { return Vault::app()->dataKeys()->hasDataKeyForDevice(device); }
    std::shared_ptr<platform::UIBarButtonItem> leftButton() { return join->navigationItem()->leftBarButtonItem(); }

    // GoogleTest builds a new fixture object for each test, so the log text and the recorded
    // events start empty every time.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<RecordingJoinDelegate> joinDelegate = std::make_shared<RecordingJoinDelegate>();
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<ContextKey> annasKey;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<SynchronizedContextAuthenticationViewController> join;
};

TEST_F(SynchronizedContextAuthenticationTest, AnnasPinImportsEveryRecordItOpensAndRewritesTheKeyFile) {
    openVault();
    show(false);
    choosePin();
    ASSERT_TRUE(join->loginController());
    // The login screen must check the code against the other device's key, not against this
    // device's own passcode.
    EXPECT_EQ(join->loginController()->mode(), LoginController::DeviceKey);
    typeCode(kAnnasPin);

    EXPECT_EQ(joinDelegate->events, (std::vector<std::string>{"joined:1:1357:FourDigitController"}));
    EXPECT_TRUE(hasKey("DEV-ANNA"));
    EXPECT_TRUE(hasKey("DEV-ANNA-OLD"));
    EXPECT_FALSE(hasKey("DEV-BEN"));
    // Compares the content of the key, not just its presence, so a record stored under the wrong
    // device or decrypted badly fails here.
    EXPECT_EQ(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-ANNA")->toString(),
              "data-key-of-DEV-ANNA-0123456789abcdef");
    // The key file under this vault's master key holds them too.
    auto vaultKey = Vault::app()->masterKeys()->masterKey();
    ASSERT_TRUE(vaultKey);
    // Reads the file back from disk with the vault's master key, which shows that the import was
    // saved and not only held in memory.
    auto saved = DataKeyFactory::getDataKeysFromFileAtPath(EncFileManagement::fileAppKeys(),
                                                                             vaultKey->span());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->count("DEV-ANNA"));
    EXPECT_TRUE(saved->count("DEV-ANNA-OLD"));
    EXPECT_FALSE(saved->count("DEV-BEN"));
    // Nothing left to cancel or go back with.
    EXPECT_FALSE(leftButton());
    EXPECT_TRUE(join->navigationItem()->leftBarButtonItems().empty());
    // The passcode of the other device is never logged.
    EXPECT_EQ(logger->all().find(kAnnasPin), std::string::npos) << logger->all();
}

TEST_F(SynchronizedContextAuthenticationTest, AWrongPasscodeStaysOnTheLoginScreenAndImportsNothing) {
    openVault();
    // The vault has to be open by now: last_write_time throws when the file does not exist.
    const auto before = std::filesystem::last_write_time(EncFileManagement::fileAppKeys());
    show(true);
    choosePin();
    // Ben's PIN opens a record of the store, but not the one of Anna's iPad asked for.
    for (const char* wrong : {kBensPin, "0000"}) {
        SCOPED_TRACE(wrong);
        typeWrongCode(wrong);
        EXPECT_TRUE(joinDelegate->events.empty());
        EXPECT_TRUE(join->loginController());
        EXPECT_NE(screenText().find("Password type"), std::string::npos) << screenText();
    }
    // Ben's PIN would open Ben's record, yet DEV-BEN must stay out as well: no record is imported
    // until the code has opened the key that was asked for.
    EXPECT_FALSE(hasKey("DEV-ANNA"));
    EXPECT_FALSE(hasKey("DEV-BEN"));
    EXPECT_FALSE(hasKey("DEV-ANNA-OLD"));
    // An unchanged time shows that the file was not even rewritten with the same content.
    EXPECT_EQ(std::filesystem::last_write_time(EncFileManagement::fileAppKeys()), before);
    EXPECT_EQ(logger->all().find(kBensPin), std::string::npos) << logger->all();
    // The right one still goes through afterwards.
    typeCode(kAnnasPin);
    // The vector holds this one event only, so the two wrong codes before it left no trace with
    // the presenter.
    EXPECT_EQ(joinDelegate->events, (std::vector<std::string>{"joined:1:1357:FourDigitController"}));
}

// Takes the same code and expects the same event as the import test, but without openVault.
// Success therefore tells the presenter that the code fits, not that any key was stored.
TEST_F(SynchronizedContextAuthenticationTest, ANewDeviceWithoutAVaultIsToldThePasscodeOpensAndKeepsNothing) {
    // The installer's first launch: no passcode of this device yet. The keys
    // are imported by the installer once the passcode is this device's own.
    show(true);
    choosePin();
    typeCode(kAnnasPin);
    EXPECT_EQ(joinDelegate->events, (std::vector<std::string>{"joined:1:1357:FourDigitController"}));
    EXPECT_FALSE(hasKey("DEV-ANNA"));
    EXPECT_FALSE(std::filesystem::exists(EncFileManagement::fileAppKeys()));
}

TEST_F(SynchronizedContextAuthenticationTest, AnIterationCountOutOfBoundsIsNeverDerived) {
    // A remote record asking for billions of rounds: the count is dropped and
    // the PIN's own count used, so the check and the import end at once.
    const auto records = Keys::contextKeys(*store);
    ASSERT_TRUE(records);
    // 4000000000 is above the largest signed 32-bit value, 2147483647, hence the LL suffix. The
    // count goes into all the records, because both the check of Anna's key and the import of the
    // others would use it. A real derivation with it would show as a test that does not end.
    for (const auto& record : *records) record->setiter_cnt(4000000000LL);
    openVault();
    show(true);
    choosePin();
    typeCode(kAnnasPin);
    EXPECT_EQ(joinDelegate->events, (std::vector<std::string>{"joined:1:1357:FourDigitController"}));
    EXPECT_TRUE(hasKey("DEV-ANNA"));
    EXPECT_TRUE(hasKey("DEV-ANNA-OLD"));
}

TEST_F(SynchronizedContextAuthenticationTest, TheDevicePanelNamesTheDeviceThenTheButtonShowsTheChooser) {
    // Set before show, since the label is read right after it. The curly apostrophe, the
    // guillemets and the plain double quote must all reach the sentence unchanged.
    annasKey->setdevice_description(std::string("Anna’s iPad «Pro» 12.9\""));
    show(false);
    EXPECT_EQ(join->explanationLabel()->text(),
              "Please enter the Kestrin passcode that you set up on Anna’s iPad «Pro» 12.9\".");
    EXPECT_DOUBLE_EQ(join->showDeviceView()->alpha(), 1);
    // The chooser does not exist until the button is tapped; it is not merely transparent.
    EXPECT_FALSE(join->chooseLoginTypeViewController());
    EXPECT_EQ(leftButton(), join->cancelButton());
    picture("device-panel.png", "ui-sync");

    run("tap Authenticate");
    settle(0.3);
    ASSERT_TRUE(join->chooseLoginTypeViewController());
    // The chooser carries the same mode that the login screen is later expected to have, so the
    // choice of type does not lose which passcode is meant.
    EXPECT_EQ(join->chooseLoginTypeViewController()->loginMode(), LoginController::DeviceKey);
    EXPECT_DOUBLE_EQ(join->showDeviceView()->alpha(), 0);
    EXPECT_DOUBLE_EQ(join->chooseLoginTypeViewController()->view()->alpha(), 1);
}

TEST_F(SynchronizedContextAuthenticationTest, AFirstAuthenticationOpensOnTheChooserAndBackLeavesOneLoginScreen) {
    show(true);
    ASSERT_TRUE(join->chooseLoginTypeViewController());
    EXPECT_DOUBLE_EQ(join->showDeviceView()->alpha(), 0);
    EXPECT_DOUBLE_EQ(join->chooseLoginTypeViewController()->view()->alpha(), 1);
    EXPECT_EQ(leftButton(), join->cancelButton());
    picture("chooser.png", "ui-sync");

    run("tap Pattern");
    settle(0.3);
    EXPECT_EQ(join->passwordType(), PasswordTypes::kPatternLock);
    ASSERT_TRUE(leftButton());
    // On a login screen the left button leads back to the chooser, so it must be another object
    // than the cancel button.
    EXPECT_NE(leftButton(), join->cancelButton());
    run("tap Password type");
    settle(0.3);
    // Going back must drop the login screen altogether, not just hide it, and put the cancel
    // button back in its place.
    EXPECT_FALSE(join->loginController());
    EXPECT_EQ(leftButton(), join->cancelButton());

    run("tap PIN");
    settle(0.3);
    ASSERT_TRUE(join->loginController());
    EXPECT_EQ(join->passwordType(), PasswordTypes::kFourDigit);
    auto container = join->loginContainingView();
    // A pattern screen left behind by the first choice would make this three.
    EXPECT_EQ(container->subviews().size(), 2u);  // the faded device panel and the PIN screen
    // The last subview is the one drawn on top, so the PIN screen must cover the faded panel.
    EXPECT_EQ(container->subviews().back(), join->loginController()->view());
    picture("login.png", "ui-sync");

    // Cancel belongs to the chooser only, so the test has to step back from the PIN screen before
    // tapping it.
    run("tap Password type");
    settle(0.3);
    run("tap Cancel");
    EXPECT_EQ(joinDelegate->events, (std::vector<std::string>{"cancelled"}));
    // The screen never dismisses itself.
    EXPECT_EQ(navigation->topViewController(), join);
}

TEST_F(SynchronizedContextAuthenticationTest, TheContainerSitsBelowTheBarOnAPhoneAndAtEightOnATablet) {
    show(false);
    // Copied as a number because the second show replaces join and its container.
    const double phoneTop = join->loginContainingView()->frame().origin.y;
    EXPECT_DOUBLE_EQ(phoneTop, join->neededHeightContraintValueForLoginContainerView());
    // The container is centred in what is left of the height after 64 is taken off. With a view
    // 568 high and a container 300 high, for example, its top would be (568 - 64 - 300) * 0.5 =
    // 102.
    EXPECT_DOUBLE_EQ(phoneTop, (join->view()->bounds().size.height - 64 -
                                join->loginContainingView()->frame().size.height) * 0.5);
    // Has to come before the second show, so that the new screen is laid out as on a tablet from
    // the start.
    useTablet();
    show(false);
    EXPECT_DOUBLE_EQ(join->loginContainingView()->frame().origin.y, 8.0);
}

TEST_F(SynchronizedContextAuthenticationTest, TheLightSchemeShowsTheDevicePanelOverTheDoorColours) {
    show(false, false);
    picture("device-panel-light.png", "ui-sync");
    EXPECT_EQ(join->explanationLabel()->textColor(), platform::UIColor::whiteColor());
}

}  // namespace
}  // namespace kestrin::test
