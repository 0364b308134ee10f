// The Dropbox troubleshooting screen over a Dropbox store of this device,
// against the service in the test's cloud folder; a second client of the
// same account stands for another device.
#include <atomic>
#include <fstream>

#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"
#include "sync/icloud-dropbox/DropboxContextKind.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "sync/icloud-dropbox/DropboxStoreMaintenance.h"
#include "tests/support/SettleUntil.h"
#include "tests/sync/icloud-dropbox/DropboxTestAccount.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/common/UIViewController+util.h"
#include "ui/sync/DropboxTroubleShootingViewController.h"

namespace fs = std::filesystem;

namespace kestrin::test {
namespace {

// Both the link made in connectStore and the client made in other() use this name, which is what
// makes them two devices of one account. With two different names otherHas would look into another
// account.
constexpr const char* kDropboxUser = "ada@example.com";

// The parse result is dereferenced unchecked, so the text must be a valid Dropbox path. Callers
// pass paths with a leading slash, such as "/RootUserDocument/notes".
platform::DropboxPath dbx(const std::string& text) { return *platform::DropboxPath::fromString(text); }

// Reads back what writeStoreText wrote, with textIn undoing storedText for the same path. A file
// that cannot be read gives "<missing>", so a comparison fails with a readable value instead of
// dereferencing nothing.
std::string storeFileText(const fs::path& path) {
    const auto bytes = platform::NSFileManager::contentsAtPath(path);
    return bytes ? textIn(path, std::string(bytes->begin(), bytes->end())) : std::string("<missing>");
}

// Creates the parent folders first, since an ofstream does not make them. The stream is a
// temporary that closes at the end of its statement, so the bytes are in the file before a caller
// announces it to the store.
void writeStoreText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << storedText(path, text);
}

// Fixture whose steps build on each other: SetUp installs the linking hooks, connectStore links
// and fills store_, writeMirrored needs that store, and open puts the screen over it. The lookup
// given to the screen decides whether it finds a store, so a test can also open it with none.
class DropboxTroubleShootingTest : public BrowseWindowBase<TestDevice> {
public:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        // Stands in for the authorization page: the callback is kept in authorize_, and
        // connectStore calls it later to play the user's consent. It has to be installed before
        // checkAvailability runs, and it captures this, so TearDown takes it out again.
        platform::DropboxAccountManager::setAuthorizationPresenter(
            [this](platform::DropboxAccountManager::Authorize authorize) {
                authorize_ = std::move(authorize);
                return true;
            });
        DropboxLinkingUtil::initDropBoxKey();
        kind_ = std::make_shared<DropboxContextKind>();
    }
    // The screen goes first, because its maintenance object holds a lookup that reads store_
    // through this fixture. The null checks matter for tests that connect no store or never ask
    // for the other client. Reachability is device-wide state, so it is put back for whatever runs
    // after the offline case.
    void TearDown() override {
        navigation.reset();
        screen.reset();
        if (store_) CoordinationManager::logOut(store_);
        if (other_) other_->stop();
        platform::DropboxFileSystem::setSharedFileSystem(nullptr);
        platform::DropboxAccountManager::setSharedManager(nullptr);
        platform::DropboxAccountManager::setAuthorizationPresenter(nullptr);
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        DropboxLinkingUtil::reset();
        BrowseWindowBase::TearDown();
    }

    // Links as a user would, then connects this device's store of the account.
    bool connectStore() {
        // An optional tells a handler that was not called from one that answered false.
        std::optional<bool> available;
        kind_->checkAvailability([&](bool ok, std::optional<platform::Error>) { available = ok; });
        // Nothing pumps the run loop here, so the presenter must have been called inside
        // checkAvailability. An empty callback means no authorization was asked for, and there is
        // nothing to answer.
        if (!authorize_) return false;
        // The callback turns the consent into the URL that the app would be opened with. Handling
        // that URL has to call the availability handler before it returns, since the next line
        // reads the answer at once.
        DropboxLinkingUtil::handleAccountLinkingWithURL(authorize_(true, kDropboxUser));
        if (!available.value_or(false)) return false;
        store_ = connectLinkedDropboxStore(*kind_, root() / "store");
        if (!store_) return false;
        std::optional<bool> synced;
        store_->startFullSynchronizationWithHandler(nullptr,
                                                    [&](bool ok, std::optional<platform::Error>) { synced = ok; });
        // The first synchronization ends in a later callback, hence the wait. The && reads *synced
        // only once it has a value, so a timeout gives false.
        return settleUntil([&] { return synced.has_value(); }) && *synced;
    }
    // Created on first use and then reused, so tests that need no second device start none.
    platform::DropboxFileSystem& other() {
        if (!other_) other_ = anotherDropboxClient(kDropboxUser);
        return *other_;
    }
    bool otherWrites(const std::string& path, const std::string& text) {
        // The counter gives each write its own source file, "other-1", "other-2" and so on, so one
        // write does not overwrite the source of an earlier one.
        const auto local = root() / ("other-" + std::to_string(++files_));
        writeStoreText(local, storedText(path, text));
        auto file = other().openFile(dbx(path));
        // Opening serves a path that exists already and creating serves a new one. If both give
        // null, the result is false rather than a crash.
        if (!file) file = other().createFile(dbx(path));
        return file && file->writeContentsOfFile(local);
    }
    // Asks the second client, so true means the file came through the service and not merely that
    // this device has it.
    bool otherHas(const std::string& path) { return other().fileInfoForPath(dbx(path)).has_value(); }
    // A file of the store, written and sent to Dropbox.
    void writeMirrored(const std::string& relative, const std::string& text) {
        const auto file = local(relative);
        writeStoreText(file, text);
        store_->sendSyncModificationAtURL(file);
        // An ASSERT in this helper leaves only the helper; the calling test goes on. The Dropbox
        // path is the relative one with a slash in front: "RootUserDocument/notes" becomes
        // "/RootUserDocument/notes".
        ASSERT_TRUE(settleUntil([&] { return otherHas("/" + relative); }));
        // Arrival at the other client does not prove that this store has recorded the file as
        // synced. Without this second wait a rebuild could still count it as a waiting change and
        // refuse.
        ASSERT_TRUE(settleUntil([&] {
            return CoordinationManager::sharedInstance(store_)->syncedPaths().contains("/" + relative);
        }));
    }
    fs::path local(const std::string& relative) const { return store_->directoryPath() / relative; }

    // The screen pushed over a host screen, as the synchronisation settings do.
    void open(DropboxStoreMaintenance::StoreLookup lookup) {
        screen = std::make_shared<DropboxTroubleShootingViewController>(
            std::make_shared<DropboxStoreMaintenance>(std::move(lookup)));
        screen->setTitle(std::string("Dropbox"));
        navigation = std::make_shared<platform::UINavigationController>(std::make_shared<platform::UIViewController>());
        show(navigation);
        // Pushed over a host, the screen can close itself by being popped, which is what
        // screenIsOpen detects.
        navigation->pushViewController(screen, false);
        settle(1);
        // The size is computed in the background, so a test reading the label before this wait
        // could find it unfinished. The settle after it lets the result reach the window.
        ASSERT_TRUE(settleUntil([&] { return !screen->isComputingSize(); }));
        settle(1);
    }
    // The lambda reads store_ each time it is called, so the screen sees the store held at that
    // moment, not a copy from when it was opened.
    DropboxStoreMaintenance::StoreLookup theStore() {
        return [this] { return store_; };
    }
    // The fixture keeps its own reference to the screen, so this turns false after a pop while
    // lastFailure can still be read.
    bool screenIsOpen() const { return navigation->topViewController() == screen; }
    // The alert may be presented by the navigation controller or by the screen, so both are asked,
    // in that order. Gives null when nothing is presented or when it is not an alert.
    std::shared_ptr<platform::UIAlertController> alert() const {
        auto shown = navigation->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(shown ? shown : screen->presentedViewController());
    }
    bool hudShown() const {
        auto view = util::topView();
        return view && platform::UIProgressHUD::HUDForView(*view) != nullptr;
    }
    void picture(const std::string& file) {
        const fs::path folder = screenshotsFolder() / "ui-sync";
        fs::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
    }
    // Taps a row and waits until the work is over (the HUD gone).
    void tapAndWait(const std::string& row) {
        runCommand("tap " + row, 1);
        // Also satisfied when no HUD is up at the first look, so it does not prove that the work
        // succeeded. Callers check the outcome themselves.
        EXPECT_TRUE(settleUntil([&] { return !hudShown(); }, kPumpTimeoutSeconds, 0.1));
        settle(1);
    }

    std::shared_ptr<DropboxContextKind> kind_;
    std::shared_ptr<DropBoxContextObject> store_;
    std::shared_ptr<platform::DropboxFileSystem> other_;
    platform::DropboxAccountManager::Authorize authorize_;
    int files_ = 0;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<DropboxTroubleShootingViewController> screen;
};

TEST_F(DropboxTroubleShootingTest, TheResetRowShowsTheSizeOfTheStoresLocalFiles) {
    ASSERT_TRUE(connectStore());
    // The only file of the store's root folder.
    writeMirrored("RootUserDocument/notes", std::string(500, 'x'));
    open(theStore());
    // The 500 characters written above are the whole content, so any other file counted in would
    // change the text.
    EXPECT_EQ(screen->sizeLabel()->text().value_or(""), "500 bytes");
    EXPECT_NE(windowText().find("Rebuild Cache"), std::string::npos) << windowText();
    EXPECT_NE(windowText().find("Clean Dropbox account."), std::string::npos) << windowText();
    picture("dropbox-troubleshooting.png");

    // Without a store: no size.
    screen.reset();
    // The old screen is released first and a new one is built whose lookup finds no store. A label
    // with no text and one with empty text both pass.
    open([] { return std::shared_ptr<DropBoxContextObject>(); });
    EXPECT_EQ(screen->sizeLabel()->text().value_or(""), "");
}

TEST_F(DropboxTroubleShootingTest, RebuildingFetchesTheStoreAgainAndKeepsTheAccountLinked) {
    ASSERT_TRUE(connectStore());
    writeMirrored("RootUserDocument/c_AA/i_BB/item-info.plist", "sent from here");
    ASSERT_TRUE(otherWrites("/RootUserDocument/c_AA/i_CC/item-info.plist", "from the other device"));
    // A second name of the file: a copy fetched again is a new file, which has one name only.
    fs::create_hard_link(local("RootUserDocument/c_AA/i_BB/item-info.plist"), root() / "second-name");
    open(theStore());
    tapAndWait(DropboxTroubleShootingViewController::kRebuildTitle);
    // Success closes the screen and a failure leaves it open, so the stored failure is printed if
    // this wait runs out.
    EXPECT_TRUE(settleUntil([&] { return !screenIsOpen(); })) << screen->lastFailure().value_or("");
    EXPECT_FALSE(screen->lastFailure());
    EXPECT_TRUE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    // The copy here was removed and fetched again.
    EXPECT_EQ(storeFileText(local("RootUserDocument/c_AA/i_BB/item-info.plist")), "sent from here");
    // The extra hard link raised the count to 2. A file rewritten in place would still show 2,
    // while one removed and fetched again is a separate file with a count of 1.
    EXPECT_EQ(fs::hard_link_count(local("RootUserDocument/c_AA/i_BB/item-info.plist")), 1u);
    EXPECT_EQ(storeFileText(local("RootUserDocument/c_AA/i_CC/item-info.plist")), "from the other device");
    // Removing the local copies must not reach the account as deletions, or the other device would
    // lose the file too.
    EXPECT_TRUE(otherHas("/RootUserDocument/c_AA/i_BB/item-info.plist"));
}

// Runs each failure on a fresh device and checks that the error is shown, the screen stays and the
// mirrored file and the link survive. The two cases without a store have neither to check.
TEST_F(DropboxTroubleShootingTest, AFailingRebuildOrResetRemovesNothingAndKeepsTheScreenWithItsError) {
    struct Case {
        const char* name;
        bool started;
        std::function<void(DropboxTroubleShootingTest&)> arrange;
        const char* row;
        std::string message;
    };
    // This message is a format with a " (%@)" placeholder that is filled in when shown, so the
    // offline case compares only the part before it.
    const std::string unreachable = DropboxStoreMaintenance::kUnreachableMessage;
    const Case cases[] = {
        {"no started store, rebuild", false, nullptr, DropboxTroubleShootingViewController::kRebuildTitle,
         DropboxStoreMaintenance::kNoStartedStoreMessage},
        {"no started store, reset", false, nullptr, DropboxTroubleShootingViewController::kResetTitle,
         DropboxStoreMaintenance::kNoStartedStoreMessage},
        // A file written here and never sent.
        {"a file never sent", true,
         [](DropboxTroubleShootingTest& t) { writeStoreText(t.local("RootUserDocument/c_AA/i_DD/file"), "unsent"); },
         DropboxTroubleShootingViewController::kRebuildTitle, DropboxStoreMaintenance::kChangesWaitingMessage},
        // An upload that failed and waits to be tried again.
        {"a failed upload", true,
         [](DropboxTroubleShootingTest& t) {
             // The file was already mirrored, so the recorded failure alone has to make the
             // rebuild refuse.
             CoordinationManager::sharedInstance(t.store_)->addFailedUpload(
                 t.local("RootUserDocument/c_AA/i_BB/file").string());
         },
         DropboxTroubleShootingViewController::kRebuildTitle, DropboxStoreMaintenance::kChangesWaitingMessage},
        {"offline", true,
         [](DropboxTroubleShootingTest&) {
             platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
         },
         DropboxTroubleShootingViewController::kRebuildTitle, unreachable.substr(0, unreachable.find(" (%@)"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each round first takes that device down and
        // builds another. The last round is left for the framework's own TearDown.
        TearDown();
        SetUp();
        if (c.started) {
            ASSERT_TRUE(connectStore());
            writeMirrored("RootUserDocument/c_AA/i_BB/file", "kept");
            if (c.arrange) c.arrange(*this);
            open(theStore());
        } else {
            open([] { return std::shared_ptr<DropBoxContextObject>(); });
        }
        runCommand(std::string("tap ") + c.row, 1);
        // Reset asks for confirmation before it does anything, while rebuild starts at once. The
        // titles are compared as strings, not as pointers.
        if (std::string(c.row) == DropboxTroubleShootingViewController::kResetTitle) runCommand("tap Continue", 1);
        ASSERT_TRUE(settleUntil([&] { return screen->lastFailure().has_value(); }, kPumpTimeoutSeconds, 0.1));
        settle(1);
        EXPECT_FALSE(hudShown());
        EXPECT_TRUE(screenIsOpen());
        EXPECT_NE(screen->lastFailure()->find(c.message), std::string::npos) << *screen->lastFailure();
        ASSERT_TRUE(alert());
        // Only the first 20 characters are looked for in the window, so the check does not depend
        // on how the alert lays out the rest.
        EXPECT_NE(windowText().find(c.message.substr(0, 20)), std::string::npos) << windowText();
        if (std::string(c.name) == "a file never sent") picture("dropbox-troubleshooting-error.png");
        if (c.started) {
            EXPECT_EQ(storeFileText(local("RootUserDocument/c_AA/i_BB/file")), "kept");
            EXPECT_TRUE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
        }
    }
}

TEST_F(DropboxTroubleShootingTest, CancellingTheResetChangesNothingAndContinuingClosesTheScreen) {
    ASSERT_TRUE(connectStore());
    writeMirrored("RootUserDocument/c_AA/i_BB/file", "kept");
    open(theStore());
    runCommand(std::string("tap ") + DropboxTroubleShootingViewController::kResetTitle, 1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title().value_or(""), "Notice");
    picture("dropbox-troubleshooting-reset.png");
    runCommand("tap Cancel", 1);
    EXPECT_TRUE(screenIsOpen());
    EXPECT_FALSE(alert());
    EXPECT_EQ(storeFileText(local("RootUserDocument/c_AA/i_BB/file")), "kept");
    // A row left selected after Cancel would stay highlighted although nothing is running.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());

    std::atomic<bool> refreshed{false};
    // Registered before the tap so that the notification cannot be missed. The flag is atomic, so
    // a handler called on another thread can set it.
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "REFRESH_DB", nullptr, [&](const platform::NSNotification&) { refreshed = true; });
    runCommand(std::string("tap ") + DropboxTroubleShootingViewController::kResetTitle, 1);
    runCommand("tap Continue", 1);
    EXPECT_TRUE(settleUntil([&] { return !screenIsOpen(); }, kPumpTimeoutSeconds, 0.1));
    // Read without a further wait, so the notification has to be posted before the screen closes.
    EXPECT_TRUE(refreshed);
    EXPECT_FALSE(screen->lastFailure());
    // The handler refers to a local variable and must be gone before the test returns. The checks
    // above are EXPECTs, so a failed one does not skip this line.
    platform::NSNotificationCenter::defaultCenter().removeObserver(observer);
}

}  // namespace
}  // namespace kestrin::test
