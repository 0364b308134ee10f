/*
 * Registers how the receiving screens are made and linked, and closes them as one flow. The scene
 * factories share one receiver, so what one screen does to the pending share is seen by the next.
 * Registration has to come before a scene or segue of this storyboard is used.
 */
#include "ui/sharing/SharingImportStoryboard.h"

#include "items/CurrentCategoryManager.h"
#include "items/SectionCategoryDataSource.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/sharing/SharingCheckImportViewController.h"
#include "ui/sharing/SharingChooseCategoryViewController.h"
#include "ui/sharing/SharingImportViewController.h"

namespace kestrin {

void SharingImportStoryboard::registerStoryboard(std::shared_ptr<SharingReceiver> receiver,
                                                 CategoriesSource categories) {
    using platform::UIStoryboard;
    // An empty function would throw when called, so the default is put in before the chooser's
    // factory copies it.
    if (!categories)
        categories = [] {
            return SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews(
                CurrentCategoryManager::sharedInstance());
        };
    UIStoryboard::registerScene(kStoryboardName, kCheckImportIdentifier, [receiver](UIStoryboard&) {
        return std::make_shared<SharingCheckImportViewController>(receiver);
    });
    UIStoryboard::registerScene(kStoryboardName, kImportIdentifier, [receiver](UIStoryboard&) {
        return std::make_shared<SharingImportViewController>(receiver);
    });
    UIStoryboard::registerScene(kStoryboardName, kChooseCategoryIdentifier, [receiver, categories](UIStoryboard&) {
        // The source is called for each chooser made, not at registration, so the categories are
        // fetched when the screen is needed.
        return std::make_shared<SharingChooseCategoryViewController>(receiver, categories());
    });
    UIStoryboard::registerSegue(kStoryboardName, kItemAvailableSegue, kCheckImportIdentifier,
                                platform::UIStoryboardSegueKind::Show, kImportIdentifier);
    UIStoryboard::registerSegue(kStoryboardName, kChooseCategorySegue, kImportIdentifier,
                                platform::UIStoryboardSegueKind::Show, kChooseCategoryIdentifier);
}

// A screen outside a navigation controller falls back to its own presenter. When nothing presents
// it, a given completion runs at once, so the caller's next step is not lost.
void SharingImportStoryboard::closeFlow(platform::UIViewController& screen, std::function<void()> completion) {
    auto holder = screen.navigationController();
    auto presenter = holder ? holder->presentingViewController() : screen.presentingViewController();
    if (presenter) {
        presenter->dismissViewControllerAnimated(true, std::move(completion));
    } else if (completion) {
        completion();
    }
}

}  // namespace kestrin
