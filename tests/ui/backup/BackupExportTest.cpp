/*
 * Exercises the delivery screen, which hands a finished export file to mail, Wi-Fi, the Documents
 * folder or a document picker. Each test makes a file in the export folder, presents the screen
 * over it and selects a row by title. It then checks where the navigation controller ended up,
 * what was written, and whether a last backup time was stored. Mail settings, the device profile,
 * user defaults and the Wi-Fi manager are shared state outside the fixture, so they are reset
 * around tests and, where needed, between the cases of one test.
 */
#include <fstream>

#include "backup/http/WifiManager.h"
#include "backup/http/WifiServer.h"
#include "settings/SettingsKeys.h"
#include "ui/backup/BackupDownloadWifi.h"
#include "ui/backup/BackupExport.h"
#include "ui/backup/BackupExportStoryboard.h"
#include "ui/backup/BackupExportToiTunes.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityDocuments.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "settings/TimePickerModel.h"
#include "store/EncFileManagement.h"
#include "tests/ui/backup/BackupScreenFixture.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The delivery screen over a file of a chosen size, in a navigation
// controller presented over the host, on a device whose Wi-Fi is the
// loopback interface.
class BackupExportTest : public BackupScreenTest {
public:
    // Both storyboards are registered before a test calls present(), which creates the screen by
    // storyboard name and scene.
    void SetUp() override {
        BackupScreenTest::SetUp();
        BackupTransferStoryboard::registerStoryboard();
        BackupExportStoryboard::registerStoryboard();
        platform::DeviceProfile profile;
        profile.wifiInterface = "lo";
        platform::DeviceProfile::setCurrent(profile);
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(std::string("0")),
                                                                   kHTTPPortKey);
        // These mail settings are static and outlive a test, so each test begins with mail
        // available and nothing sent.
        platform::MFMailComposeViewController::setCanSendMail(true);
        platform::MFMailComposeViewController::clearSentMails();
        // backupRecorded() only asks whether this key exists, so a time left from before would
        // count as a recorded backup.
        platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(TimePickerModel::kLastBackupTimeStampKey);
    }
    // Stops what the tests may have started before the base fixture is taken down.
    void TearDown() override {
        platform::UbiquityContainer::stopSharedAgent();
        WifiManager::resetSharedInstance();
        platform::MFMailComposeViewController::clearSentMails();
        BackupScreenTest::TearDown();
    }

    // A file of that many bytes (sparse) in the export folder.
    static fs::path fileOfSize(const std::string& name, std::uintmax_t size) {
        // A later call with the same name truncates and resizes the same file, which lets the
        // loops reuse "Backup.vqbx" with different sizes.
        const fs::path file = *EncFileManagement::dirBackup() / name;
        // The unnamed stream closes at the end of this statement, so its five bytes are on file
        // before the resize below. Growing the file fills the rest with zeros.
        std::ofstream(file, std::ios::binary) << "vault";
        fs::resize_file(file, size);
        return file;
    }

    // The file and the PDF flag are set before the screen is presented. Each call replaces the
    // navigation member, so loops close the old screen before they present the next.
    std::shared_ptr<BackupExport> present(const fs::path& file, bool pdf = false) {
        auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
        auto screen = std::dynamic_pointer_cast<BackupExport>(
            board->instantiateViewControllerWithIdentifier(kBackupDeliveryScene));
        EXPECT_TRUE(screen);
        screen->setBackupFileURL(file);
        screen->setIsPDFExport(pdf);
        navigation = std::make_shared<platform::UINavigationController>(screen);
        host->presentViewController(navigation, false);
        settle(1);
        return screen;
    }

    using BackupScreenTest::run;
    using BackupScreenTest::settle;

    // Finds the row by its title, so a test does not depend on the order of the export ways. It is
    // public, like run and settle, because the case table further down calls it through a
    // BackupExportTest reference.
    void select(BackupExport& screen, const char* title) {
        const auto& rows = screen.availableExportModes();
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row]->textLabel()->text() != title) continue;
            // The position in availableExportModes() serves as the row number, and the export ways
            // are in section 1.
            const auto path = platform::NSIndexPath::indexPathForRow(static_cast<long>(row), 1);
            // In UIKit, selecting a row from code does not notify the delegate, so the handler is
            // called separately below. The selection is still made, because the cancel test checks
            // that it gets cleared.
            screen.tableView()->selectRowAtIndexPath(path, false, platform::UITableViewScrollPosition::None);
            screen.tableViewDidSelectRowAtIndexPath(*screen.tableView(), path);
            settle(1);
            return;
        }
        // Reached only when no title matched. The failure is not fatal, so the test goes on to its
        // own checks.
        ADD_FAILURE() << "no row " << title;
    }

    // Looks only at whether a time is stored, not at its value. Tests that compare before and
    // after must remove the key first.
    static bool backupRecorded() {
        return !platform::NSUserDefaults::standardUserDefaults()
                    ->objectForKey(TimePickerModel::kLastBackupTimeStampKey)
                    .isNull();
    }

    // Null until present() is called. Alerts, the mail composer and the picker are presented on
    // it, while the Wi-Fi and Documents screens are pushed onto its stack.
    std::shared_ptr<platform::UINavigationController> navigation;
};

// The question starts exactly at the limit: mail at 5 * 1024 * 1024 = 5242880 bytes and Wi-Fi at
// 10 * 1024 * 1024 = 10485760. One byte less goes straight on.
TEST_F(BackupExportTest, TheSizeGuardsAskAtTheirLimitAndContinueGoesOn) {
    struct Case {
        const char* way;
        std::uintmax_t size;
        bool asks;
    };
    for (const auto& c : {Case{BackupExport::kMailTitle, 5242879, false}, Case{BackupExport::kMailTitle, 5242880, true},
                          Case{BackupExport::kWifiTitle, 10485759, false},
                          Case{BackupExport::kWifiTitle, 10485760, true}}) {
        SCOPED_TRACE(std::string(c.way) + " " + std::to_string(c.size));
        auto screen = present(fileOfSize("Backup.vqbx", c.size));
        select(*screen, c.way);
        auto question = std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController());
        // Checked in both directions, so a question below the limit fails just as a missing one at
        // the limit does.
        EXPECT_EQ(question != nullptr, c.asks);
        if (question) {
            EXPECT_EQ(question->title(), "Notice");
            EXPECT_NE(question->message()->find("You should use the \"Export to iTunes\" option."), std::string::npos);
            run("tap Continue");
            settle(1);
        }
        // Going on anyway reaches the mail composer or the download screen.
        if (std::string(c.way) == BackupExport::kMailTitle) {
            // The composer is presented over the navigation controller and the download screen is
            // pushed onto it, so the two ways are checked in different places.
            EXPECT_TRUE(std::dynamic_pointer_cast<platform::MFMailComposeViewController>(
                navigation->presentedViewController()));
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<BackupDownloadWifi>(navigation->topViewController()));
        }
        host->dismissViewControllerAnimated(false);
        settle(1);
    }
}

TEST_F(BackupExportTest, CancelOnTheSizeQuestionDoesNothing) {
    // Exactly the mail limit, the smallest size for which the question with its Cancel button
    // appears.
    auto screen = present(fileOfSize("Backup.vqbx", 5242880));
    select(*screen, BackupExport::kMailTitle);
    run("tap Cancel");
    settle(1);
    EXPECT_FALSE(navigation->presentedViewController());
    // select() really selected the row, so this shows that cancelling clears the selection again.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
    EXPECT_FALSE(backupRecorded());
}

TEST_F(BackupExportTest, OnlyHandOversThatSucceededRecordTheBackup) {
    struct Case {
        const char* name;
        // Receives the fixture and the screen as arguments, so the table can be built before any
        // screen exists.
        std::function<void(BackupExportTest&, BackupExport&)> act;
        bool recorded;
    };
    const std::vector<Case> cases{
        {"mail sent", [](BackupExportTest& t, BackupExport& s) {
             t.select(s, BackupExport::kMailTitle);
             t.run("tap Send");
         }, true},
        {"mail cancelled", [](BackupExportTest& t, BackupExport& s) {
             t.select(s, BackupExport::kMailTitle);
             t.run("tap Cancel");
         }, false},
        {"no mail account", [](BackupExportTest& t, BackupExport& s) {
             platform::MFMailComposeViewController::setCanSendMail(false);
             t.select(s, BackupExport::kMailTitle);
             // The switch is static, so it is turned back on here and does not outlast the case.
             platform::MFMailComposeViewController::setCanSendMail(true);
         }, false},
        {"Wi-Fi transfer started", [](BackupExportTest& t, BackupExport& s) { t.select(s, BackupExport::kWifiTitle); },
         true},
        {"Wi-Fi missing", [](BackupExportTest& t, BackupExport& s) {
             // This profile stays in force for the two cases that follow, neither of which selects
             // the Wi-Fi row. SetUp puts the loopback interface back for the next test.
             platform::DeviceProfile profile;
             profile.wifiInterface = "no-such-interface";
             platform::DeviceProfile::setCurrent(profile);
             t.select(s, BackupExport::kWifiTitle);
         }, false},
        {"copy in Documents", [](BackupExportTest& t, BackupExport& s) {
             t.select(s, BackupExport::kITunesTitle);
             t.settle(1);
         }, true},
        {"document picker", [](BackupExportTest& t, BackupExport& s) {
             // Opens the picker without choosing a place. Showing it must not count as a finished
             // backup.
             t.select(s, BackupExport::kDocumentsProviderTitle);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so the time recorded by one case has to be removed
        // before the next.
        platform::NSUserDefaults::standardUserDefaults()->removeObjectForKey(TimePickerModel::kLastBackupTimeStampKey);
        auto screen = present(fileOfSize("Backup.vqbx", 1000));
        c.act(*this, *screen);
        settle(1);
        EXPECT_EQ(backupRecorded(), c.recorded);
        host->dismissViewControllerAnimated(false);
        settle(1);
        // TearDown comes only after the last case, so the manager used by a Wi-Fi case is dropped
        // here as well.
        WifiManager::resetSharedInstance();
    }
}

// Picks a place in the document picker and checks both the alert and the cloud drive's own list of
// names. A signed-in user who picks a place outside the drive must get the same message as one who
// is signed out.
TEST_F(BackupExportTest, TheDocumentPickerExportSaysWhereTheFileWent) {
    struct Case {
        bool signedIn;
        const char* choice;
        const char* title;
        const char* told;
        bool inCloudDrive;
    };
    for (const auto& c : {Case{true, "iCloud Drive/Backup.vqbx", "Saved to iCloud Drive",
                               "Backup.vqbx is now in iCloud Drive, in Kestrin's folder.", true},
                          Case{true, "Backup.vqbx", "Saved on this device",
                               "Backup.vqbx is now in Files on this device only.", false},
                          Case{false, "Backup.vqbx", "Saved on this device",
                               "Backup.vqbx is now in Files on this device only.", false}}) {
        SCOPED_TRACE(c.choice + std::string(c.signedIn ? " signed in" : " signed out"));
        // Starts from the current profile and changes only the account flag, so the loopback
        // interface set in SetUp is kept.
        auto profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = c.signedIn;
        platform::DeviceProfile::setCurrent(profile);
        auto screen = present(fileOfSize("Backup.vqbx", 1000));
        select(*screen, BackupExport::kDocumentsProviderTitle);
        auto picker =
            std::dynamic_pointer_cast<platform::UIDocumentPickerViewController>(navigation->presentedViewController());
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->userPicked(c.choice));
        settle(1);
        auto told = std::dynamic_pointer_cast<platform::UIAlertController>(navigation->presentedViewController());
        ASSERT_TRUE(told) << "nothing says where the file went";
        EXPECT_EQ(told->title(), c.title);
        // rfind with position 0 can match only at the start, so this is a prefix check and the
        // message may say more after it.
        EXPECT_EQ(told->message()->rfind(c.told, 0), 0u) << *told->message();
        const auto names = platform::UbiquityDocuments::names();
        EXPECT_EQ(std::find(names.begin(), names.end(), "Backup.vqbx") != names.end(), c.inCloudDrive);
        run("tap OK");
        settle(1);
        // Closing the alert ends the whole export, so unlike the other loops this one needs no
        // dismissal of its own.
        EXPECT_FALSE(host->presentedViewController());
        // The agent is stopped before the folders below are removed, so it is not at work on them
        // while they go.
        platform::UbiquityContainer::stopSharedAgent();
        // With an error code, remove_all reports a failure through it instead of throwing, so
        // cleaning up cannot end the test.
        std::error_code ignored;
        // The next case starts on a cloud drive that holds nothing.
        fs::remove_all(platform::UbiquityContainer::localFolder(), ignored);
        fs::remove_all(platform::UbiquityContainer::localStateFolder(), ignored);
        fs::remove_all(platform::DeviceFolder::cloud() / "ubiquity", ignored);
        fs::remove_all(platform::UIDocumentPickerViewController::providerFolder(), ignored);
    }
}

TEST_F(BackupExportTest, TheCopyInDocumentsReplacesAnEarlierOne) {
    const auto documents = *EncFileManagement::dirPublicDocument();
    // Puts a five byte file under the same name first, so the size of 1234 checked below can only
    // come from the new copy.
    std::ofstream(documents / "Backup.vqbx") << "older";
    auto screen = present(fileOfSize("Backup.vqbx", 1234));
    select(*screen, BackupExport::kITunesTitle);
    settle(1);
    auto copy = std::dynamic_pointer_cast<BackupExportToiTunes>(navigation->topViewController());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->exported());
    EXPECT_EQ(fs::file_size(documents / "Backup.vqbx"), 1234u);
    // The mask leaves just the permission bits. Exactly owner read and write must be set, so any
    // access for group or others fails.
    EXPECT_EQ(fs::status(documents / "Backup.vqbx").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(screenText().find("Your backup is now available in your iTunes sharing folder."), std::string::npos)
        << screenText();
}

TEST_F(BackupExportTest, TheMailStreamsTheFileWithItsMimeType) {
    struct Case {
        bool pdf;
        const char* name;
        const char* mime;
        const char* subject;
    };
    for (const auto& c : {Case{false, "Backup.vqbx", "application/zip", "Kestrin Backup"},
                          Case{true, "KestrinAllItems.pdf", "application/pdf", "Kestrin PDF export"}}) {
        SCOPED_TRACE(c.name);
        // Later this case expects exactly one sent mail, so the mail of the previous case must be
        // gone.
        platform::MFMailComposeViewController::clearSentMails();
        const fs::path file = *EncFileManagement::dirBackup() / c.name;
        std::string bytes;
        // 7 and 256 share no factor, so the low byte of i * 7 runs through all 256 values before
        // it repeats. The file therefore holds zeros, line breaks and bytes above 127, which an
        // attachment handled as text would damage.
        for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7);
        std::ofstream(file, std::ios::binary) << bytes;
        auto screen = present(file, c.pdf);
        select(*screen, BackupExport::kMailTitle);
        auto composer =
            std::dynamic_pointer_cast<platform::MFMailComposeViewController>(navigation->presentedViewController());
        ASSERT_TRUE(composer);
        ASSERT_EQ(composer->mail().attachments.size(), 1u);
        // The composer holds the file's name, not its bytes.
        EXPECT_TRUE(composer->mail().attachments[0].data.empty());
        // A backup mail carries body text and a PDF mail has none, so emptiness must match the PDF
        // flag.
        EXPECT_EQ(composer->mail().body.empty(), c.pdf);
        run("tap Send");
        settle(1);
        ASSERT_EQ(platform::MFMailComposeViewController::sentMails().size(), 1u);
        std::ifstream in(platform::MFMailComposeViewController::sentMails()[0].file, std::ios::binary);
        const std::string eml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(eml.find(std::string("Subject: ") + c.subject), std::string::npos);
        const std::string header = std::string("Content-Type: ") + c.mime + "; name=\"" + c.name + "\"";
        const auto at = eml.find(header);
        ASSERT_NE(at, std::string::npos) << eml.substr(0, 800);
        // The first blank line after the part's header ends its fields, and adding 4 steps over
        // the two line breaks to the first encoded character.
        const auto start = eml.find("\r\n\r\n", at) + 4;
        // Base64 text contains no hyphen, so the next line that begins with two of them is the
        // boundary that closes the attachment.
        const auto end = eml.find("\r\n--", start);
        // The encoded text may be broken into lines, so the decoder is told to skip white space.
        const auto decoded = platform::ByteCodec::base64Decode(eml.substr(start, end - start),
                                                               platform::ByteCodec::Base64Input::SkipSpaces);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
        host->dismissViewControllerAnimated(false);
        settle(1);
    }
}

// A PDF export offers no Wi-Fi row. The titles are compared as a whole list, so their order counts
// too.
TEST_F(BackupExportTest, APDFExportOffersThreeWaysAndIsRemovedWhenDone) {
    const fs::path file = fileOfSize("KestrinAllItems.pdf", 2048);
    auto screen = present(file, true);
    std::vector<std::string> titles;
    for (const auto& cell : screen->availableExportModes()) titles.push_back(cell->textLabel()->text().value_or(""));
    EXPECT_EQ(titles, (std::vector<std::string>{"Export to iTunes", "Send by Email", "iCloud Drive"}));
    // Only the start of the message is compared, up to the opening bracket, and what stands inside
    // the brackets is left open.
    EXPECT_EQ(screen->backupMessage().rfind("PDF succesfully generated:\nKestrinAllItems.pdf\n (", 0), 0u)
        << screen->backupMessage();
    // For a PDF export, Done also deletes the file from the export folder, which the last check
    // confirms on disk.
    screen->doneButton();
    settle(1);
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace kestrin::test
