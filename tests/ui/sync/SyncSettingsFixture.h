/*
 * Gives the synchronization settings tests a window, open local stores, and fakes for the remote
 * kinds and the installer, so that a test decides what each service answers. SetUp registers one
 * fake kind for each storage prefix and passes the storyboards a set of services whose closures
 * read the fixture's flags when called. link() then puts a store into a kind, host() shows a
 * screen and run() operates it by terminal commands. The fakes keep the callbacks they are given,
 * and work stays open until the test calls them. TearDown takes the shared registrations back.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/CoreSingletons.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/terminal/TerminalPresenter.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIWindow.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/RemoteContextKind.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "tests/support/TestPaths.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "ui/common/UIViewController+util.h"
#include "ui/sync/SynchronizationInstaller.h"
#include "ui/sync/SynchronizationSettingsServices.h"
#include "ui/sync/SynchronizationSettingsStoryboards.h"

namespace kestrin::test {

// A linked store of a remote kind whose service answers as the test says:
// unlinking (at once or when the test lets it end), and a forced
// synchronisation that reports what the test hands it.
class FakeLinkedStore : public ContextObject {
public:
    // Starts connected, so a test can tell afterwards whether a failed operation left the link
    // alone.
    explicit FakeLinkedStore(const std::string& name, bool cloudKit = false) : cloudKit_(cloudKit) {
        initInfoWithName(name);
        setIsConnectedToRemoteServer(true);
    }
    // The event is recorded before the answer, so a held unlink shows up too. With holdUnlink set
    // the completion waits in pendingUnlink; the test then has to call it, and unlinkSucceeds
    // plays no part.
    void specificDisconnectLogicWithCompletion(const Completion& completion) override {
        events.push_back("unlink");
        if (holdUnlink) {
            pendingUnlink = completion;
            return;
        }
        completion(unlinkSucceeds);
    }
    void removeSpecificInformation() override { events.push_back("erase"); }
    std::optional<std::string> removeWarningMessage() const override { return std::string("Unlink this account?"); }
    bool isCloudKit() const override { return cloudKit_; }
    // Neither callback is called here, so the synchronization runs until the test calls syncDone.
    // A second request replaces the callbacks of the first.
    void forceContextSyncWithProgress(const ProgressHandler& handler, const Completion& completion) override {
        events.push_back("force");
        syncProgress = handler;
        syncDone = completion;
    }

    bool unlinkSucceeds = true;
    bool holdUnlink = false;
    Completion pendingUnlink;
    ProgressHandler syncProgress;
    Completion syncDone;
    // Holds "unlink", "erase" and "force" in the order of the calls, so tests can compare
    // sequences and not just counts.
    std::vector<std::string> events;

private:
    bool cloudKit_;
};

// A remote kind whose linked store is the one the test gives.
class FakeLinkKind : public RemoteContextKind {
public:
    // A look-up by name finds nothing, even when a store is linked; the store is handed out by
    // availableContext() alone.
    std::shared_ptr<ContextObject> contextWithName(const std::string&) const override { return nullptr; }
    std::shared_ptr<ContextObject> availableContext() const override { return linked; }
    // Null until a test sets it, which stands for a kind without a started store.
    std::shared_ptr<ContextObject> linked;
};

// The installer's requests, in order ("screen:1:prevent", "reinstall:2"); the
// test ends them.
class RecordingInstaller : public SynchronizationInstaller {
public:
    std::shared_ptr<platform::UIViewController> installerScreen(SynchronizationInstallType type,
                                                                 bool preventDefaultCategoryCreation,
                                                                 std::function<void()> done) override {
        requests.push_back("screen:" + std::to_string(static_cast<int>(type)) +
                           (preventDefaultCategoryCreation ? ":prevent" : ":defaults"));
        // Kept instead of called, so the installer counts as unfinished until the test calls
        // finished.
        finished = std::move(done);
        auto screen = std::make_shared<platform::UIViewController>();
        screen->setTitle("Installer");
        return std::make_shared<platform::UINavigationController>(screen);
    }
    // The navigation controller is ignored and nothing is installed: the request is noted and both
    // callbacks are kept for the test.
    void reinstall(SynchronizationInstallType type, const std::shared_ptr<platform::UINavigationController>&,
                   Progress progressBlock, Completion completion) override {
        requests.push_back("reinstall:" + std::to_string(static_cast<int>(type)));
        progress = std::move(progressBlock);
        reinstalled = std::move(completion);
    }

    std::vector<std::string> requests;
    std::function<void()> finished;
    Progress progress;
    // Empty until reinstall() is called, so tests wait for it to be set before they go on.
    Completion reinstalled;
};

// The synchronisation settings' storyboards registered with a recording
// installer, fake kinds for the three locations, the local stores open, in a
// test window on a phone, used through the terminal front end.
class SyncSettingsTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        // The singletons are reset before the local stores start, so that state left by an earlier
        // test does not reach them.
        CoreSingletons::resetForTesting();
        ContextManagement::sharedInstance()->startAllDB();
        CloudKitAccountSpaceManager::resetSharedInstance();
        for (const char* prefix : {ContextObjectFactory::kCloudKit, ContextObjectFactory::kiCloud,
                                   ContextObjectFactory::kDropbox}) {
            // The map and the factory get the same kind, so a store that link() sets later is
            // found without registering again.
            kinds[prefix] = std::make_shared<FakeLinkKind>();
            ContextObjectFactory::registerRemoteKind(prefix, kinds[prefix]);
        }
        services.installer = installer;
        services.isBetaBuild = [this] { return beta; };
        services.hasUnsentChanges = [this](const ContextObject&) { return unsent; };
        SynchronizationSettingsStoryboards::registerStoryboards(services);
        // The returned observer is kept in a member so that TearDown can drop it; its block writes
        // to this fixture.
        refreshes = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            "REFRESH_DB", nullptr, [this](const platform::NSNotification&) { ++refreshCount; });
    }
    void TearDown() override {
        // Goes first, so that a refresh posted during the rest of the clean-up is no longer
        // counted.
        refreshes.reset();
        platform::DropboxFileSystem::setSharedFileSystem(nullptr);
        platform::DropboxAccountManager::setSharedManager(nullptr);
        platform::DropboxAccountManager::setAuthorizationPresenter(nullptr);
        DropboxLinkingUtil::reset();
        CloudKitAccountSpaceManager::resetSharedInstance();
        window.reset();
        kinds.clear();
        ContextObjectFactory::resetSharedInstance();
        CoreSingletons::resetForTesting();
        // The base fixture was set up first and is therefore taken down last.
        UIKitTestCase::TearDown();
    }

    // The prefix must be one that SetUp registered: for another one the map would create a null
    // kind, and the next line would dereference it. Linking the same prefix again replaces its
    // store.
    std::shared_ptr<FakeLinkedStore> link(const char* prefix, bool cloudKit = false) {
        auto store = std::make_shared<FakeLinkedStore>(std::string("Linked") + prefix, cloudKit);
        kinds[prefix]->linked = store;
        return store;
    }
    // Links a Dropbox account as a user would: the client's screen allows it
    // and its URL comes back.
    static bool linkDropbox() {
        platform::DropboxAccountManager::Authorize authorize;
        // The presenter has to be in place before the link is requested. It returns true, meaning
        // that the screen was shown, and keeps the answer function for the step below.
        platform::DropboxAccountManager::setAuthorizationPresenter(
            [&](platform::DropboxAccountManager::Authorize a) {
                authorize = std::move(a);
                return true;
            });
        DropboxLinkingUtil::initDropBoxKey();
        DropboxLinkingUtil::linkADropboxAccountFromController();
        // If the presenter was never called there is no answer to give, and the function returns
        // false unless an account was linked already.
        if (authorize) DropboxLinkingUtil::handleAccountLinkingWithURL(authorize(true, "grace@example.com"));
        // The presenter refers to the local authorize, so it has to be removed before this
        // function returns.
        platform::DropboxAccountManager::setAuthorizationPresenter(nullptr);
        return DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox();
    }
    static void setDefault(const char* key, bool on) {
        platform::NSUserDefaults::standardUserDefaults()->setBool(on, key);
    }
    // Makes the screen the root of a new navigation controller in a new window. A second call
    // replaces both members, which lets a test show several screens in turn.
    std::shared_ptr<platform::UINavigationController> host(const std::shared_ptr<platform::UIViewController>& screen) {
        navigation = std::make_shared<platform::UINavigationController>(screen);
        window = showInWindow(navigation);
        settle();
        return navigation;
    }
    void run(const std::string& command) {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        std::string error;
        // A command that fails is reported with its error, but the test goes on, so later checks
        // may fail as a consequence.
        EXPECT_TRUE(presenter.runCommand(command, &error)) << command << ": " << error;
        settle(1);
    }
    std::string screenText() {
        std::ostringstream out, err;
        platform::TerminalPresenter presenter{out, err};
        return presenter.currentScreen().text();
    }
    void screenshot(const std::string& name) {
        const auto folder = screenshotsFolder() / "ui-sync";
        std::filesystem::create_directories(folder);
        // Goes through run(), so a screenshot that cannot be taken fails the test. The name
        // "older-settings" ends up as ui-sync/older-settings.png.
        run("screenshot " + (folder / (name + ".png")).string());
    }
    // The screen presented on top of the window's screens, or its root.
    std::shared_ptr<platform::UIViewController> topPresented() const {
        // Follows the chain of presented screens to its end: with an alert over the navigation
        // controller the result is the alert, with nothing presented the root itself.
        if (!window) return nullptr;
        auto top = window->rootViewController();
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return top;
    }
    // The alert on top of the window's screens, or null.
    std::shared_ptr<platform::UIAlertController> shownAlert() const {
        // The cast also gives null when another kind of screen is on top, so an alert covered by
        // one is not found.
        return std::dynamic_pointer_cast<platform::UIAlertController>(topPresented());
    }
    static std::shared_ptr<platform::UIProgressHUD> shownHUD() {
        auto view = util::topView();
        // Without a top view there is no place to look, and the answer is the same null as for no
        // HUD.
        return view ? platform::UIProgressHUD::HUDForView(*view) : nullptr;
    }

    std::map<std::string, std::shared_ptr<FakeLinkKind>> kinds;
    // Made together with the fixture, so it already exists when SetUp puts it into the services;
    // tests and screens then share this one object.
    std::shared_ptr<RecordingInstaller> installer = std::make_shared<RecordingInstaller>();
    SynchronizationSettingsServices services;
    bool beta = false;
    bool unsent = false;
    int refreshCount = 0;
    std::shared_ptr<platform::NotificationObserver> refreshes;
    std::shared_ptr<platform::UINavigationController> navigation;
    std::shared_ptr<platform::UIWindow> window;
};

}  // namespace kestrin::test
