/*
 * Tests the offer to import files that were handed over earlier and still wait. The fixture passes
 * files through the inbox into the waiting folder, asks for the offer and answers it by tapping in
 * the terminal front end, so the files waiting in the shared FileImportManager link one step to
 * the next. A waiting backup changes the offer's title and leads to a key prompt. A separate table
 * test checks the confirmation text without any screen.
 */
#include "ui/backup/FileImportAtStartManager.h"

#include <fstream>

#include "backup/FileImportManager.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/ui/backup/BackupScreenFixture.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// The offer made after an unlock over a plain host screen.
class FileImportAtStartManagerTest : public BackupScreenTest {
protected:
    // The file must exist in the inbox before the move is requested. A failing ASSERT_TRUE returns
    // from this helper only, so the calling test would run on.
    void receive(const std::string& name) {
        const fs::path inbox = platform::DeviceFolder::documents() / FileImportManager::kInboxFolder;
        fs::create_directories(inbox);
        std::ofstream(inbox / name) << "content of " << name;
        ASSERT_TRUE(FileImportManager::defaultFileImport()->moveFileInPrepareForImportFromPath(inbox / name, name));
    }
    // Gives null and presents nothing when no file waits. Otherwise the alert is already on the
    // host when this returns, ready for a tap.
    std::shared_ptr<platform::UIAlertController> offer() {
        auto alert = FileImportAtStartManager::shouldImportDocumentInTempFolderOnViewController(host);
        if (alert) {
            host->presentViewController(alert, false);
            settle(1);
        }
        return alert;
    }
};

TEST_F(FileImportAtStartManagerTest, NothingWaitingMeansNoOfferAndCancelEmptiesTheFolder) {
    EXPECT_FALSE(offer());
    receive("a.pdf");
    receive("b.pdf");
    auto alert = offer();
    ASSERT_TRUE(alert);
    // rfind with position 0 tests for a prefix, so the title may go on after the fixed text.
    EXPECT_EQ(alert->title().value_or("").rfind(FileImportManager::kFileImportTitle, 0), 0u);
    EXPECT_EQ(alert->preferredStyle(), platform::UIAlertControllerStyle::ActionSheet) << "a phone";
    picture("handed-files-offer.png", "backup");
    run("tap Cancel");
    settle(1);
    EXPECT_FALSE(FileImportManager::defaultFileImport()->containsFileToImport());
    EXPECT_FALSE(offer()) << "nothing is offered at the next unlock";
}

TEST_F(FileImportAtStartManagerTest, AWaitingBackupIsOpenedForItsKey) {
    // With a plain file and a backup both waiting, the backup decides the title of the offer.
    receive("a.pdf");
    receive("vault.vqbx");
    auto alert = offer();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title().value_or(""), FileImportManager::kBackupImportTitle);
    run("tap Yes, import");
    // The offer itself may still be presented for a moment after the tap; the cast is null for an
    // alert, so the wait ends only at the navigation controller.
    ASSERT_TRUE(settleUntil([&] {
        return std::dynamic_pointer_cast<platform::UINavigationController>(host->presentedViewController()) != nullptr;
    }));
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(host->presentedViewController());
    auto prompt = std::dynamic_pointer_cast<BackupAuthenticationViewController>(navigation->topViewController());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(fs::path(prompt->fileToImport()).filename(), "vault.vqbx");
    EXPECT_TRUE(FileImportManager::defaultFileImport()->waitingBackupFile())
        << "the backup waits until its key restores it";
    EXPECT_EQ(fs::path(prompt->fileToImport()), *FileImportManager::defaultFileImport()->waitingBackupFile());
}

TEST(FileImportConfirmationTest, NamesTheCategoryAndEveryItemMadeOrSaysNoneWas) {
    // An empty list of names must give the fixed "nothing imported" text, not a message ending in
    // a bare colon.
    struct Case {
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        {{"manual"}, "Imported into Papers: manual"},
        {{"lease", "manual", "scan.jpg"}, "Imported into Papers: lease, manual, scan.jpg"},
        {{}, FileImportAtStartManager::kNothingImportedText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileImportAtStartManager::importConfirmationMessage("Papers", c.names), c.message);
    }
}

}  // namespace
}  // namespace kestrin::test
