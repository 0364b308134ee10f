/*
 * Drives the tracker pairing screen and the welcome screen from outside: simulated advertisements
 * and terminal commands go in, and the tests read back modes, alphas, colours, notifications,
 * opened URLs and the rendered text. The fixture holds the window and a presenter that writes into
 * string streams. A test typically shows a screen, runs commands, lets time settle and then
 * checks, since fades and presence timeouts need time to pass. The radio, the registered tracker
 * and the user defaults are shared, so tests that loop over cases put them back before the next
 * round.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/DeviceUtil.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/auth/TrackerFixture.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/auth/tracker/TrackerGateway.h"
#include "ui/auth/tracker/WithingsActiviteViewController.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The tracker screens in a key window, driven through the terminal front end
// with advertisements of the simulated radio, as a person near a tracker would.
class TrackerScreenTest : public TrackerTest {
protected:
    // The storyboards are registered here because fromStoryboard looks them up by name.
    void SetUp() override {
        TrackerTest::SetUp();
        WithingsActiviteViewController::registerStoryboard();
        Kestrin3WithingsWelcomeViewController::registerStoryboard();
    }
    // The window goes first, so that the screens it shows are let go before the base fixture takes
    // down what they work with.
    void TearDown() override {
        window.reset();
        TrackerTest::TearDown();
    }
    // Gives null both when the storyboard is missing and when the scene is of another class,
    // because the dynamic cast then fails. The checks here do not stop the test, so callers need
    // an ASSERT of their own before using the result.
    template <class T>
    std::shared_ptr<T> fromStoryboard(const char* storyboard, const char* identifier) {
        auto board = platform::UIStoryboard::storyboardWithName(storyboard);
        EXPECT_TRUE(board);
        return board ? std::dynamic_pointer_cast<T>(board->instantiateViewControllerWithIdentifier(identifier)) : nullptr;
    }
    // Stores the window in the fixture so that it outlives this call, then settles so that the
    // appearance is over before a test reads the mode.
    std::shared_ptr<WithingsActiviteViewController> showPairingScreen() {
        auto screen = fromStoryboard<WithingsActiviteViewController>(WithingsActiviteViewController::kStoryboardName,
                                                                     WithingsActiviteViewController::kSceneIdentifier);
        EXPECT_TRUE(screen);
        window = showInWindow(screen);
        settle();
        return screen;
    }
    // A refused command fails the test but does not end it; the message carries the command and
    // the presenter's own error text.
    void run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
    }
    std::string screenText() { return presenter.currentScreen().text(); }
    void picture(const std::string& name) {
        const fs::path folder = screenshotsFolder() / "auth-tracker";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
    }
    // Returns what this one script printed: the output stream is emptied just before the run. The
    // temporary file stream closes at the end of its statement, so the lines are on disk before
    // the presenter opens the path.
    std::string runScript(const std::string& lines) {
        const fs::path path = root() / "tracker-script.txt";
        std::ofstream(path) << lines;
        out.str("");
        EXPECT_EQ(presenter.runScript(path.string()), 0) << err.str();
        return out.str();
    }

    std::shared_ptr<platform::UIWindow> window;
    std::ostringstream out, err;
    // Has to stay below the two streams: members are built in declaration order and destroyed in
    // reverse, so the streams exist for as long as the presenter does.
    platform::TerminalPresenter presenter{out, err};
};

TEST_F(TrackerScreenTest, LookingFoundPairedAndBackThroughTheTerminal) {
    auto screen = showPairingScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Looking);
    EXPECT_TRUE(screen->isRotating());
    // The scanning picture and the Connect button take turns: 1.0 and 0.0 while looking, with the
    // button at 1.0 once a tracker is found.
    EXPECT_EQ(screen->scanningImageView()->alpha(), 1.0);
    EXPECT_EQ(screen->connectButton()->alpha(), 0.0);
    EXPECT_EQ(screen->watchScreenColor(), platform::UIColor(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
    EXPECT_TRUE(BluetoothCentralManager::sharedInstance()->isCentralManagerStarted()) << "the screen starts the central";
    // The line end in the searched text limits the match to a line that ends in Connect.
    EXPECT_EQ(screenText().find("Connect\n"), std::string::npos);
    picture("pairing-looking.png");

    run("advertise W Activite Steel a1b2c3d4e5f6 -55");
    // Waits out the whole fade, so that the alphas below are end values and not something in
    // between.
    settle(WithingsActiviteViewController::kFadeDuration);
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Found);
    EXPECT_EQ(screen->connectButton()->alpha(), 1.0);
    EXPECT_FALSE(screen->isRotating());
    // The twelve hex digits of the advertisement come back in pairs, a1b2c3 becoming a1:b2:c3. The
    // label gets its text even while its alpha keeps it hidden.
    EXPECT_EQ(screen->macAddressLabel()->text(), "a1:b2:c3:d4:e5:f6");
    EXPECT_EQ(screen->macAddressLabel()->alpha(), 0.0) << "the MAC text is for test builds only";
    picture("pairing-found.png");

    run("tap Connect");
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Paired);
    EXPECT_EQ(screen->watchScreenColor(), screen->mainColor());
    EXPECT_EQ(screen->okImageView()->alpha(), 1.0);
    EXPECT_EQ(WithingsActiviteManager::currentlyRegisteredWithingsActiviteName(), "W Activite Steel");
    picture("pairing-paired.png");

    // Declared before the token, so the counter that the observer holds by reference is destroyed
    // after it.
    int idleResets = 0;
    auto token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "resetIdleTimer", nullptr, [&](const platform::NSNotification&) { ++idleResets; });
    run("tap Disconnect");
    EXPECT_EQ(idleResets, 1);
    EXPECT_FALSE(WithingsActiviteManager::isAWithingsActiviteRegistered());
    // The tracker is still in sight: the screen follows the manager back to Found
    // at its next sighting, or to Looking once it is gone.
    settle(WithingsActiviteManager::kPresenceTimeout);
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Looking);
    EXPECT_TRUE(screen->isRotating());
}

TEST_F(TrackerScreenTest, TheVisibleTrackerVanishesAfterTwentySecondsAndAStaleConnectTapPairsNothing) {
    auto screen = showPairingScreen();
    run("advertise W Activite Pop 001aff -70");
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Found);
    // No second advertisement is sent, so this wait lets the single sighting grow too old and the
    // screen falls back to Looking.
    settle(WithingsActiviteManager::kPresenceTimeout);
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Looking);
    // Calls the handler directly instead of tapping through the terminal, because the mode is
    // already Looking. With no tracker in sight the press must register nothing and leave the mode
    // alone.
    screen->pairButtonPressed();  // the tap that came during the fade-out
    EXPECT_FALSE(WithingsActiviteManager::isAWithingsActiviteRegistered());
    EXPECT_EQ(screen->mode(), WithingsActiviteViewController::Mode::Looking);
}

TEST_F(TrackerScreenTest, LeavingUnpairedStopsTheScanAndAPairedTrackerKeepsIt) {
    for (const bool paired : {false, true}) {
        SCOPED_TRACE(paired ? "paired" : "unpaired");
        // Forgets the tracker of the previous round; pairing, where wanted, comes before the
        // screen is shown, so that the screen opens in Paired.
        resetTracker();
        if (paired) pairTracker();
        auto screen = showPairingScreen();
        EXPECT_EQ(screen->mode(), paired ? WithingsActiviteViewController::Mode::Paired
                                         : WithingsActiviteViewController::Mode::Looking);
        // This pair of calls tells the screen that it has disappeared, without removing it from
        // the window.
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
        // Advertised only after the screen has left: a scan still running picks it up and the
        // count is 1, a stopped one leaves it at 0.
        platform::BluetoothAir::shared()->advertise("W Activite Steel", kTracker, -50);
        settle(0.5);
        // Waits for pending work to finish, so that a count of 0 means the advertisement was
        // ignored and not merely still on its way.
        EXPECT_TRUE(settleUntil(platform::Settling::isSettled));
        EXPECT_EQ(manager()->allDiscoveredWatches().size(), paired ? 1u : 0u);
        window.reset();
    }
}

TEST_F(TrackerScreenTest, TheDiagnosticListIsSortedByTheStrongestSignal) {
    // The sightings come before the screen exists, so the test starts the central itself.
    startCentral();
    sight(kOtherTracker, -80);
    // The waits make the ages in the rows: the other tracker is seen first and is 3 + 2 = 5 s old
    // at the refresh, the second one 2 s. At -45 the second is the stronger signal and heads the
    // list.
    settle(3);
    sight(kTracker, -45);
    auto screen = showPairingScreen();
    settle(2);
    // Asks for the rows at this very moment, after the waits, so that the ages come out as whole
    // known seconds.
    screen->refreshData();
    EXPECT_EQ(screen->watchRows(),
              (std::vector<std::string>{"a1:b2:c3:d4:e5:f6\t|\t-45\t\t|\t2 s", "00:1a:ff\t|\t-80\t\t|\t5 s"}));
}

TEST_F(TrackerScreenTest, TheGatewayIsHttpsWithThePlatformString) {
    const std::string platformText = DeviceUtil::platformString();
    // The platform string goes into the query without its spaces, so the expected text is built
    // the same way.
    std::string expected;
    for (char c : platformText)
        if (c != ' ') expected += c;
    EXPECT_EQ(TrackerGateway::gatewayURL(), std::string("https://www.kestrin.app/gateway.php?r=withings&d=") + expected);

    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    struct Case {
        const char* setting;
        const char* host;
    };
    // A plain host name from the settings is used as it is. Text with a slash and a question mark,
    // or with an at sign, would shift where the host ends in the URL, so the built-in host is used
    // in its place.
    for (const auto& c : {Case{"gateway.example.org", "gateway.example.org"}, Case{"evil.org/x?", "www.kestrin.app"},
                          Case{"user@evil.org", "www.kestrin.app"}, Case{"", "www.kestrin.app"}}) {
        defaults->setObject(platform::Value(std::string(c.setting)), TrackerGateway::kHostKey);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix: scheme, host and path, with the query left out.
        EXPECT_EQ(TrackerGateway::gatewayURL().rfind(std::string("https://") + c.host + "/gateway.php?", 0), 0u)
            << c.setting;
    }
    // Takes the last case's setting away, so that the link below is opened with the default host.
    defaults->removeObjectForKey(TrackerGateway::kHostKey);

    auto screen = showPairingScreen();
    run("tap About the Withings watch");
    const auto& opened = platform::UIApplication::sharedApplication()->openedURLs();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], TrackerGateway::gatewayURL());
}

TEST_F(TrackerScreenTest, TheWelcomeIsAnsweredByDoneOrConnectAndLeadsToTheSecurityOptions) {
    struct Case {
        const char* button;
        bool tablet;
        std::vector<std::string> posted;
    };
    // The order of the posted names counts, as whole vectors are compared: on a phone the settings
    // tab is selected before the advanced security page, on a tablet the tab alone.
    const Case cases[] = {
        {"Not now", false, {}},
        {"Connect my watch", false, {"selectSettingsTab", "selectAdvancedSecurity"}},
        {"Connect my watch", true, {"selectSettingsTab"}},
        {"About the Withings watch", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.tablet ? " on a tablet" : " on a phone"));
        // An answer left by the previous round would make the check of the answered flag
        // meaningless.
        platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(
            Kestrin3WithingsWelcomeViewController::kAnsweredKey);
        if (c.tablet) useTablet();
        // Both lists are new in each round. The observers write into this one by reference, so it
        // is declared before their tokens and destroyed after them.
        std::vector<std::string> posted;
        std::vector<std::shared_ptr<platform::NotificationObserver>> tokens;
        for (const char* name : {"selectSettingsTab", "selectAdvancedSecurity"}) {
            tokens.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [&posted, name](const platform::NSNotification&) { posted.push_back(name); }));
        }
        // An empty controller presents the welcome, so that a dismissal can be read from its
        // presentedViewController turning null.
        auto host = std::make_shared<platform::UIViewController>();
        window = showInWindow(host);
        auto welcome = fromStoryboard<Kestrin3WithingsWelcomeViewController>(
            Kestrin3WithingsWelcomeViewController::kStoryboardName, Kestrin3WithingsWelcomeViewController::kSceneIdentifier);
        ASSERT_TRUE(welcome);
        EXPECT_FALSE(welcome->shouldAutorotate());
        host->presentViewController(welcome, false);
        settle(1);
        if (std::string(c.button) == "Not now" && !c.tablet) picture("welcome.png");
        run(std::string("tap ") + c.button);
        settle(1);
        EXPECT_EQ(posted, c.posted);
        // The link is no answer: the welcome stays up and the flag stays unset. The other buttons
        // set the flag and dismiss the screen.
        const bool link = std::string(c.button) == "About the Withings watch";
        EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->boolForKey(
                      Kestrin3WithingsWelcomeViewController::kAnsweredKey), !link);
        EXPECT_EQ(host->presentedViewController() == nullptr, !link);
        window.reset();
    }
}

TEST_F(TrackerScreenTest, AScriptedPairingAsANewUserWouldRunIt) {
    showPairingScreen();
    const std::string output = runScript(
        "advertise W Activite Steel a1b2c3d4e5f6 -58\n"
        "tap Connect\n"
        "advance 0.2\n"
        "tap Disconnect\n"
        "advance 0.2\n");
    const auto connectAt = output.find("> tap Connect");
    const auto disconnectAt = output.find("> tap Disconnect");
    ASSERT_NE(connectAt, std::string::npos) << output;
    ASSERT_NE(disconnectAt, std::string::npos) << output;
    // Looks at the output between the two echoed commands, which is what was shown after
    // connecting. The slice ends where the second echo begins, so the word has to come from the
    // screen and not from the typed command.
    EXPECT_NE(output.substr(connectAt, disconnectAt - connectAt).find("Disconnect"), std::string::npos);
    EXPECT_FALSE(WithingsActiviteManager::isAWithingsActiviteRegistered());

    std::string error;
    // Three ways to get the arguments wrong: digits that are not hex, no name before the hex part,
    // and a signal strength that is no number. The usage text is checked on the last message.
    EXPECT_FALSE(presenter.runCommand("advertise W Activite zz -50", &error));
    EXPECT_FALSE(presenter.runCommand("advertise a1b2 -50", &error));
    EXPECT_FALSE(presenter.runCommand("advertise W Activite a1b2 loud", &error));
    EXPECT_NE(error.find("NAME HEX RSSI"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::test
