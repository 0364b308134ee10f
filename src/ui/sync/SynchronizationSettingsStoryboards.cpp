/*
 * Fills the storyboard registry with factories for the synchronisation settings screens and with
 * the transitions between them. A scene is filed under a storyboard name and an identifier, and
 * its factory makes a new controller at each call. Transitions name their source and destination
 * by those same identifiers, so both ends have to be registered under the storyboard that holds
 * the transition. The services passed in travel inside the factories to the screens that need
 * them.
 */
#include "ui/sync/SynchronizationSettingsStoryboards.h"

#include "platform/uikit/UIStoryboard.h"
#include "ui/sync/ContextManagerViewController.h"
#include "ui/sync/SettingRemoteStorageViewController.h"
#include "ui/sync/SettingSynchronizationViewController.h"
#include "ui/sync/SettingiCloud_FileExplorer.h"
#include "ui/sync/SettingiCloud_StartiCloud.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"
#include "ui/sync/SynchronizationExplanationTableViewController.h"

namespace kestrin {

void SynchronizationSettingsStoryboards::registerStoryboards(const SynchronizationSettingsServices& services) {
    using platform::UIStoryboard;
    using Explanation = SynchronizationExplanationTableViewController;
    // Captures nothing, so the same factory can serve both storyboards that offer the explanation.
    auto explanation = [](UIStoryboard&) { return std::make_shared<Explanation>(); };
    // The services are captured by value because the factory outlives this call; a captured
    // reference would dangle by the time a screen is made. The copies still share one installer
    // through its shared pointer.
    UIStoryboard::registerScene(
        ContextManagerViewController::kStoryboardName, ContextManagerViewController::kStoryboardIdentifier,
        [services](UIStoryboard&) { return std::make_shared<ContextManagerViewController>(services); }, true);
    UIStoryboard::registerScene(ContextManagerViewController::kStoryboardName, Explanation::kStoryboardIdentifier,
                                explanation);
    UIStoryboard::registerSegue(ContextManagerViewController::kStoryboardName,
                                ContextManagerViewController::kLearnMoreSegue,
                                ContextManagerViewController::kStoryboardIdentifier,
                                platform::UIStoryboardSegueKind::Show, Explanation::kStoryboardIdentifier);
    // The storyboard's name is taken from the file explorer's class, though the scene registered
    // here is the troubleshooting screen.
    UIStoryboard::registerScene(
        SettingiCloud_FileExplorer::kStoryboardName, SettingiCloud_TroubleShooting::kStoryboardIdentifier,
        [services](UIStoryboard&) { return std::make_shared<SettingiCloud_TroubleShooting>(services); });
    UIStoryboard::registerScene(SettingiCloud_FileExplorer::kStoryboardName, Explanation::kStoryboardIdentifier,
                                explanation);
    // The earlier settings: registered, opened by no code of the app.
    using Older = SettingSynchronizationViewController;
    UIStoryboard::registerScene(
        Older::kStoryboardName, Older::kStoryboardIdentifier,
        [](UIStoryboard&) { return std::make_shared<Older>(); }, true);
    UIStoryboard::registerScene(Older::kStoryboardName, SettingiCloud_StartiCloud::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<SettingiCloud_StartiCloud>(); });
    // The troubleshooting screen is registered a second time because the "Show" transition at the
    // end looks for its destination within the earlier settings' own storyboard.
    UIStoryboard::registerScene(
        Older::kStoryboardName, SettingiCloud_TroubleShooting::kStoryboardIdentifier,
        [services](UIStoryboard&) { return std::make_shared<SettingiCloud_TroubleShooting>(services); });
    UIStoryboard::registerScene(
        SettingRemoteStorageViewController::kStoryboardName, SettingRemoteStorageViewController::kStoryboardIdentifier,
        [](UIStoryboard&) { return std::make_shared<SettingRemoteStorageViewController>(); }, true);
    // Presented modally over the earlier settings, unlike the troubleshooting screen, whose
    // transition is of the kind Show.
    UIStoryboard::SegueDefinition stop;
    stop.identifier = Older::kStopiCloudSegue;
    stop.sourceScene = Older::kStoryboardIdentifier;
    stop.kind = platform::UIStoryboardSegueKind::PresentModally;
    stop.destinationScene = SettingiCloud_StartiCloud::kStoryboardIdentifier;
    UIStoryboard::registerSegue(Older::kStoryboardName, stop);
    UIStoryboard::registerSegue(Older::kStoryboardName, Older::kTroubleShootingSegue, Older::kStoryboardIdentifier,
                                platform::UIStoryboardSegueKind::Show,
                                SettingiCloud_TroubleShooting::kStoryboardIdentifier);
}

}  // namespace kestrin
