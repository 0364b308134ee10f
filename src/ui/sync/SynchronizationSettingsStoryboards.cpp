#include "ui/sync/SynchronizationSettingsStoryboards.h"

#include "platform/uikit/UIStoryboard.h"
#include "ui/sync/ContextManagerViewController.h"
#include "ui/sync/SettingiCloud_TroubleShooting.h"
#include "ui/sync/SynchronizationExplanationTableViewController.h"

namespace kestrin {

void SynchronizationSettingsStoryboards::registerStoryboards(const SynchronizationSettingsServices& services) {
    using platform::UIStoryboard;
    using Explanation = SynchronizationExplanationTableViewController;
    auto explanation = [](UIStoryboard&) { return std::make_shared<Explanation>(); };
    UIStoryboard::registerScene(
        ContextManagerViewController::kStoryboardName, ContextManagerViewController::kStoryboardIdentifier,
        [services](UIStoryboard&) { return std::make_shared<ContextManagerViewController>(services); }, true);
    UIStoryboard::registerScene(ContextManagerViewController::kStoryboardName, Explanation::kStoryboardIdentifier,
                                explanation);
    UIStoryboard::registerSegue(ContextManagerViewController::kStoryboardName,
                                ContextManagerViewController::kLearnMoreSegue,
                                ContextManagerViewController::kStoryboardIdentifier,
                                platform::UIStoryboardSegueKind::Show, Explanation::kStoryboardIdentifier);
    UIStoryboard::registerScene(
        SettingiCloud_TroubleShooting::kStoryboardName, SettingiCloud_TroubleShooting::kStoryboardIdentifier,
        [services](UIStoryboard&) { return std::make_shared<SettingiCloud_TroubleShooting>(services); });
    UIStoryboard::registerScene(SettingiCloud_TroubleShooting::kStoryboardName, Explanation::kStoryboardIdentifier,
                                explanation);
}

}  // namespace kestrin
