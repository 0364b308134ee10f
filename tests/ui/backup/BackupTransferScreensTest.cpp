/*
 * Opens the backup transfer screens one at a time and checks them by their printed text, their
 * view controllers and real HTTP requests over the loopback interface. SetUp fixes the Wi-Fi
 * interface and the stored port first, then a test presents a scene over the host and sends it
 * commands such as taps and typed text. Screens, alerts and the server change state a little after
 * a command, so checks mostly follow settle or settleUntil. The device profile, user defaults,
 * error presenter and Wi-Fi manager are shared state outside the fixture, so a test sets what it
 * depends on before it presents a screen.
 */
#include <fstream>

#include "backup/FileImportManager.h"
#include "backup/ImportExportUtil.h"
#include "backup/http/WifiManager.h"
#include "backup/http/WifiServer.h"
#include "ui/backup/BackupAction.h"
#include "ui/backup/BackupDownloadWifi.h"
#include "ui/backup/BackupOptionViewController.h"
#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupReminderViewController.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/BackupUploadType.h"
#include "ui/backup/BackupUploadWifi.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/HTTPServer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "settings/SettingsKeys.h"
#include "settings/TimePickerModel.h"
#include "store/ErrorManagement.h"
#include "store/EncFileManagement.h"
#include "tests/ui/backup/BackupScreenFixture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The transfer screens in a navigation controller over the host, on a device
// whose Wi-Fi is the loopback interface (or an interface that is not there).
class BackupTransferScreensTest : public BackupScreenTest {
protected:
    // The base part runs first because it makes the host that present() uses. The scenes are
    // registered here since present() looks them up by identifier and uses the board without
    // checking it.
    void SetUp() override {
        BackupScreenTest::SetUp();
        BackupTransferStoryboard::registerStoryboard();
        useWifi("lo");
        // Binding to port 0 means "let the system choose", so a zero here would leave the tests
        // without a known address to expect. A fatal failure in SetUp also keeps the test body
        // from running.
        ASSERT_NE(port, 0);
        // The port is stored as text, the same form the options screen test reads back with
        // stringForKey. Tests that need another port or none overwrite this value before they
        // present their screen.
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(std::to_string(port)),
                                                                   kHTTPPortKey);
    }
    // Undoes the shared state before the base class takes down what the screens stand on, so the
    // base call stays last.
    void TearDown() override {
        // The iCloud Drive options' account look-up starts the container's agent.
        platform::UbiquityContainer::stopSharedAgent();
        // One test installs a presenter that shows alerts; left in place, it would also answer
        // errors raised in later tests.
        ErrorManagement::setPresenter(nullptr);
        // serverRunning() reads the shared manager, so a server left over from a test that stopped
        // early must not be visible to the next one.
        WifiManager::resetSharedInstance();
        BackupScreenTest::TearDown();
    }
    // Starts from a default profile, so any other setting made on the current profile is dropped.
    // A test that wants to keep the interface chosen here must copy the current profile instead,
    // as the iCloud test does.
    static void useWifi(const std::string& interfaceName) {
        platform::DeviceProfile profile;
        profile.wifiInterface = interfaceName;
        platform::DeviceProfile::setCurrent(profile);
    }
    // Instantiates a scene, checks that it has the expected class and shows it as the root of a
    // new navigation controller. The `navigation` member then refers to this latest screen, so a
    // test that presents twice dismisses the first one before the second call. EXPECT is used
    // because the fatal ASSERT macros cannot be used in a function that returns a value.
    template <class Screen>
    std::shared_ptr<Screen> present(const char* scene) {
        auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
        auto screen = std::dynamic_pointer_cast<Screen>(board->instantiateViewControllerWithIdentifier(scene));
        EXPECT_TRUE(screen);
        navigation = std::make_shared<platform::UINavigationController>(screen);
        host->presentViewController(navigation, false);
        settle(1);
        return screen;
    }
    // Covers both ways of not serving: no server object at all, and one that exists but is
    // stopped.
    bool serverRunning() const {
        const auto& server = WifiManager::sharedInstance().wifiHttpServer();
        return server && server->isRunning();
    }

    // Held for the whole test: the site listens on it once a screen starts it.
    const ReservedLoopbackPort reserved;
    // Members are initialised in the order they are declared, so `reserved` must stay above
    // `port`, which is read from it.
    const std::uint16_t port = reserved.port();
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(BackupTransferScreensTest, WithoutWifiTheUploadScreenSaysSoAndNoServerRuns) {
    // Replaces the loopback interface set by SetUp; it has to come before present() so that the
    // screen meets the missing interface when it loads.
    useWifi("no-such-interface");
    auto screen = present<BackupUploadWifi>(BackupTransferStoryboard::kUploadWifiScene);
    const std::string text = screenText();
    EXPECT_NE(text.find("No Wifi connection available!"), std::string::npos) << text;
    EXPECT_NE(text.find("Your Ipad/Iphone must be connected to the same local network"), std::string::npos) << text;
    EXPECT_FALSE(screen->isWIFIAvailable());
    EXPECT_FALSE(serverRunning());
    // Tries the port from the client side too, so the result does not rest on the manager's own
    // account of its server.
    EXPECT_FALSE(LoopbackClient::isListening(port));
}

TEST_F(BackupTransferScreensTest, TheUploadScreenShowsItsAddressAndAsksTheKeyOfAnUpload) {
    // Only the upload folder is emptied: the rest of the temporary folder stays.
    const fs::path keep = EncFileManagement::dirTemp() / "BACKUP" / "keep.vqbx";
    fs::create_directories(keep.parent_path());
    std::ofstream(keep) << "keep";
    fs::create_directories(WifiServer::uploadFolder());
    // Planted before the screen is presented, because the checks below expect opening the screen
    // to remove this file and leave keep.vqbx alone. The unnamed stream is closed at the end of
    // the statement, so the file is complete by then.
    std::ofstream(WifiServer::uploadFolder() / "old.vqbx") << "old";

    auto screen = present<BackupUploadWifi>(BackupTransferStoryboard::kUploadWifiScene);
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(screen->httpAdressLabel()->text(), address);
    EXPECT_NE(screenText().find(address), std::string::npos) << screenText();
    EXPECT_TRUE(serverRunning());
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_FALSE(fs::exists(WifiServer::uploadFolder() / "old.vqbx"));

    // A multipart body with one file part. The header names the boundary "b", so the part opens
    // with "--b" and the body ends with "--b--". The blank line ends the part's headers, and the
    // line break before the closing mark belongs to the mark, which leaves the 19 bytes "not
    // really a backup" as the file's content.
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"in.vqbx\"\r\n\r\n"
                             "not really a backup\r\n--b--\r\n";
    // Content-Length is taken from the finished body, so the text above can be edited without
    // counting bytes by hand.
    const auto answer = LoopbackClient::exchange(
        port, {"POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body});
    EXPECT_EQ(LoopbackClient::statusOf(answer), 200);
    // A screen in a navigation controller presents through it.
    ASSERT_TRUE(settleUntil([&] { return navigation->presentedViewController() != nullptr; }));
    // The name comes from the filename field of the request, placed in the upload folder.
    EXPECT_EQ(screen->fileToImport, WifiServer::uploadFolder() / "in.vqbx");

    // Leaving the screen stops the site.
    host->dismissViewControllerAnimated(false);
    settle(1);
    EXPECT_FALSE(serverRunning());
}

TEST_F(BackupTransferScreensTest, AWrongKeyShowsTheNoticeAndThePromptTakesAnotherTry) {
    present<BackupUploadWifi>(BackupTransferStoryboard::kUploadWifiScene);
    // A file that no key opens, sent as a browser would.
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"in.vqbx\"\r\n\r\n"
                             "not really a backup\r\n--b--\r\n";
    const auto answer = LoopbackClient::exchange(
        port, {"POST / HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body});
    ASSERT_EQ(LoopbackClient::statusOf(answer), 200);
    ASSERT_TRUE(settleUntil([&] { return navigation->presentedViewController() != nullptr; }));
    // Kept so that the end of the loop can tell whether the very same prompt is still up, not a
    // new one that looks alike.
    const auto prompt = navigation->presentedViewController();
    settle(1);
    // Finds the alert wherever it was presented: first on the top screen inside the prompt's
    // navigation controller, then on the prompt itself. The result is null when nothing is shown
    // or when what is shown is no alert, so it also serves to check that the alert has gone.
    auto alertOnPrompt = [&] {
        auto top = std::dynamic_pointer_cast<platform::UINavigationController>(prompt);
        auto shown = top ? top->topViewController()->presentedViewController() : nullptr;
        if (!shown) shown = prompt->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(shown);
    };
    // Each try is handed over, refused with the notice, and the prompt stays
    // empty for the next one.
    for (const std::string key : {"not the key", "still not the key"}) {
        run("type " + key);
        EXPECT_EQ(screenText().find(key), std::string::npos) << "the key is masked";
        run("tap Done");
        settle(1);
        // The notice comes some time after the tap, so the condition lets a little time pass on
        // each poll before it looks again.
        ASSERT_TRUE(settleUntil([&] {
            settle(0.1);
            return alertOnPrompt() != nullptr;
        })) << key;
        EXPECT_EQ(alertOnPrompt()->title(), BackupPasswordRestore::kNoticeTitle);
        EXPECT_EQ(alertOnPrompt()->message(), BackupPasswordRestore::kInvalidKeyMessage);
        // The picture is taken on the first try alone, since the second would show the same notice
        // under the same file name.
        if (key == "not the key") picture("wifi-invalid-key.png", "backup");
        run("tap OK");
        settle(1);
        EXPECT_FALSE(alertOnPrompt());
        EXPECT_EQ(navigation->presentedViewController(), prompt) << "the prompt stays for another try";
        EXPECT_NE(screenText().find("Done"), std::string::npos) << screenText();
    }
}

// A backup another app handed over is listed first, in its own section, while
// it waits; a damaged one gets the notice and keeps waiting and listed.
TEST_F(BackupTransferScreensTest, AHandedBackupIsListedAndADamagedOneKeepsWaiting) {
    {
        // The state before any file is handed over: one section with the three sources. The block
        // ends the life of this chooser's pointer, so the later checks cannot use the old screen
        // by mistake.
        auto chooser = present<BackupUploadType>(kBackupImportScene);
        EXPECT_FALSE(chooser->handedBackup());
        EXPECT_EQ(screenText().find(BackupUploadType::kHandedBackupHeader), std::string::npos) << screenText();
        ASSERT_EQ(chooser->tableView()->numberOfSections(), 1);
        EXPECT_EQ(chooser->tableView()->numberOfRowsInSection(0), 3);
        host->dismissViewControllerAnimated(false);
        settle(1);
    }
    const auto handedFiles = FileImportManager::defaultFileImport();
    // The spaces and brackets in the name are deliberate test data: the name has to come through
    // the move unchanged, be printed in the list and work as the target of a tap.
    const fs::path outside = platform::DeviceFolder::documents() / "elsewhere" / "vault (2 items).vqbx";
    fs::create_directories(outside.parent_path());
    std::ofstream(outside) << "not really a backup";
    ASSERT_TRUE(handedFiles->moveFileInPrepareForImportFromPath(outside, outside.filename().string()));

    auto chooser = present<BackupUploadType>(kBackupImportScene);
    // The file has left its own folder and now lies in the importer's directory, still under its
    // own name.
    ASSERT_EQ(chooser->handedBackup(), handedFiles->tempFileDirectory() / "vault (2 items).vqbx");
    const std::string listed = screenText();
    // These two checks prove the order header, file, Wi-Fi row. A text that is not found gives
    // npos, the largest value, so a missing header fails the first check and a missing file name
    // fails the second.
    EXPECT_LT(listed.find(BackupUploadType::kHandedBackupHeader), listed.find("vault (2 items).vqbx")) << listed;
    EXPECT_LT(listed.find("vault (2 items).vqbx"), listed.find(BackupUploadType::kWifiTitle)) << listed;
    // The handed file takes section 0 and moves the three sources down to section 1.
    ASSERT_EQ(chooser->tableView()->numberOfSections(), 2);
    EXPECT_EQ(chooser->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(chooser->tableView()->numberOfRowsInSection(1), 3);

    run("tap vault (2 items).vqbx");
    ASSERT_TRUE(settleUntil([&] { return navigation->presentedViewController() != nullptr; }));
    const auto prompt = navigation->presentedViewController();
    EXPECT_EQ(chooser->fileToImport, chooser->handedBackup()) << "the file is restored where it waits";
    settle(1);
    run("type some key");
    run("tap Done");
    auto alertOnPrompt = [&] {
        auto top = std::dynamic_pointer_cast<platform::UINavigationController>(prompt);
        auto shown = top ? top->topViewController()->presentedViewController() : nullptr;
        if (!shown) shown = prompt->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(shown);
    };
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return alertOnPrompt() != nullptr;
    }));
    EXPECT_EQ(alertOnPrompt()->message(), BackupPasswordRestore::kInvalidKeyMessage);
    run("tap OK");
    settle(1);
    EXPECT_TRUE(handedFiles->containsBackupFile()) << "a damaged backup keeps waiting";
    // If the chooser no longer had a file, value_or would give an empty path, which does not
    // exist, so the check fails in the normal way instead of reading an empty optional.
    EXPECT_TRUE(fs::exists(chooser->handedBackup().value_or(fs::path())));

    prompt->dismissViewControllerAnimated(false);
    settle(1);
    // Runs the appearance step by hand, so the list is checked after the screen has had the chance
    // to look for the file again.
    chooser->viewWillAppear(false);
    EXPECT_NE(screenText().find("vault (2 items).vqbx"), std::string::npos) << "still listed: " << screenText();
}

// Another program holds the port: the critical error says so in words a user
// can act on, and the screen shows no address.
TEST_F(BackupTransferScreensTest, APortHeldByAnotherProgramIsSaidPlainly) {
    // This server is there to occupy a port. Its factory hands out no connection handler because
    // the test sends it no requests.
    platform::HTTPServer holder([] { return std::unique_ptr<platform::HTTPConnectionHandler>(); }, {});
    ASSERT_TRUE(holder.start());
    // Overrides the reserved port from SetUp. The holder's port is read once it has started, and
    // it is stored before the upload screen tries to use it.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(std::to_string(holder.port())),
                                                               kHTTPPortKey);
    // As the app shows a critical error: an alert over the top screen.
    ErrorManagement::setPresenter([](const ErrorManagement::Report& report) {
        std::make_shared<platform::UIAlertView>("Unexpected Error", report.message, nullptr, "Dismiss",
                                                std::vector<std::string>{})
            ->show();
    });
    auto screen = present<BackupUploadWifi>(BackupTransferStoryboard::kUploadWifiScene);
    ASSERT_TRUE(settleUntil([&] {
        return std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController()) != nullptr;
    }));
    settle(1);
    const std::string text = screenText();
    EXPECT_NE(text.find("IPAddress : Port " + std::to_string(holder.port()) + " is already used by another program."),
              std::string::npos)
        << text;
    EXPECT_EQ(screen->httpAdressLabel()->text(), "");
    EXPECT_FALSE(serverRunning());
    run("tap Dismiss");
    settle(1);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(BackupTransferScreensTest, AnUploadWhileInTheBackgroundIsIgnored) {
    auto screen = present<BackupUploadWifi>(BackupTransferStoryboard::kUploadWifiScene);
    platform::UIApplication::sharedApplication()->enterBackground();
    // Calls the screen's upload callback directly, without a request. The named file is never
    // created, so the test looks at the app's state alone: in the background, neither the file is
    // noted nor a prompt presented.
    screen->fileHasBeenUploaded(WifiServer::uploadFolder() / "x.vqbx");
    settle(1);
    EXPECT_FALSE(screen->fileToImport);
    EXPECT_FALSE(navigation->presentedViewController());
    // The application object is shared, so it is brought back to the foreground for the tests that
    // follow.
    platform::UIApplication::sharedApplication()->enterForeground();
}

TEST_F(BackupTransferScreensTest, TheDownloadScreenServesTheLastBackupUntilTheAppLeaves) {
    const fs::path backup = *EncFileManagement::dirBackup() / "Backup.vqbx";
    std::ofstream(backup, std::ios::binary) << "the backup's bytes";
    // Stores the bare file name; the folder comes from dirBackup(), and in the request below it
    // appears as the /BACKUP/ part of the path.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(std::string("Backup.vqbx")),
                                                               kLastBackupNameKey);
    auto screen = present<BackupDownloadWifi>(BackupTransferStoryboard::kDownloadWifiScene);
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(screen->httpAdressLabel()->text(), address);
    const std::string text = screenText();
    for (const std::string& shown : {address, std::string("Your backup is ready for download."),
                                    std::string("keep this screen open till your backup is fully downloaded")})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    picture("wifi-download.png", "backup");

    const auto answer = LoopbackClient::exchange(port, {"GET /BACKUP/Backup.vqbx HTTP/1.1\r\nHost: x\r\n\r\n"});
    EXPECT_EQ(LoopbackClient::statusOf(answer), 200);
    // The empty line ends the answer's headers, so matching it together with the text proves that
    // the body starts with the backup's first byte.
    EXPECT_NE(answer.find("\r\n\r\nthe backup's bytes"), std::string::npos) << answer;

    // Leaving the app stops the site and closes the screen.
    platform::UIApplication::sharedApplication()->enterBackground();
    settle(1);
    EXPECT_FALSE(serverRunning());
    // The whole navigation controller has gone from the host, so this test has nothing left to
    // dismiss.
    EXPECT_FALSE(host->presentedViewController());
    platform::UIApplication::sharedApplication()->enterForeground();
}

TEST_F(BackupTransferScreensTest, TheSourceChoiceRefusesWifiWithoutIt) {
    useWifi("no-such-interface");
    auto chooser = present<BackupUploadType>(kBackupImportScene);
    EXPECT_NE(screenText().find("No Wifi connection available!"), std::string::npos);
    run("tap Wi-Fi");
    auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "No Wifi connection available!");
    // The refusal is an alert over the chooser; no upload screen was pushed beneath it.
    EXPECT_EQ(navigation->topViewController(), chooser);
}

TEST_F(BackupTransferScreensTest, TheSourceChoiceLeadsToTheWifiUploadScreen) {
    auto chooser = present<BackupUploadType>(kBackupImportScene);
    // Set before the tap, because the chooser passes the flag on to the upload screen it opens, as
    // the check below confirms.
    chooser->isBackupForFirstLaunch = true;
    run("tap Wi-Fi");
    settle(1);
    auto wifi = std::dynamic_pointer_cast<BackupUploadWifi>(navigation->topViewController());
    ASSERT_TRUE(wifi) << screenText();
    EXPECT_TRUE(wifi->isBackupForFirstLaunch);
    EXPECT_TRUE(serverRunning());
}

TEST_F(BackupTransferScreensTest, TheOptionsStoreAValidPortAtOnce) {
    // Removes the port stored by SetUp, so that the field has to show its default, 7373.
    platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(kHTTPPortKey);
    auto options = present<BackupOptionViewController>(kBackupOptionsScene);
    EXPECT_EQ(options->httpPortTextField()->text(), "7373");
    const std::string text = screenText();
    EXPECT_NE(text.find("Wi-Fi transfer port"), std::string::npos) << text;
    EXPECT_NE(text.find(TimePickerModel::descriptionForTimeInDays("7")), std::string::npos) << text;
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The rows run in order on one stored value. 8080 is accepted; 0, 65536 (one more than a
    // 16-bit port can hold) and "abc" are refused and leave 8080 in place; 1, the lowest valid
    // port, then replaces it. The order matters, because a refused row expects the value of the
    // row before it.
    for (const Case& c : {Case{"8080", "8080"}, Case{"0", "8080"}, Case{"65536", "8080"}, Case{"abc", "8080"},
                          Case{"1", "1"}}) {
        options->httpPortTextField()->setText(c.typed);
        // Stands in for the editing event of a typed text. The stored value is checked right after
        // it with no settling, which is what "at once" in the test's name asks for.
        options->textDidChanged();
        EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey(kHTTPPortKey), c.stored)
            << c.typed;
    }
}

// The switch of the copy to iCloud Drive shows the stored choice once the
// account is known to reach the container; without one it is off and
// disabled on screen, and the stored choice stays.
TEST_F(BackupTransferScreensTest, TheOptionsOfferTheICloudCopyOnlyWithAnAccount) {
    struct Case {
        const char* name;
        bool signedIn;
        bool stored;
        bool enabled;
        bool shownOn;
    };
    const Case cases[] = {
        {"signed in, chosen", true, true, true, true},
        {"signed in, not chosen", true, false, true, false},
        {"signed out, chosen", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies the current profile so that the loopback interface chosen in SetUp survives the
        // change of account.
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = c.signedIn;
        platform::DeviceProfile::setCurrent(profile);
        platform::NSUserDefaults::standardUserDefaults()->setBool(c.stored, kBackupToiCloudDriveKey);
        auto options = present<BackupOptionViewController>(kBackupOptionsScene);
        const auto& toCloud = options->backupToiCloudSwitch();
        // The account look-up answers later, so the test waits for both properties together. The
        // signed-out row expects off and disabled, which may already hold before the answer comes;
        // the further settle and the repeated checks make sure it still holds afterwards.
        ASSERT_TRUE(settleUntil([&] { return toCloud->isEnabled() == c.enabled && toCloud->isOn() == c.shownOn; }));
        settle(1);
        EXPECT_EQ(toCloud->isEnabled(), c.enabled);
        EXPECT_EQ(toCloud->isOn(), c.shownOn);
        // In the signed-out row the switch shows off while the stored choice is still true, so
        // showing the switch as off must not write to the setting.
        EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->boolForKey(kBackupToiCloudDriveKey), c.stored);
        host->dismissViewControllerAnimated(false);
        settle(1);
    }
    platform::UbiquityContainer::stopSharedAgent();
}

TEST_F(BackupTransferScreensTest, TheReminderCountsDaysAndAnyRowRecordsABackup) {
    auto reminder = present<BackupReminderViewController>(BackupTransferStoryboard::kReminderScene);
    // No backup has been recorded yet, so the header is the plain sentence without a count of
    // days.
    EXPECT_EQ(reminder->headerText(), "Your data are important, please take the time to back them up.");
    // Even the row that puts the backup off records the time, which is why the header then counts
    // 0 days.
    run("tap Remind me later");
    EXPECT_EQ(reminder->headerText(),
              "Your data are important, please take the time to back them up.\nLast time you made a backup was 0 days ago.");
    EXPECT_EQ(TimePickerModel::nbDayFromStamp("lastBackupTimeStamp"), 0);
}

TEST_F(BackupTransferScreensTest, TheActionsListOffersBothActionsAndOpensTheRestore) {
    auto screen = present<BackupAction>(BackupAction::kStoryboardIdentifier);
    auto table = screen->actionTableView();
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), BackupAction::kActionCount);
    EXPECT_EQ(table->separatorStyle, platform::UITableViewCellSeparatorStyle::SingleLine);
    // Written with 190.0 because 190 / 255 in whole numbers would give 0, that is black, instead
    // of about 0.745 for a light grey.
    EXPECT_EQ(table->separatorColor, platform::UIColor::colorWithRed(190.0 / 255, 190.0 / 255, 190.0 / 255, 1));
    const std::string text = screenText();
    EXPECT_NE(text.find("Export Backup"), std::string::npos) << text;
    EXPECT_NE(text.find("Import Backup"), std::string::npos) << text;
    picture("backup-actions.png", "backup");
    run("tap Import Backup");
    settle(1);
    // The import row leads to the same kind of source chooser that other tests present directly
    // through kBackupImportScene.
    EXPECT_TRUE(std::dynamic_pointer_cast<BackupUploadType>(navigation->topViewController()));
}

}  // namespace
}  // namespace kestrin::test
