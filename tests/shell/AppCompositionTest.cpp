// The app as `main` puts it together: every screen registered at launch can
// be made, every segue leads between registered scenes, and every service
// the shell calls is made at start-up or listed as awaiting its service.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/AppComposition.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "shell/AwaitingServices.h"
#include "shell/ShellDependencies.h"
#include "shell/UpgradeManager.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/RemoteContextKind.h"
#include "store/ContextObjectFactory.h"
#include "store/UbiquitousItemAccess.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "sync/icloud-dropbox/UbiquityContainerItemAccess.h"
#include "tests/support/SettleUntil.h"
#include "tests/shell/DoorAppFixture.h"
#include "tests/shell/FakeShellServices.h"
#include "platform/uikit/UINavigationController.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/sharing/SharingSelectedItems.h"
#include "ui/sharing/SharingStoryboard.h"
#include "ui/sharing/SharingTableController.h"

namespace kestrin::test {
namespace {

using platform::UIStoryboard;

class AppCompositionTest : public DoorAppTest {};

TEST_F(AppCompositionTest, EveryRegisteredScreenIsMadeAndEverySegueLeadsToARegisteredScene) {
    UIStoryboard::resetRegistry();
    launch();
    const auto storyboards = UIStoryboard::registeredStoryboardNames();
    ASSERT_FALSE(storyboards.empty());

    std::vector<std::string> unresolved;
    for (const auto& name : storyboards) {
        const auto identifiers = UIStoryboard::registeredSceneIdentifiers(name);
        const std::set<std::string> known(identifiers.begin(), identifiers.end());
        auto board = UIStoryboard::storyboardWithName(name);
        ASSERT_TRUE(board) << name;
        for (const auto& identifier : identifiers) {
            if (!board->instantiateViewControllerWithIdentifier(identifier))
                unresolved.push_back("scene " + name + "/" + identifier + " makes no screen");
        }
        for (const auto& segue : UIStoryboard::registeredSegues(name)) {
            const std::string label = "segue " + name + "/" + segue.identifier;
            if (!segue.sourceScene.empty() && !known.count(segue.sourceScene))
                unresolved.push_back(label + " leaves the unknown scene " + segue.sourceScene);
            if (segue.destinationScene.empty() ? !segue.perform : !known.count(segue.destinationScene))
                unresolved.push_back(label + " leads to the unknown scene " + segue.destinationScene);
        }
    }
    EXPECT_TRUE(unresolved.empty()) << ::testing::PrintToString(unresolved);
    // A cloud store's troubleshooting leads to the container's explorer.
    const auto troubleshooting = UIStoryboard::registeredSegues("iCloudSettingStoryboard");
    EXPECT_TRUE(std::any_of(troubleshooting.begin(), troubleshooting.end(), [](const auto& segue) {
        return segue.identifier == "exploreFile" && segue.sourceScene == "troubleshooting" &&
               segue.destinationScene == "FileExplorer";
    }));

    // The screens the door and its tabs open by name are among them, and the
    // scenes kept for later callers.
    for (const auto& [storyboard, scene] : std::vector<std::pair<std::string, std::string>>{
             {kMainStoryboard, "DoorViewController"},
             {kMainStoryboard, "MainTabBarController"},
             {kMainStoryboard, "EditCategoryTableViewController"},
             {"ItemStoryboard", "IconChooser"},
             {"NewItemCreation", "EssentialPreviewViewController"},
             {"BackupStoryBoard", "BackupAction"},
             {"DropboxSettingStoryboard", "DropboxTroubleShootingViewController"},
             {"iCloudSettingStoryboard", "FileExplorer"},
         }) {
        const auto identifiers = UIStoryboard::registeredSceneIdentifiers(storyboard);
        EXPECT_NE(std::find(identifiers.begin(), identifiers.end(), scene), identifiers.end())
            << storyboard << "/" << scene;
    }
}

// Slots whose services come with the crash client: they keep their
// do-nothing defaults until then.
const std::set<std::string> kAwaitingTheirService = {
    "handleCrashClientURL",
};

TEST_F(AppCompositionTest, EveryHookLeftIsAnsweredByAServiceAtStartUp) {
    UbiquitousItemAccess::registerAccess(nullptr);
    AppComposition composition;
    composition.installServices();
    // The store's file information asks the cloud document container.
    EXPECT_TRUE(std::dynamic_pointer_cast<UbiquityContainerItemAccess>(UbiquitousItemAccess::registered()));

    std::vector<std::string> unanswered;
    std::vector<std::string> answeredButListedAsAwaiting;
    size_t slots = 0;
    composition.services().forEachSlot([&](const std::string& name, bool installed) {
        ++slots;
        const bool awaiting = kAwaitingTheirService.count(name) > 0;
        if (!installed && !awaiting) unanswered.push_back(name);
        if (installed && awaiting) answeredButListedAsAwaiting.push_back(name);
    });
    EXPECT_GT(slots, kAwaitingTheirService.size());
    EXPECT_TRUE(unanswered.empty()) << ::testing::PrintToString(unanswered);
    // A hook whose service has come is taken off the list above.
    EXPECT_TRUE(answeredButListedAsAwaiting.empty()) << ::testing::PrintToString(answeredButListedAsAwaiting);
}

// Sharing links handed to the app reach the sharing service, which keeps the
// pending share between links.
TEST_F(AppCompositionTest, SharingLinksGoToTheSharingService) {
    AppComposition composition;
    composition.installServices();
    const auto& handle = composition.services().awaiting->handleSharingLink;
    std::vector<bool> answers;
    const auto record = [&answers](bool pending) { answers.push_back(pending); };
    handle("kestrin://sharing/import?accessKey=123456", record);
    handle("kestrin://sharing/import?objectId=Ab12Cd34Ef&mail=bob@example.com", record);
    handle("kestrin://sharing/import?accessKey=654321", record);
    handle("kestrin://sharing/other?objectId=Ab12Cd34Ef&mail=bob@example.com", record);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true, false}));
}

// A sharing link opened while the vault is locked waits for the unlock; the
// door then presents the receiving screens, which start with the check.
TEST_F(AppCompositionTest, APendingShareBringsTheReceivingScreensAfterTheUnlock) {
    AppComposition composition;
    composition.installServices();
    auto awaiting = services->dependencies().awaiting;
    awaiting->handleSharingLink = composition.services().awaiting->handleSharingLink;
    awaiting->importPendingSharingLink = composition.services().awaiting->importPendingSharingLink;
    launch();
    bool pending = false;
    awaiting->handleSharingLink("kestrin://sharing/import?objectId=Ab12Cd34Ef&mail=bob@example.com",
                                [&pending](bool answer) { pending = answer; });
    ASSERT_TRUE(pending);
    EXPECT_FALSE(door->presentedViewController());
    unlock();
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(door->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), "SharingCheckImport");
    EXPECT_NE(screenText().find("Secured Sharing"), std::string::npos) << screenText();
}

// Secured sharing's storyboard comes with the sharing service: the share
// sheet opens its sending form by name, and its segues lead between its scenes.
TEST_F(AppCompositionTest, SecuredSharingOpensTheSendingFormOfItsStoryboard) {
    UIStoryboard::unregisterStoryboard(SharingStoryboard::kName);
    AppComposition composition;
    composition.installServices();
    const auto scenes = UIStoryboard::registeredSceneIdentifiers(SharingStoryboard::kName);
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "SharingTableView"), scenes.end());
    std::set<std::string> segues;
    for (const auto& segue : UIStoryboard::registeredSegues(SharingStoryboard::kName)) {
        segues.insert(segue.identifier);
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), segue.destinationScene), scenes.end()) << segue.identifier;
    }
    EXPECT_EQ(segues, (std::set<std::string>{"SharingSetting", "SecureSharing2", "SecureSharing3"}));
    auto flow = SharingStoryboard::securedSharingFlowForItems(SharingFlowServices::Items(2));
    ASSERT_TRUE(flow);
    auto form = std::dynamic_pointer_cast<SharingTableController>(flow->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->selectedItems.size(), 2u);
    // The share sheet reaches the same form by name and hands it its items.
    auto named = UIStoryboard::storyboardWithName(SharingStoryboard::kName)->instantiateViewControllerWithIdentifier("SharingTableView");
    auto receiver = std::dynamic_pointer_cast<SharingSelectedItems>(named);
    ASSERT_TRUE(receiver);
    receiver->setSelectedItems(SharingFlowServices::Items(3));
    EXPECT_EQ(std::dynamic_pointer_cast<SharingTableController>(named)->selectedItems.size(), 3u);
}

// Back from the background the app checks the cloud account as at start-up,
// with the composition's wiring: the same account changes nothing; another
// account, signed in while the app was away, unlinks the CloudKit store,
// keeps its registration and files, and tells the user.
TEST_F(AppCompositionTest, ReturningToTheForegroundChecksTheCloudAccount) {
    constexpr const char* kAccount = "kestrin.user@icloud.test";
    const auto signIn = [](const std::string& account) {
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = true;
        profile.iCloudAccountName = account;
        platform::DeviceProfile::setCurrent(profile);
    };
    AppComposition composition;
    composition.installServices();
    services->awaiting->manageiCloudAvailabilityAndAccountChange =
        composition.services().awaiting->manageiCloudAvailabilityAndAccountChange;
    signIn(kAccount);
    launch();
    unlock();
    auto kind = ContextObjectFactory::remoteKind(ContextObjectFactory::kCloudKit);
    ASSERT_TRUE(kind);
    std::optional<bool> linked;
    std::shared_ptr<ContextObject> store;
    kind->activateWithCompletion([&](bool ok, std::optional<std::string>, std::shared_ptr<ContextObject> s) {
        linked = ok;
        store = std::move(s);
    });
    ASSERT_TRUE(settleUntil([&] { return linked.has_value(); }));
    ASSERT_TRUE(*linked && store && store->accountID());
    const std::string accountID = *store->accountID();
    const std::string notice = platform::NSLocalizedString("icloud_account_changed_detection_message");
    EXPECT_NE(notice, "icloud_account_changed_detection_message") << "the string table has the text";

    struct Case {
        const char* name;
        const char* account;
        bool stillLinked;
    };
    for (const Case& c : {Case{"the same account", kAccount, true},
                          Case{"another account", "someone.else@icloud.test", false}}) {
        SCOPED_TRACE(c.name);
        run("background");
        signIn(c.account);
        run("foreground");
        settle();
        EXPECT_EQ(CloudKitContextUtils::cloudKitSettingActivated(), c.stillLinked);
        EXPECT_EQ(CloudKitContextUtils::cloudKitCurentLinkedAccountID() == accountID, c.stillLinked);
        EXPECT_EQ(store->isConnectedToRemoteServer(), c.stillLinked);
        const auto registry = platform::NSUserDefaults::standardUserDefaults()->objectForKey(
            CloudKitContextUtils::kAllContextTokensKey);
        ASSERT_TRUE(registry.dictionary());
        EXPECT_EQ(registry.dictionary()->count(accountID), 1u);
        EXPECT_TRUE(std::filesystem::exists(store->directoryPath()));
        EXPECT_EQ(screenText().find(notice) != std::string::npos, !c.stillLinked) << screenText();
    }
    picture("cloud-account-changed-at-return.png");
}

TEST_F(AppCompositionTest, OpeningTheSmartViewsStoreRunsItsUpgradeOnceInstalled) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(false, UpgradeManager::kSmartViewsUpgradeKey);
    AppComposition composition;
    composition.installServices();
    ContextObjectFactory::fileContextSmartViews(nullptr);
    EXPECT_TRUE(defaults->boolForKey(UpgradeManager::kSmartViewsUpgradeKey));
    ContextObjectFactory::setSmartViewsOpeningStep(nullptr);
}

// The launch opens every store; the smart-views store's opening makes the
// stored "All" view of an installation that has not had it yet, once.
TEST_F(AppCompositionTest, TheLaunchMakesTheStoredAllViewOnce) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(false, UpgradeManager::kSmartViewsUpgradeKey);
    auto allViews = [] {
        size_t count = 0;
        for (const auto& view : ContextManagement::sharedInstance()->getAllSmartViews())
            if (view->categoryId().value_or("") == "ALLCARDS") ++count;
        return count;
    };
    AppComposition composition;
    composition.installServices();
    launch();
    EXPECT_TRUE(defaults->boolForKey(UpgradeManager::kSmartViewsUpgradeKey));
    EXPECT_EQ(allViews(), 1u);
    // A later opening of the store finds the upgrade done.
    ContextObjectFactory::fileContextSmartViews(nullptr);
    EXPECT_EQ(allViews(), 1u);
    ContextObjectFactory::setSmartViewsOpeningStep(nullptr);
}

TEST_F(AppCompositionTest, ASlotReadsAsInstalledOnlyWhileAServiceFunctionIsInIt) {
    ShellDependencies services;
    services.awaiting = std::make_shared<AwaitingServices>();
    auto installed = [&services](const std::string& slot) {
        bool found = false;
        services.forEachSlot([&](const std::string& name, bool isInstalled) {
            if (name == slot) found = isInstalled;
        });
        return found;
    };
    EXPECT_FALSE(installed("startAllSynchronizations"));
    services.awaiting->startAllSynchronizations = [] {};
    EXPECT_TRUE(installed("startAllSynchronizations"));
    EXPECT_FALSE(installed("importPendingSharingLink"));
    services.awaiting->importPendingSharingLink = nullptr;
    EXPECT_FALSE(installed("importPendingSharingLink"));
    // A service reads as installed once it is there.
    EXPECT_FALSE(installed("thumbnails"));
    services.thumbnails = std::make_shared<FakeShellServices>();
    EXPECT_TRUE(installed("thumbnails"));
}

}  // namespace
}  // namespace kestrin::test
