/*
 * Opens backup files over a host screen and checks which prompt or notice comes up and what the
 * delegate hears. The fixture builds an automatic backup as a zip with a header property list. It
 * hands the file to the import entry point together with a recording delegate, then looks at what
 * the host presents. A good header leads to an authentication screen inside a navigation
 * controller, a failed one to an alert directly on the host. Work finishes asynchronously, so each
 * tap or open is followed by settling before anything is checked.
 */
#include "ui/backup/BackupAuthenticationViewController.h"

#include <fstream>

#include "backup/ImportExportUtil.h"
#include "ui/backup/BackupImportManagement.h"
#include "crypto/CryptoSettings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "store/ZippingHelper.h"
#include "tests/ui/backup/BackupScreenFixture.h"
#include "tests/support/TestPaths.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPatternViewController.h"
#include "ui/auth/tripin/LoginTripinViewController.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// Joins each entry as "entry|type|path", so one vector comparison checks the content, the order
// and the number of calls together. It dismisses nothing itself, so a prompt that closes was
// closed by other code.
class RecordingBackupDelegate : public BackupAuthenticationViewControllerDelegate {
public:
    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController&, const std::string& entry, const std::string& type,
        const std::string& path) override {
        entries.push_back(entry + "|" + type + "|" + path);
    }
    void userDidCancelBackupAuthentication() override { ++cancels; }
    std::vector<std::string> entries;
    int cancels = 0;
};

// A backup file opened from outside, over a plain host screen of an
// unlocked device, driven through the presenter.
class BackupAuthenticationViewControllerTest : public BackupScreenTest {
protected:

    // An automatic backup archive whose header holds these fields.
    fs::path automaticBackup(const platform::Value::Dictionary& header) {
        // The folder is rebuilt on each call, because tests with several cases call this more than
        // once under the same root.
        const fs::path folder = root() / "made";
        fs::remove_all(folder);
        fs::create_directories(folder);
        EXPECT_TRUE(platform::PropertyList::writeFile(platform::Value(header), folder / ImportExportUtil::kHeaderEntry,
                                                      platform::PropertyList::Format::XML));
        // The unnamed stream is destroyed at the end of this statement, which writes and closes
        // the file before it is zipped below.
        std::ofstream(folder / ImportExportUtil::kKeysEntry) << "keys of the device that wrote the backup";
        const fs::path archive = root() / "1-5-26_Anna_(3_items)_9-00-00 AM.vqbd";
        // The archive name is fixed, so a later call puts its archive in the place of the one
        // before.
        fs::remove(archive);
        EXPECT_TRUE(ZippingHelper::zipFilesZipFilePathPasswordProgress(
            {folder / ImportExportUtil::kHeaderEntry, folder / ImportExportUtil::kKeysEntry}, archive,
            CryptoSettings::archivePassword(), {}));
        return archive;
    }
    // A complete header in which only the login type varies. Tests that need an incomplete header
    // pass their own dictionary to automaticBackup.
    static platform::Value::Dictionary header(const std::string& type) {
        return {{ImportExportUtil::kHeaderNameKey, platform::Value("Anna's phone")},
                {ImportExportUtil::kHeaderDateKey, platform::Value("2026-01-05T09:00:00")},
                {ImportExportUtil::kHeaderTypeKey, platform::Value(type)}};
    }
    // Waits until the host presents something, whether prompt or notice. A failed ASSERT here
    // leaves only this helper and the calling test runs on, which is why callers check prompt() or
    // alert() themselves.
    void open(const fs::path& file) {
        BackupImportManagement::importBackupWithURLFromController(file, host, backupDelegate);
        ASSERT_TRUE(settleUntil([&] { return host->presentedViewController() != nullptr; }));
        settle(1);
    }
    // Null when nothing is presented, when the presented controller is no navigation controller,
    // or when another screen is on top of it. Tests can therefore use the result as a yes or no
    // check.
    std::shared_ptr<BackupAuthenticationViewController> prompt() const {
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(host->presentedViewController());
        return navigation ? std::dynamic_pointer_cast<BackupAuthenticationViewController>(navigation->topViewController())
                          : nullptr;
    }
    std::shared_ptr<platform::UIAlertController> alert() const {
        return std::dynamic_pointer_cast<platform::UIAlertController>(host->presentedViewController());
    }

    // GoogleTest builds a new fixture for each test, so the entries and the cancel count start out
    // empty.
    std::shared_ptr<RecordingBackupDelegate> backupDelegate = std::make_shared<RecordingBackupDelegate>();
};

// Follows an automatic backup through both stages: first the device panel with the keypad hidden,
// then the keypad after Authenticate is tapped.
TEST_F(BackupAuthenticationViewControllerTest, AnAutomaticBackupNamesItsDeviceThenTakesThatDevicesPin) {
    const fs::path file = automaticBackup(header(PasswordTypes::kFourDigit));
    open(file);
    auto screenUnderTest = prompt();
    ASSERT_TRUE(screenUnderTest) << screenText();
    EXPECT_TRUE(screenUnderTest->isAutomatedBackupImport());
    const std::string text = screenText();
    EXPECT_NE(text.find("Anna's phone"), std::string::npos) << text;
    EXPECT_NE(text.find("Backup date:"), std::string::npos) << text;
    EXPECT_NE(text.find("Authenticate"), std::string::npos) << text;
    EXPECT_EQ(screenUnderTest->loginController()->view()->alpha(), 0) << "the keypad waits behind the panel";
    picture("backup-prompt-device.png", "backup");

    run("tap Authenticate");
    settle(1);
    EXPECT_EQ(screenUnderTest->loginController()->view()->alpha(), 1);
    EXPECT_TRUE(screenUnderTest->loginController()->isDarkMode());
    EXPECT_EQ(screenUnderTest->loginController()->mode(), LoginController::Collect);
    picture("backup-prompt-pin.png", "backup");
    typeCode("1357");
    settle(1);
    // For the typed code this is "1357", the four digit type and the path of the opened file,
    // joined by bars. The vector holds one element, so a second report of the same code would fail
    // too.
    EXPECT_EQ(backupDelegate->entries,
              (std::vector<std::string>{"1357|" + std::string(PasswordTypes::kFourDigit) + "|" + file.string()}));
    // Compares pointers: the very same screen must still be on top, not a new one of the same
    // kind.
    EXPECT_EQ(prompt(), screenUnderTest) << "an entry does not close the prompt";
}

TEST_F(BackupAuthenticationViewControllerTest, EachLoginTypeOfTheHeaderGetsItsOwnScreen) {
    using Check = std::function<bool(const std::shared_ptr<LoginController>&)>;
    // Pairs a header type with a test for the controller class it must lead to. The casts look at
    // the real class of the login controller, which is all that tells the screens apart here.
    const std::vector<std::pair<const char*, Check>> cases = {
        {PasswordTypes::kPatternLock,
         [](const auto& c) { return std::dynamic_pointer_cast<LoginPatternViewController>(c) != nullptr; }},
        {PasswordTypes::kTriPin,
         [](const auto& c) { return std::dynamic_pointer_cast<LoginTripinViewController>(c) != nullptr; }},
        {PasswordTypes::kLongPassword,
         [](const auto& c) { return std::dynamic_pointer_cast<LoginLongPasswordViewController>(c) != nullptr; }},
    };
    for (const auto& [type, isRightScreen] : cases) {
        SCOPED_TRACE(type);
        // The prompt of the case before must go first. Otherwise open() would find a presented
        // controller at once and the checks could run against the old screen.
        if (host->presentedViewController()) host->dismissViewControllerAnimated(false);
        settle(1);
        open(automaticBackup(header(type)));
        ASSERT_TRUE(prompt());
        EXPECT_TRUE(isRightScreen(prompt()->loginController()));
        EXPECT_EQ(prompt()->passwordType(), type);
    }
}

TEST_F(BackupAuthenticationViewControllerTest, AnUnreadableHeaderOrAnUnknownTypeShowsTheNotice) {
    // Plain text under the extension of an automatic backup, so there is no archive from which a
    // header could be read.
    std::ofstream(root() / "broken.vqbd") << "not an archive";
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"not an archive", root() / "broken.vqbd"},
        {"a type that is no login screen", automaticBackup(header("../../SomeOtherScene"))},
        {"no type", automaticBackup({{ImportExportUtil::kHeaderNameKey, platform::Value("Anna")}})},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        // Clears the alert of the previous case, since a leftover one would satisfy both the wait
        // in open() and the checks below.
        if (host->presentedViewController()) host->dismissViewControllerAnimated(false);
        settle(1);
        open(file);
        ASSERT_TRUE(alert()) << screenText();
        EXPECT_EQ(alert()->title().value_or(""), BackupImportManagement::kNoticeTitle);
        EXPECT_EQ(alert()->message().value_or(""), BackupImportManagement::kUnableToOpenMessage);
    }
}

TEST_F(BackupAuthenticationViewControllerTest, AUserBackupAsksForItsKeyAtOnceAndCancelTellsTheDelegate) {
    const fs::path file = root() / "2026-01-05_09-00-00_(3_items).vqbx";
    // The content is plain text, so the prompt that follows cannot depend on a header inside the
    // file.
    std::ofstream(file) << "a user backup";
    open(file);
    auto screenUnderTest = prompt();
    ASSERT_TRUE(screenUnderTest);
    EXPECT_FALSE(screenUnderTest->showDeviceView()) << "no device panel";
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginLongPasswordViewController>(screenUnderTest->loginController()));
    EXPECT_EQ(screenUnderTest->loginController()->view()->alpha(), 1);
    // The key contains a space, which has to reach the delegate unchanged as part of a single
    // entry.
    run("type correct horse");
    run("return");
    settle(1);
    EXPECT_EQ(backupDelegate->entries,
              (std::vector<std::string>{"correct horse|" + std::string(PasswordTypes::kLongPassword) + "|" +
                                        file.string()}));
    picture("backup-prompt-key.png", "backup");
    run("tap Cancel");
    settle(1);
    // The earlier entry left the prompt open, so Cancel still has a screen to close. The delegate
    // must hear of it once.
    EXPECT_EQ(backupDelegate->cancels, 1);
    EXPECT_FALSE(host->presentedViewController());
}

}  // namespace
}  // namespace kestrin::test
