/*
 * Fills the storyboard registry with the scenes and segues of the first launch. One helper does
 * the registration and runs once for each storyboard name, so both names offer the same screens
 * and paths. Scenes are registered as factories, and the segues join them by identifier. The
 * welcome scene is the one whose factory carries data: the thumbnails object.
 */
#include "shell/FirstLaunchWorkflowStoryboard.h"

#include <string>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "shell/AboutKestrinController.h"
#include "shell/DataStorageController.h"
#include "shell/ConnectingToExternalStorageController.h"
#include "shell/ExplanationViewController.h"
#include "shell/FirstExternalAuthenticationController.h"
#include "shell/InfoPasswordSetup.h"
#include "shell/Kestrin3WelcomeViewController.h"
#include "shell/PrepareForPasswordController.h"
#include "shell/RestoreDataController.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "shell/WelcomController.h"

namespace kestrin {
namespace {

using platform::UIStoryboard;
using Kind = platform::UIStoryboardSegueKind;
using Board = FirstLaunchWorkflowStoryboard;

// For controllers that need nothing but default construction. The lambda ignores the storyboard
// and makes a new controller on each call.
template <class Controller>
UIStoryboard::Factory make() {
    return [](UIStoryboard&) { return std::make_shared<Controller>(); };
}

void registerUnder(const std::string& name, const std::shared_ptr<MissingThumbnails>& thumbnails) {
    // The trailing true marks this as the initial scene. The welcome is made through the board,
    // not directly, so that the factory registered under kWelcomeScene builds it and passes the
    // thumbnails; without a welcome there is no navigation controller either.
    UIStoryboard::registerScene(
        name, Board::kNavigationScene,
        [](UIStoryboard& board) -> std::shared_ptr<platform::UIViewController> {
            auto welcome = board.instantiateViewControllerWithIdentifier(Board::kWelcomeScene);
            if (!welcome) return nullptr;
            return std::make_shared<platform::UINavigationController>(welcome);
        },
        true);
    // The factory holds its own shared pointer, so the thumbnails object lives as long as the
    // registration, and the welcome screens of both storyboard names get the same one.
    UIStoryboard::registerScene(name, Board::kWelcomeScene, [thumbnails](UIStoryboard&) {
        return std::make_shared<WelcomController>(thumbnails);
    });
    UIStoryboard::registerScene(name, Board::kExplanationScene, make<ExplanationViewController>());
    UIStoryboard::registerScene(name, Board::kPasswordTypeScene, make<PrepareForPasswordController>());
    UIStoryboard::registerScene(name, Board::kPasswordStepScene, make<InfoPasswordSetup>());
    UIStoryboard::registerScene(name, Board::kStorageScene, make<DataStorageController>());
    UIStoryboard::registerScene(name, Board::kExternalAuthenticationScene, make<FirstExternalAuthenticationController>());
    UIStoryboard::registerScene(name, Board::kConnectingScene, make<ConnectingToExternalStorageController>());
    UIStoryboard::registerScene(name, Board::kThumbnailsScene, make<ThumbnailsGenerationInWorklowController>());
    UIStoryboard::registerScene(name, AboutKestrinController::kSceneIdentifier, make<AboutKestrinController>());
    UIStoryboard::registerScene(name, Board::kRestoreScene, make<RestoreDataController>());

    // Identifier, source scene and destination scene of each segue. A new user takes five:
    // welcome, explanation, passcode type, password step, storage, thumbnails. The password step
    // has a second exit that skips the storage choice, and a failed connection leads back to the
    // passcode type. The identifiers come from the controllers that perform the segues, so both
    // sides use the same constant.
    const struct {
        const char* identifier;
        const char* source;
        const char* destination;
    } segues[] = {
        {WelcomController::kNewUserSegue, Board::kWelcomeScene, Board::kExplanationScene},
        {WelcomController::kExistingUserSegue, Board::kWelcomeScene, Board::kRestoreScene},
        {ExplanationViewController::kSetupPasswordSegue, Board::kExplanationScene, Board::kPasswordTypeScene},
        {PrepareForPasswordController::kSetPasscodeSegue, Board::kPasswordTypeScene, Board::kPasswordStepScene},
        {InfoPasswordSetup::kUserHasAPasswordSegue, Board::kPasswordStepScene, Board::kStorageScene},
        {InfoPasswordSetup::kExistingUserHasAPasswordSegue, Board::kPasswordStepScene, Board::kThumbnailsScene},
        {DataStorageController::kCloudSetupFinishSegue, Board::kStorageScene, Board::kThumbnailsScene},
        {ConnectingToExternalStorageController::kAuthenticationIsSuccessfulSegue, Board::kConnectingScene,
         Board::kThumbnailsScene},
        {ConnectingToExternalStorageController::kConnectionFailedSegue, Board::kConnectingScene,
         Board::kPasswordTypeScene},
        // An existing user: a remote store is reached on the next screen; a
        // restored backup already set the passcode and goes to the last step.
        {RestoreDataController::kConnectToRemoteSegue, Board::kRestoreScene, Board::kConnectingScene},
        {RestoreDataController::kBackupIsImportedSegue, Board::kRestoreScene, Board::kThumbnailsScene},
    };
    for (const auto& segue : segues)
        UIStoryboard::registerSegue(name, segue.identifier, segue.source, Kind::Show, segue.destination);
}

}  // namespace

// Call this before either storyboard is instantiated, since the scenes are found through these
// registrations.
void FirstLaunchWorkflowStoryboard::registerStoryboard(const std::shared_ptr<MissingThumbnails>& thumbnails) {
    registerUnder(kName, thumbnails);
    registerUnder(kKestrinName, thumbnails);
    Kestrin3WelcomeViewController::registerStoryboard();
}

}  // namespace kestrin
