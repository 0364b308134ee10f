#pragma once

#include <memory>

namespace kestrin {

class MissingThumbnails;

// The storyboard of the first-launch workflow, registered under both names
// the app uses ("FirstLaunchWorkflow", "FirstLaunchWorkflow_Kestrin"): its
// initial scene is a navigation controller on the welcome screen, and its
// segues lead a new user through the explanation, the passcode type, the
// password step and the storage choice to the last step, and an existing
// user through the restore choice either to the connecting screen of a
// remote store or, once a backup is restored, to the last step. The
// product page is a scene of both. Also registers the version-3 welcome.
// Main thread.
class FirstLaunchWorkflowStoryboard {
public:
    static constexpr const char* kName = "FirstLaunchWorkflow";
    static constexpr const char* kKestrinName = "FirstLaunchWorkflow_Kestrin";
    // Scene identifiers.
    static constexpr const char* kNavigationScene = "FirstLaunchNavigation";
    static constexpr const char* kWelcomeScene = "WelcomController";
    static constexpr const char* kExplanationScene = "ExplanationViewController";
    static constexpr const char* kPasswordTypeScene = "PrepareForPasswordController";
    static constexpr const char* kPasswordStepScene = "InfoPasswordSetup";
    static constexpr const char* kStorageScene = "DataStorageController";
    static constexpr const char* kExternalAuthenticationScene = "FirstExternalAuthenticationController";
    static constexpr const char* kRestoreScene = "RestoreDataController";
    static constexpr const char* kConnectingScene = "ConnectingToExternalStorageController";
    static constexpr const char* kThumbnailsScene = "ThumbnailsGenerationInWorklowController";

    // `thumbnails` goes to the installation the welcome screen starts.
    static void registerStoryboard(const std::shared_ptr<MissingThumbnails>& thumbnails);
};

}  // namespace kestrin
