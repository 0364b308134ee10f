/*
 * Tests the way from a backup file to a restored vault: the key or PIN prompt, the contents
 * screen, and the choice between appending and replacing. The tests write a real backup, present a
 * screen from a shared host and drive it by terminal commands, polling for the next screen or
 * alert because the restore does not finish within the tap. The base fixture collects refresh
 * notifications and critical errors in two lists, through global hooks that SetUp installs and
 * TearDown removes. A derived fixture adds the list of backups in the shared documents folder,
 * whose prompt is presented above the list's own navigation controller.
 */
#include <filesystem>
#include <fstream>

#include "ui/auth/LoginDigitViewController.h"
#include "items/CategoryInteractionController.h"
#include "store/Vault.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"
#include "ui/backup/BackupAuthenticationViewController.h"
#include "ui/backup/BackupImport.h"
#include "ui/backup/BackupImportManagement.h"
#include "ui/backup/BackupOpenBackup.h"
#include "ui/backup/BackupPasswordRestore.h"
#include "ui/backup/BackupTransferStoryboard.h"
#include "ui/backup/BackupUploadFromDoc.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "store/EncFileManagement.h"
#include "backup/FileImportManager.h"
#include "ui/backup/FileImportAtStartManager.h"
#include "ui/backup/HandedBackupRestore.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITextField.h"
#include "store/AuthenticationManagement.h"
#include "store/ErrorManagement.h"
#include "tests/backup/BackupFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/auth/LoginDigitViewController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/common/BackupStoryboardNames.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// A host screen that hands what its backup prompt gets to the restore of
// handed files, as the lock door does.
class HandingHost : public platform::UIViewController, public BackupAuthenticationViewControllerDelegate {
public:
    // Passes on the prompt, the typed entry and the file path; the unnamed third argument is not
    // used. The host also gives itself as the controller to present from, which is why
    // shownContents() looks for the contents screen above the host.
    void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& prompt, const std::string& entry, const std::string&,
        const std::string& path) override {
        HandedBackupRestore::restoreWithEntry(prompt.sharedAs<BackupAuthenticationViewController>(), entry, path,
                                              sharedAs<HandingHost>());
    }
};

// The restore screens over the backup vault (categories A and B, and C of a
// second store; four items), shown from a host screen of a key window and
// driven through the terminal front end.
class RestoreScreensTest : public BrowseWindowBase<BackupTest> {
protected:
    // The contents screen the host presents once a restore has read the
    // backup; null when none comes within the bound.
    std::shared_ptr<BackupImport> shownContents() {
        // Polls until the screen on top of the host's navigation controller is the contents screen
        // and has finished reading. While a key prompt is on top the cast gives null, and the
        // polling goes on.
        std::shared_ptr<BackupImport> contents;
        const bool shown = settleUntil([&] {
            settle(0.1);
            auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(host->presentedViewController());
            contents = navigation ? std::dynamic_pointer_cast<BackupImport>(navigation->topViewController()) : nullptr;
            return contents && !contents->isWaiting();
        });
        // After a timeout, contents may still point to a screen that is reading, so the result of
        // the wait decides, not the pointer.
        return shown ? contents : nullptr;
    }
    // The scenes are registered before any test asks a storyboard for them by identifier. The
    // login flag, the error presenter and the observer are global state that TearDown has to undo.
    void SetUp() override {
        BrowseWindowBase::SetUp();
        Vault::app()->authentication()->setIsLoggued(true);
        LoginScreens::registerStoryboard();
        TriPinScreens::registerScreens();
        BackupAuthenticationViewController::registerStoryboard();
        BackupOpenBackup::registerScene();
        // Critical errors are collected instead of shown, so they put no alert in the way of
        // alertOnTop(). The handler captures the fixture and must be removed before the fixture
        // goes.
        ErrorManagement::setPresenter([this](const ErrorManagement::Report& report) {
            criticalMessages.push_back(report.message);
        });
        // The entry records whether an alert was up when the notification came: a refresh sent
        // under an alert titled "Notice" would read "REFRESH_DB after Notice". Comparing the list
        // with a plain "REFRESH_DB" therefore checks both the number of refreshes and their
        // timing.
        refreshObserver = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kRefreshDBNotification, nullptr, [this](const platform::NSNotification&) {
                events.push_back(alertOnTop() ? "REFRESH_DB after " + alertOnTop()->title().value_or("")
                                              : "REFRESH_DB");
            });
        show(host);
    }
    // The observer and the presenter both capture this fixture, so they are removed first, before
    // the window base is taken down.
    void TearDown() override {
        refreshObserver.reset();
        ErrorManagement::setPresenter(nullptr);
        Vault::app()->authentication()->setIsLoggued(false);
        BrowseWindowBase::TearDown();
    }

    // A user backup of the vault restored into the import store, as the key screen would.
    fs::path restoredUserBackup() {
        // The same password writes and opens the backup. The contents are then already in the
        // import store, so a test can go straight to the contents screen without a key prompt.
        const auto written = backup(kBackupPassword);
        EXPECT_TRUE(written.ok);
        EXPECT_TRUE(restore(*written.text, kBackupPassword).ok);
        return *written.text;
    }

    // The contents screen presented for a file, as for a file handed to the app.
    std::shared_ptr<BackupImport> presentContents(const fs::path& file) {
        // The file and the Cancel button are set before presenting, so the screen has them when it
        // loads. The wait also ends for a file that cannot be read, and the caller then finds no
        // header.
        auto contents = std::make_shared<BackupImport>();
        contents->setFileToImport(file);
        contents->setShowCancelButton(true);
        host->presentViewController(std::make_shared<platform::UINavigationController>(contents), false);
        EXPECT_TRUE(settleUntil([&] { return !contents->isWaiting(); }));
        settle(1);
        return contents;
    }

    // The key screen in a navigation controller presented by the host.
    std::shared_ptr<BackupOpenBackup> presentKeyScreen(const fs::path& file, bool firstLaunch) {
        // The screen comes from the storyboard, so its registration in SetUp must have run. The
        // navigation controller is kept in a field because the tests look there for the screen
        // that follows the key.
        auto storyboard = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
        auto screen = std::dynamic_pointer_cast<BackupOpenBackup>(
            storyboard->instantiateViewControllerWithIdentifier(BackupOpenBackup::kStoryboardIdentifier));
        EXPECT_TRUE(screen);
        screen->setFileToImport(file);
        screen->setIsBackupForFirstLaunch(firstLaunch);
        keyNavigation = std::make_shared<platform::UINavigationController>(screen);
        host->presentViewController(keyNavigation, false);
        settle(1);
        return screen;
    }

    // The alert over everything, if any.
    std::shared_ptr<platform::UIAlertController> alertOnTop() const {
        // Follows the presentation chain to its end, however many screens lie on each other. The
        // result is null when the last one is not an alert, and also when the host presents
        // nothing.
        std::shared_ptr<platform::UIViewController> top = host;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(top);
    }
    void run(const std::string& command, double seconds = 1) { runCommand(command, seconds); }
    // A timeout is recorded but does not stop the test, so callers check alertOnTop() again with
    // ASSERT_TRUE before they use it.
    void waitForAlert() {
        EXPECT_TRUE(settleUntil([&] {
            settle(0.1);
            return alertOnTop() != nullptr;
        }));
    }
    // Saves the window as it stands now, so the call has to come after the screen has settled.
    std::filesystem::path picture(const std::string& name) {
        const fs::path folder = screenshotsFolder() / "backup";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / name).string(), &error)) << error;
        return folder / name;
    }

    std::shared_ptr<HandingHost> host = std::make_shared<HandingHost>();
    // Set by presentKeyScreen(); null in tests that do not use the key screen.
    std::shared_ptr<platform::UINavigationController> keyNavigation;
    std::shared_ptr<platform::NotificationObserver> refreshObserver;
    // The refresh notifications seen, in order of arrival, each with the title of the alert on top
    // at that moment.
    std::vector<std::string> events;
    std::vector<std::string> criticalMessages;
};

TEST_F(RestoreScreensTest, TheContentsListCategoriesThenItemsAndAppendAsksNothing) {
    const fs::path file = restoredUserBackup();
    auto contents = presentContents(file);
    // The three categories are A, B and C, counted across both stores of the vault, and the cards
    // are their four items.
    EXPECT_EQ(contents->contentsHeader().value_or(""), "Your backup contains:\n• 3 categories\n• 4 cards");
    EXPECT_NE(windowText().find("Your backup contains:"), std::string::npos) << windowText();
    EXPECT_TRUE(contents->navigationItem()->leftBarButtonItem()) << "a Cancel button";
    picture("restore-contents.png");

    // A file placed in the restore folder before the tap shows later whether the whole folder was
    // cleared, not just the files the restore knows about.
    const fs::path leftover = *EncFileManagement::dirRestoreBackup() / "leftover";
    std::ofstream(leftover) << "left by the restore";
    // The wait for the Notice comes after this check, since waitForAlert() would also be satisfied
    // by a warning.
    run(std::string("tap ") + BackupImport::kAppendTitle);
    EXPECT_FALSE(alertOnTop() && alertOnTop()->title() == std::optional<std::string>(BackupImport::kWarningTitle))
        << "append asks nothing";
    waitForAlert();
    ASSERT_TRUE(alertOnTop());
    EXPECT_EQ(alertOnTop()->title().value_or(""), BackupImport::kNoticeTitle);
    EXPECT_EQ(alertOnTop()->message().value_or(""), BackupImport::kRestoredMessage);
    EXPECT_EQ(events, (std::vector<std::string>{"REFRESH_DB"})) << "the lists reload before the Notice";
    // Two categories were in the local store and the backup brings three. Append keeps both sets,
    // although the backup was made from this same vault, so nothing is merged.
    EXPECT_EQ(categoriesIn(*local()), 2u + 3u);
    EXPECT_FALSE(fs::exists(leftover)) << "the restore folder went";
    run("tap OK");
    EXPECT_FALSE(host->presentedViewController()) << "OK closes the contents screen";
}

TEST_F(RestoreScreensTest, ReplaceAsksFirstThenReplacesTheVault) {
    const fs::path file = restoredUserBackup();
    // Category D is added after the backup was written, so the vault holds something that the
    // backup does not: 2 + 1 = 3.
    fill(*local(), {{"DDDDDDDD-0000-4000-8000-000000000004", 1}}, "D");
    ASSERT_EQ(categoriesIn(*local()), 3u);
    presentContents(file);

    run(std::string("tap ") + BackupImport::kReplaceTitle);
    ASSERT_TRUE(alertOnTop());
    EXPECT_EQ(alertOnTop()->title().value_or(""), BackupImport::kWarningTitle);
    EXPECT_EQ(alertOnTop()->message().value_or(""), BackupImport::kWarningMessage);
    // The contents screen stays open after Cancel, so the same button can be tapped again below.
    run("tap Cancel");
    EXPECT_FALSE(alertOnTop());
    EXPECT_EQ(categoriesIn(*local()), 3u) << "Cancel changes nothing";

    // The replacement needs two taps: the first brings up the warning, the second confirms it
    // there.
    run(std::string("tap ") + BackupImport::kReplaceTitle);
    run(std::string("tap ") + BackupImport::kRestoreTitle);
    waitForAlert();
    ASSERT_TRUE(alertOnTop());
    EXPECT_EQ(alertOnTop()->message().value_or(""), BackupImport::kRestoredMessage);
    EXPECT_EQ(events, (std::vector<std::string>{"REFRESH_DB"}));
    // An append would have left 3 + 3 = 6 categories.
    EXPECT_EQ(categoriesIn(*local()), 3u) << "the backup's three categories in place of the vault's";
}

TEST_F(RestoreScreensTest, ABackupWhoseFileIsGoneShowsTheCriticalErrorAndNoContents) {
    // The import store is filled as for a good restore; just the path given to the contents screen
    // leads to no file.
    restoredUserBackup();
    auto contents = presentContents(root() / "gone.vqbx");
    EXPECT_FALSE(contents->contentsHeader());
    // The error goes through ErrorManagement to the presenter set in SetUp, so it is looked up in
    // the collected messages and not on the screen.
    ASSERT_FALSE(criticalMessages.empty());
    EXPECT_EQ(criticalMessages.back(), BackupImport::kAccessErrorMessage);
}

TEST_F(RestoreScreensTest, TheKeyScreenTakesOnlyTheRightKeyAndThenShowsTheContents) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    auto screen = presentKeyScreen(*written.text, false);
    EXPECT_FALSE(screen->nextButton()->isEnabled()) << "no key yet";
    // The method is called directly because its return value is what matters: false means that the
    // return key does not submit an empty field.
    EXPECT_FALSE(screen->textFieldShouldReturn(*screen->keyTextField())) << "an empty key is refused";

    run("type wrong key");
    EXPECT_TRUE(screen->nextButton()->isEnabled());
    EXPECT_EQ(windowText().find("wrong key"), std::string::npos) << "the key is masked";
    picture("restore-key.png");
    // The wrong key is submitted with the return key and the right one below with the Next button,
    // so both ways of submitting are used.
    run("return", 1);
    waitForAlert();
    ASSERT_TRUE(alertOnTop());
    EXPECT_EQ(alertOnTop()->message().value_or(""), BackupOpenBackup::kInvalidKeyMessage);
    run("tap OK");
    EXPECT_EQ(screen->keyTextField()->text(), "wrong key") << "the text stays for a correction";

    // Replaces the whole text. Typing would have added to "wrong key", which is still in the
    // field.
    screen->keyTextField()->setText(kBackupPassword);
    run("tap Next", 1);
    // The contents screen is pushed in the same navigation controller as the key screen, so the
    // top of that controller shows when the key was accepted.
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return std::dynamic_pointer_cast<BackupImport>(keyNavigation->topViewController()) != nullptr;
    }));
    auto contents = std::dynamic_pointer_cast<BackupImport>(keyNavigation->topViewController());
    EXPECT_EQ(contents->fileToImport(), *written.text);
}

TEST_F(RestoreScreensTest, DuringTheFirstLaunchTheKeyScreenPostsTheFileInsteadOfShowingTheContents) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    // Declared before the observer, so it outlives the observer whose handler writes to it.
    std::vector<std::string> files;
    // The posted object is a pointer to a Value holding a dictionary, and it must equal the user
    // info, so a listener may read the file path from either. The ASSERT_TRUE leaves just this
    // handler; the wait below would then run out with no file recorded.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        BackupPasswordRestore::kFirstImportDidFinishNotification, nullptr, [&](const platform::NSNotification& note) {
            const auto* object = static_cast<const platform::Value*>(note.object);
            ASSERT_TRUE(object && object->dictionary());
            EXPECT_EQ(*object, note.userInfo);
            files.push_back(*object->dictionary()->at(BackupPasswordRestore::kFileKey).string());
        });
    // The first-launch flag is the one difference from the previous test's setup, and it turns the
    // outcome from a pushed screen into a notification.
    auto screen = presentKeyScreen(*written.text, true);
    run(std::string("type ") + kBackupPassword);
    run("return", 1);
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return !files.empty();
    }));
    // One entry also shows that the notification was posted once, not merely that it came.
    EXPECT_EQ(files, (std::vector<std::string>{written.text->c_str()}));
    EXPECT_EQ(keyNavigation->topViewController(), screen) << "no contents screen";
}

TEST_F(RestoreScreensTest, AHandedAutomaticBackupOpensWithItsDevicesPinThenShowsItsContents) {
    // Without a password, the backup is one that opens with the device's PIN, so the test answers
    // with a passcode and not a typed key.
    const auto written = backup(std::nullopt);
    ASSERT_TRUE(written.ok);
    // The host serves both as the presenting controller and as the receiver of what the prompt is
    // given.
    BackupImportManagement::importBackupWithURLFromController(*written.text, host);
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return host->presentedViewController() != nullptr;
    }));
    run("tap Authenticate");

    // Digits are tapped without waiting in between. The entry is submitted some time after the
    // last digit, so the test has to let kSubmitDelay pass before it looks for a result.
    for (char digit : std::string("1111")) run(std::string("tap ") + digit, 0);
    settle(LoginDigitViewController::kSubmitDelay);
    waitForAlert();
    ASSERT_TRUE(alertOnTop());
    EXPECT_EQ(alertOnTop()->message().value_or(""), HandedBackupRestore::kInvalidKeyMessage);
    run("tap OK");

    // Nothing is deleted before the right code is tapped, so this relies on the refused digits
    // having been cleared from the entry.
    for (char digit : std::string(kPasscode)) run(std::string("tap ") + digit, 0);
    settle(LoginDigitViewController::kSubmitDelay);
    const auto contents = shownContents();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->fileToImport(), *written.text);
    // A handed backup can be cancelled but not stepped back from, as the key is not asked for
    // again: Cancel is shown and the back button is hidden.
    EXPECT_TRUE(contents->showCancelButton());
    EXPECT_TRUE(contents->navigationItem()->hidesBackButton());
    EXPECT_EQ(contents->contentsHeader().value_or(""), "Your backup contains:\n• 3 categories\n• 4 cards");
}

TEST_F(RestoreScreensTest, AHandedBackupKeepsWaitingUntilItsKeyRestoresIt) {
    const auto written = backup(std::nullopt);
    ASSERT_TRUE(written.ok);
    auto handed = FileImportManager::defaultFileImport();
    // The backup takes the same way as a file received from outside: first into the inbox, then by
    // a move into the waiting folder. It is copied there, so the original file stays where it was.
    const fs::path inbox = platform::DeviceFolder::documents() / FileImportManager::kInboxFolder;
    fs::create_directories(inbox);
    const std::string name = fs::path(*written.text).filename().string();
    fs::copy_file(*written.text, inbox / name);
    ASSERT_TRUE(handed->moveFileInPrepareForImportFromPath(inbox / name, name));
    // Keeps the waiting path for comparison. The later checks compare the path itself, so a backup
    // replaced by another one would be noticed too.
    const auto waiting = handed->waitingBackupFile();
    ASSERT_TRUE(waiting);

    // Starts the import directly, without the offer, which has its own tests.
    FileImportAtStartManager::importBackupOnViewController(host);
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return host->presentedViewController() != nullptr;
    }));
    // Asking for the key must not use up the file; otherwise a prompt left unanswered would lose
    // the backup.
    EXPECT_EQ(handed->waitingBackupFile(), waiting) << "asking for the key keeps the backup waiting";
    run("tap Authenticate");
    for (char digit : std::string("1111")) run(std::string("tap ") + digit, 0);
    settle(LoginDigitViewController::kSubmitDelay);
    waitForAlert();
    ASSERT_TRUE(alertOnTop());
    run("tap OK");
    EXPECT_EQ(handed->waitingBackupFile(), waiting) << "a wrong key keeps the backup waiting";

    for (char digit : std::string(kPasscode)) run(std::string("tap ") + digit, 0);
    settle(LoginDigitViewController::kSubmitDelay);
    const auto contents = shownContents();
    ASSERT_TRUE(contents);
    // The file stops waiting at the restore, not when the contents screen is answered: neither
    // append nor replace has been tapped yet.
    EXPECT_FALSE(handed->waitingBackupFile()) << "restored, the backup stops waiting";
    // The contents screen still needs the file, so it now lies in the temporary folder under the
    // same name and must exist there.
    EXPECT_EQ(fs::path(contents->fileToImport()), EncFileManagement::dirTemp() / name);
    EXPECT_TRUE(fs::exists(contents->fileToImport()));
}


// The backups of the file-sharing Documents folder, one row each by name;
// the chosen row's file is restored with the key typed in the prompt.
class BackupUploadFromDocTest : public RestoreScreensTest {
protected:
    // The base SetUp comes first, as it prepares the vault and the window. The folder must exist
    // before the list is presented, because the list reads and follows it.
    void SetUp() override {
        RestoreScreensTest::SetUp();
        BackupTransferStoryboard::registerStoryboard();
        documents = *EncFileManagement::dirPublicDocument();
        fs::create_directories(documents);
    }
    // Presents a new list above the host and keeps its navigation controller for prompt().
    // Whatever the host presented before must be gone.
    std::shared_ptr<BackupUploadFromDoc> presentList() {
        auto board = platform::UIStoryboard::storyboardWithName(kBackupStoryboardName);
        auto screen = std::dynamic_pointer_cast<BackupUploadFromDoc>(
            board->instantiateViewControllerWithIdentifier(BackupTransferStoryboard::kUploadFromDocScene));
        EXPECT_TRUE(screen);
        listNavigation = std::make_shared<platform::UINavigationController>(screen);
        host->presentViewController(listNavigation, false);
        settle(1);
        return screen;
    }
    // Reads the title of section 0 through the data source, so it does not depend on what fits in
    // the window; a missing title becomes an empty string.
    std::string header(BackupUploadFromDoc& screen) {
        return screen.tableView()->dataSource()->tableViewTitleForHeaderInSection(*screen.tableView(), 0).value_or("");
    }
    // The prompt has its own navigation controller, presented above the list's. Needs
    // presentList() first, since listNavigation is null until then; gives null while no prompt is
    // shown.
    std::shared_ptr<BackupAuthenticationViewController> prompt() const {
        auto shown = std::dynamic_pointer_cast<platform::UINavigationController>(listNavigation->presentedViewController());
        return shown ? std::dynamic_pointer_cast<BackupAuthenticationViewController>(shown->topViewController())
                     : nullptr;
    }

    fs::path documents;
    std::shared_ptr<platform::UINavigationController> listNavigation;
};

TEST_F(BackupUploadFromDocTest, TheListFollowsTheFolderAndADeletedRowLeavesIt) {
    auto screen = presentList();
    // With an empty folder the header says that there is no backup; it must change once files
    // arrive.
    EXPECT_TRUE(screen->urlFiles().empty());
    EXPECT_EQ(header(*screen), BackupUploadFromDoc::kNoBackupHeader);
    // Files arriving while the list shows: only backups are listed, by name.
    std::ofstream(documents / "b.vqbx") << "b";
    // Written after b.vqbx but expected before it, so the order is by name. Both endings count as
    // backups, and the one-letter contents show that listing a file does not require a readable
    // archive.
    std::ofstream(documents / "a.vqbd") << "a";
    std::ofstream(documents / "notes.txt") << "not a backup";
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return screen->urlFiles().size() == 2;
    }));
    EXPECT_EQ(screen->urlFiles(), (std::vector<fs::path>{documents / "a.vqbd", documents / "b.vqbx"}));
    EXPECT_EQ(header(*screen), BackupUploadFromDoc::kSelectHeader);
    const std::string text = windowText();
    EXPECT_NE(text.find("a.vqbd"), std::string::npos) << text;
    EXPECT_EQ(text.find("notes.txt"), std::string::npos) << text;

    // Calls the table's editing method directly for row 0, which is a.vqbd in name order. The row
    // and the file must both go.
    screen->tableViewCommitEditingStyleForRowAtIndexPath(*screen->tableView(),
                                                        platform::UITableViewCellEditingStyle::Delete,
                                                        platform::NSIndexPath::indexPathForRow(0, 0));
    EXPECT_FALSE(fs::exists(documents / "a.vqbd"));
    EXPECT_EQ(screen->urlFiles(), (std::vector<fs::path>{documents / "b.vqbx"}));
    EXPECT_TRUE(criticalMessages.empty());
}

TEST_F(BackupUploadFromDocTest, OnlyTheRightKeyOfAnIntactFileLeadsToTheRestore) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    fs::copy_file(*written.text, documents / "good.vqbx");
    // A backup cut short: its archive cannot be read whatever the key.
    {
        // Opened as binary so that the bytes are copied unchanged. Half of the file is kept: of
        // 1001 bytes, the first 500.
        std::ifstream in(*written.text, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(documents / "damaged.vqbx", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    // One try at a restore: the row tapped, the key typed and whether the contents screen should
    // follow.
    struct Case {
        const char* name;
        const char* file;
        std::string key;
        bool restored;
    };
    // The damaged file is tried with the right key, so its refusal comes from the file alone, and
    // it gives the same message as a wrong key.
    const Case cases[] = {
        {"wrong key", "good.vqbx", "not the key", false},
        {"damaged file", "damaged.vqbx", kBackupPassword, false},
        {"right key", "good.vqbx", kBackupPassword, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = presentList();
        // Two in every round, so no earlier try has removed or added a file in the folder.
        ASSERT_EQ(screen->urlFiles().size(), 2u);
        run(std::string("tap ") + c.file);
        ASSERT_TRUE(settleUntil([&] { return prompt() != nullptr; })) << windowText();
        EXPECT_EQ(screen->selectedFile(), documents / c.file);
        run("type " + c.key);
        run("tap Done");
        // A refused try ends with an alert over the prompt, an accepted one with the contents
        // screen in the list's navigation controller.
        if (!c.restored) {
            waitForAlert();
            ASSERT_TRUE(alertOnTop());
            EXPECT_EQ(alertOnTop()->title(), BackupPasswordRestore::kNoticeTitle);
            EXPECT_EQ(alertOnTop()->message(), BackupPasswordRestore::kInvalidKeyMessage);
            run("tap OK");
            EXPECT_TRUE(prompt()) << "the prompt stays for another try";
            // The list is still on top below the prompt, so no contents screen was pushed for the
            // refused key.
            EXPECT_EQ(listNavigation->topViewController(), screen);
        } else {
            ASSERT_TRUE(settleUntil([&] {
                settle(0.1);
                return std::dynamic_pointer_cast<BackupImport>(listNavigation->topViewController()) != nullptr;
            })) << windowText();
            auto contents = std::dynamic_pointer_cast<BackupImport>(listNavigation->topViewController());
            EXPECT_EQ(contents->fileToImport(), documents / c.file);
            // The contents screen is pushed beneath the prompt, so it can be found while the
            // prompt is still there; the prompt's going is awaited separately.
            EXPECT_TRUE(settleUntil([&] {
                settle(0.1);
                return prompt() == nullptr;
            })) << "the prompt goes once the restore is shown";
        }
        EXPECT_TRUE(fs::exists(documents / c.file)) << "the chosen file stays in the folder";
        // Dismissing from the host removes the list together with any prompt still above it, so
        // the next round can present a new list.
        host->dismissViewControllerAnimated(false);
        settle(1);
    }
}

TEST_F(BackupUploadFromDocTest, ACancelledPromptRestoresNothingAndDeselectsTheRow) {
    const auto written = backup(kBackupPassword);
    ASSERT_TRUE(written.ok);
    fs::copy_file(*written.text, documents / "good.vqbx");
    auto screen = presentList();
    run("tap good.vqbx");
    ASSERT_TRUE(settleUntil([&] { return prompt() != nullptr; })) << windowText();
    // The chosen row shown selected behind the prompt; the list itself, not
    // its reappearance, takes the selection away.
    screen->clearsSelectionOnViewWillAppear = false;
    // The selection is set by code, so the test does not depend on whether the tap left the row
    // marked.
    screen->tableView()->selectRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0), false,
                                              platform::UITableViewScrollPosition::None);
    // Confirms that there is a selection to lose; without it the check after Cancel would also
    // pass for a row that was never selected.
    ASSERT_TRUE(screen->tableView()->indexPathForSelectedRow());
    run("tap Cancel");
    // The deselection is checked after the prompt has gone, because the cancel is answered while
    // the prompt is closing.
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        return prompt() == nullptr;
    }));
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
    // Cancel leads back to the same list, with neither a contents screen nor an error alert.
    EXPECT_EQ(listNavigation->topViewController(), screen);
    EXPECT_FALSE(alertOnTop());
}

}  // namespace
}  // namespace kestrin::test
