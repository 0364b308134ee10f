/*
 * Ties the screens of secured sharing to their scene names and segues, and builds the flow from
 * them. registerStoryboard() must run before securedSharingFlowForItems(), which looks the
 * storyboard up by name and gets its form from the registered factory. The factories each hold the
 * shared services, so these live as long as the registrations do.
 */
#include "ui/sharing/SharingStoryboard.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/sharing/SharingCodeTableViewController.h"
#include "ui/sharing/SharingTableController.h"
#include "ui/sharing/SharingTableViewController.h"

namespace kestrin {

void SharingStoryboard::registerStoryboard(std::shared_ptr<const SharingFlowServices> services) {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(kName, kSendingScene, [services](UIStoryboard&) {
        return std::make_shared<SharingTableController>(services);
    }, true);
    UIStoryboard::registerScene(kName, kOptionsScene, [services](UIStoryboard&) {
        return std::make_shared<SharingTableViewController>(services);
    });
    UIStoryboard::registerScene(kName, kCodeScene, [services](UIStoryboard&) {
        return std::make_shared<SharingCodeTableViewController>(services->pasteBoard);
    });
    // The screens perform these segues by their literal identifiers, so a name changed here must
    // also change in performSegueWithIdentifier() and prepareForSegue() of the source screen.
    UIStoryboard::registerSegue(kName, "SharingSetting", kSendingScene, platform::UIStoryboardSegueKind::Show,
                                kOptionsScene);
    UIStoryboard::registerSegue(kName, "SecureSharing2", kSendingScene, platform::UIStoryboardSegueKind::Show,
                                kCodeScene);
    UIStoryboard::registerSegue(kName, "SecureSharing3", kOptionsScene, platform::UIStoryboardSegueKind::Show,
                                kCodeScene);
}

std::shared_ptr<platform::UINavigationController> SharingStoryboard::securedSharingFlowForItems(
    const SharingFlowServices::Items& items) {
    auto storyboard = platform::UIStoryboard::storyboardWithName(kName);
    if (!storyboard) return nullptr;
    auto form = std::dynamic_pointer_cast<SharingTableController>(
        storyboard->instantiateViewControllerWithIdentifier(kSendingScene));
    // Null also results when the scene yields some other controller type.
    if (!form) return nullptr;
    // The items must be in place before the form's view loads, since viewDidLoad() counts them for
    // the prompt.
    form->selectedItems = items;
    return std::make_shared<platform::UINavigationController>(form);
}

}  // namespace kestrin
