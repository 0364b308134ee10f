// The app as `main` puts it together: every screen registered at launch can
// be made, every segue leads between registered scenes, and every hook the
// shell calls is answered by a service.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/uikit/UIStoryboard.h"
#include "shell/AppComposition.h"
#include "platform/foundation/NSUserDefaults.h"
#include "shell/ShellHooks.h"
#include "shell/UpgradeManager.h"
#include "store/ContextObjectFactory.h"
#include "tests/shell/DoorAppFixture.h"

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

    // The screens the door and its tabs open by name are among them, and the
    // scenes kept for later callers.
    for (const auto& [storyboard, scene] : std::vector<std::pair<std::string, std::string>>{
             {AppDelegateIOS::kMainStoryboardName, "DoorViewController"},
             {AppDelegateIOS::kMainStoryboardName, "MainTabBarController"},
             {AppDelegateIOS::kMainStoryboardName, "EditCategoryTableViewController"},
             {"ItemStoryboard", "IconChooser"},
             {"NewItemCreation", "EssentialPreviewViewController"},
             {"BackupStoryBoard", "BackupAction"},
         }) {
        const auto identifiers = UIStoryboard::registeredSceneIdentifiers(storyboard);
        EXPECT_NE(std::find(identifiers.begin(), identifiers.end(), scene), identifiers.end())
            << storyboard << "/" << scene;
    }
}

// Hooks whose services come with the storage-account and cloud
// synchronisation, item sharing and the crash client: they keep their
// do-nothing defaults until then.
const std::set<std::string> kAwaitingTheirService = {
    "initDropBoxKey",
    "startActivityStatusManager",
    "handleDropboxAccountLinking",
    "handleCrashClientURL",
    "handleSharingLink",
    "manageiCloudAvailabilityAndAccountChange",
    "importPendingSharingLink",
    "startAllSynchronizations",
    "hideActivityStatusTemporarily",
    "showActivityStatusBack",
};

TEST_F(AppCompositionTest, EveryHookLeftIsAnsweredByAServiceAtStartUp) {
    ShellHooks hooks;
    AppComposition composition;
    composition.installServices(hooks);

    std::vector<std::string> unanswered;
    std::vector<std::string> answeredButListedAsAwaiting;
    size_t slots = 0;
    hooks.forEachSlot([&](const std::string& name, bool installed) {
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

TEST_F(AppCompositionTest, OpeningTheSmartViewsStoreRunsItsUpgradeOnceInstalled) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setBool(false, UpgradeManager::kSmartViewsUpgradeKey);
    ShellHooks hooks;
    AppComposition composition;
    composition.installServices(hooks);
    ContextObjectFactory::fileContextSmartViews(nullptr);
    EXPECT_TRUE(defaults->boolForKey(UpgradeManager::kSmartViewsUpgradeKey));
    ContextObjectFactory::setSmartViewsOpeningStep(nullptr);
}

TEST_F(AppCompositionTest, ASlotReadsAsInstalledOnlyWhileAServiceFunctionIsInIt) {
    ShellHooks hooks;
    auto installed = [&hooks](const std::string& slot) {
        bool found = false;
        hooks.forEachSlot([&](const std::string& name, bool isInstalled) {
            if (name == slot) found = isInstalled;
        });
        return found;
    };
    EXPECT_FALSE(installed("startAutomaticBackup"));
    hooks.startAutomaticBackup = [] { return true; };
    EXPECT_TRUE(installed("startAutomaticBackup"));
    EXPECT_FALSE(installed("countItemsMissingThumbnails"));
    hooks.countItemsMissingThumbnails = nullptr;
    EXPECT_FALSE(installed("countItemsMissingThumbnails"));
}

}  // namespace
}  // namespace kestrin::test
