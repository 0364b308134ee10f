/*
 * Registers the shell's scenes and the segues between them, so that controllers can later be made
 * by identifier. One factory serves both doors, and what tells the phone from the tablet is the
 * segue attached to each door's identifier. The storyboards of the smaller shell screens are
 * registered in the same call.
 */
#include "shell/MainStoryboard.h"

#include "platform/uikit/UIStoryboard.h"
#include "shell/AppDelegateIOS.h"
#include "shell/ClearColorSplitViewController.h"
#include "shell/CreditsTableViewController.h"
#include "shell/DoorViewController.h"
#include "shell/FirstLaunchWorkflowStoryboard.h"
#include "shell/MainTabBarController.h"
#include "shell/NoAdsWelcomeViewController.h"
#include "ui/browse/StoryboardNames.h"

namespace kestrin {

void MainStoryboard::registerStoryboard(const ShellDependencies& services) {
    using platform::UIStoryboard;
    const std::string name = kMainStoryboard;
    // The closure holds its own copy of the services, because doors are made after this call, when
    // the caller's reference may be gone.
    auto door = [services](UIStoryboard&) { return std::make_shared<DoorViewController>(services); };
    // The last argument makes this the initial scene; the tablet's door below is reached only by
    // its identifier.
    UIStoryboard::registerScene(name, kDoorIdentifier, door, true);
    UIStoryboard::registerScene(name, AppDelegateIOS::kIpadDoorIdentifier, door);
    UIStoryboard::registerScene(name, kTabBarIdentifier,
                                [](UIStoryboard&) { return std::make_shared<MainTabBarController>(); });
    UIStoryboard::registerScene(name, kSplitViewIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ClearColorSplitViewController>(); });

    UIStoryboard::SegueDefinition tabs;
    tabs.identifier = DoorViewController::kTabControllerSegue;
    tabs.sourceScene = kDoorIdentifier;
    tabs.kind = platform::UIStoryboardSegueKind::Embed;
    tabs.destinationScene = kTabBarIdentifier;
    tabs.containerViewTag = DoorViewController::kContainerViewTag;
    UIStoryboard::registerSegue(name, tabs);

    // Starts as a copy, so the embed kind and the container tag are shared by both segues.
    // Anything added to `tabs` above is inherited here unless it is overwritten.
    UIStoryboard::SegueDefinition split = tabs;
    split.identifier = DoorViewController::kIpadSplitViewSegue;
    split.sourceScene = AppDelegateIOS::kIpadDoorIdentifier;
    split.destinationScene = kSplitViewIdentifier;
    UIStoryboard::registerSegue(name, split);

    // The first-launch workflow the door presents without an installation.
    FirstLaunchWorkflowStoryboard::registerStoryboard(services.thumbnails);
    // The welcome shown after an unlock.
    NoAdsWelcomeViewController::registerStoryboard();
    // The credits the About screen pushes.
    CreditsTableViewController::registerStoryboard();
}

}  // namespace kestrin
