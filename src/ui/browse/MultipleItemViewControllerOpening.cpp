// Opening an item tapped in the list or the grid: authentication first where
// the item cannot be read, then the full-screen viewer for pictures and
// videos, the item detail for everything else.

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "browser/URLInteractionController.h"
#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/TextFormat.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIStoryboard.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "ui/browse/ItemKeyAuthentication.h"
#include "ui/browse/MultipleItemViewController.h"

#include "ui/browse/ZoomInOutAnimator.h"
#include "ui/browse/ZoomPresentationController.h"
#include "ui/common/ZoomInOutAnimatorControllerTarget.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/edit/ItemDetailTableViewController.h"
#include "ui/edit/PrivateBrowserScreen.h"

namespace kestrin {

namespace {

// These two document types send an item to the full-screen viewer. Through isPictureOrVideo they
// decide the route of a tap, which items become viewer pages and which items lose the open quick
// action, so a new type added here changes all three.
constexpr int kDocTypeImage = 2;
constexpr int kDocTypeVideo = 6;
// The file kind passed to fileExistForType. An item without this file gets no viewer and takes no
// page, even when it is a picture or a video.
constexpr int kDocumentPreviewFile = 26;

bool isPictureOrVideo(ItemInterationController& item) {
    const int type = item.docType();
    return type == kDocTypeImage || type == kDocTypeVideo;
}

}  // namespace

void MultipleItemViewController::didSelectItemAtIndexPath(const IndexPath& path) {
    if (isItemDisableAtIndex(path)) return;
    openItemAtIndexPath(path);
}

// Asks the item for its availability first and acts on the code: 1 leads to the item's own key, 2
// to the category password, 0 goes on, and other values end the tap silently. The authentication
// paths only put up a screen and return; this method does not resume the opening afterwards.
void MultipleItemViewController::openItemAtIndexPath(const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    if (!item) return;
    const auto manager = doubleProtectedManager_;
    // The lambda takes its own shared copy of the manager, because
    // updateDoubleProtectionCategoryState replaces the member with a new object.
    const int availability =
        item->dataAvailability([manager](const ItemInterationController& i) { return manager->canBeOpen(i); });
    if (availability == 1) return authenticateItemIC(item);
    if (availability == 2) return authenticateDoubleProtectionForItemIC(item);
    if (availability != 0) return;
    // This stands after the availability test, so a tap on a locked item asks for authentication
    // even while editing, and only a readable item can have its check toggled. The check changes
    // before the bar and the child are refreshed, so both can pick up the new selection.
    if (isEditing()) {
        setCheckedAtIndexPath(!isIndexPathChecked(path), path);
        setNavigationBarButtonEditing(true);
        if (child_) child_->refreshData();
        return;
    }
    if (isPictureOrVideo(*item)) {
        openItemInFullscreenWithAnimationAtIndexPath(path);
    } else {
        openItemWithAnimationAtIndexPath(path);
    }
}

// True only for availability 0, the same condition under which openItemAtIndexPath goes past
// authentication. It shows nothing on screen, so it can be used as a plain test.
bool MultipleItemViewController::canOpenItemAtIndexPath(const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    if (!item) return false;
    const auto manager = doubleProtectedManager_;
    return item->dataAvailability([manager](const ItemInterationController& i) { return manager->canBeOpen(i); }) ==
           0;
}

// Builds the controller a tap would lead to without presenting it, and without testing
// availability; canOpenItemAtIndexPath answers that question. For a picture or video, the call
// also changes this container's viewer state, as fullScreenControllerForIndexPath records the
// viewer and its pages.
std::shared_ptr<platform::UIViewController> MultipleItemViewController::controllerForIndexPath(const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    if (!item) return nullptr;
    if (isPictureOrVideo(*item)) return fullScreenControllerForIndexPath(path);
    return itemDetailControllerForIndexPath(path);
}

// Returns the bare detail screen, whereas openItemWithAnimationAtIndexPath takes the storyboard's
// initial navigation controller with the detail on top. It reads dataModel_ without a test, so the
// caller must have checked it, as controllerForIndexPath does.
std::shared_ptr<platform::UIViewController> MultipleItemViewController::itemDetailControllerForIndexPath(
    const IndexPath& path) {
    auto board = platform::UIStoryboard::storyboardWithName(ItemDetailTableViewController::kStoryboardName);
    if (!board) return nullptr;
    auto detail = std::dynamic_pointer_cast<ItemDetailTableViewController>(
        board->instantiateViewControllerWithIdentifier(ItemDetailTableViewController::kStoryboardIdentifier));
    if (!detail) return nullptr;
    detail->setItemIC(dataModel_->itemICatIndexPath(path));
    detail->setCurrentlyPresentingCatIC(catIc_);
    if (child_) detail->setCustomPresentingController(child_->childViewController());
    return detail;
}

// The item, category and presenting controller are set on the detail inside the navigation
// controller, and only then is the navigation controller presented, so the detail has its data
// before it appears. Relies on openItemAtIndexPath having found the data model and the item.
void MultipleItemViewController::openItemWithAnimationAtIndexPath(const IndexPath& path) {
    auto board = platform::UIStoryboard::storyboardWithName(ItemDetailTableViewController::kStoryboardName);
    auto navigation = board ? std::dynamic_pointer_cast<platform::UINavigationController>(
                                  board->instantiateInitialViewController())
                            : nullptr;
    auto detail = navigation ? std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController())
                             : nullptr;
    // Any failed step above, from a missing storyboard to a top controller of another class,
    // leaves detail null and ends here.
    if (!detail) {
        DDLogError("The item detail is not available");
        return;
    }
    detail->setItemIC(dataModel_->itemICatIndexPath(path));
    detail->setCurrentlyPresentingCatIC(catIc_);
    if (child_) detail->setCustomPresentingController(child_->childViewController());
    presentModalyAnimatedIfNecessary(navigation);
}

// Creates the viewer and prepares what its delegate calls will need: this container as delegate,
// the protection callbacks, the page list and the starting page. It checks for a preview but not
// for the document type, so callers must have tested isPictureOrVideo first; otherwise the
// starting page would belong to a different item.
std::shared_ptr<CustomQuickLookController> MultipleItemViewController::fullScreenControllerForIndexPath(
    const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    if (!item || !item->fileExistForType(kDocumentPreviewFile)) return nullptr;
    auto board = platform::UIStoryboard::storyboardWithName(CustomQuickLookController::kStoryboardName);
    auto viewer = board ? std::dynamic_pointer_cast<CustomQuickLookController>(
                              board->instantiateViewControllerWithIdentifier(CustomQuickLookController::kStoryboardIdentifier))
                        : nullptr;
    if (!viewer) return nullptr;
    // From here on, presentViewControllerFromQuickLookIfNecessary puts its screens above this
    // viewer, until the reference is cleared on dismissal.
    customFullScreenPreviewController_ = viewer;
    viewer->setDelegate(std::static_pointer_cast<CustomQuickLookControllerDelegate>(self()));
    // The callbacks hold the manager that is current now. If updateDoubleProtectionCategoryState
    // installs another one later, this viewer still asks the one it was given.
    const auto manager = doubleProtectedManager_;
    viewer->setProtectionManager(
        {[manager](ItemInterationController& i) { return manager->isVisible(i); },
         [manager](ItemInterationController& i) { return manager->offuscatedTitleForItem(i); }});
    viewer->setCatIC(catIc_);
    if (child_) viewer->setCustomPresentingController(child_->childViewController());
    // The pages are the pictures and videos with a preview, in list order.
    pictureAndVideoItems_.clear();
    // The tag is used as the position in allItemICs, so both must follow the same order for the
    // right page to open.
    const size_t tapped = dataModel_->tagForIndexPath(path);
    const auto all = dataModel_->allItemICs();
    for (size_t i = 0; i < all.size(); ++i) {
        // The page number is the count of pages collected so far, so it has to be taken before the
        // tapped item is added. With a note, picture A, a login and video B in the list, a tap on
        // B gives tag 3; only A has been collected by then, so the index is 1, and B is then
        // stored at 1.
        if (i == tapped) viewer->setCurrentPageIndex(pictureAndVideoItems_.size());
        if (isPictureOrVideo(*all[i]) && all[i]->fileExistForType(kDocumentPreviewFile)) {
            pictureAndVideoItems_.push_back(all[i]);
        }
    }
    return viewer;
}

// The viewer is wrapped in a navigation controller, which
// animationControllerForPresentedController needs to find it and
// presentViewControllerFromQuickLookIfNecessary uses as presenter. Without a viewer, for instance
// when the preview file is missing, the tap does nothing.
void MultipleItemViewController::openItemInFullscreenWithAnimationAtIndexPath(const IndexPath& path) {
    auto viewer = fullScreenControllerForIndexPath(path);
    if (!viewer) return;
    presentFullscreenAnimatedIfNecessary(std::make_shared<platform::UINavigationController>(viewer));
}

void MultipleItemViewController::presentModalyAnimatedIfNecessary(
    const std::shared_ptr<platform::UIViewController>& controller) {
    // On the iPad the detail is a form sheet that cross-dissolves and gets no transitioning
    // delegate, so the zoom animator is not involved.
    if (SystemVersionManager::isIpad()) {
        controller->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
        controller->setModalTransitionStyle(platform::UIModalTransitionStyle::CrossDissolve);
    } else {
        // On a phone the detail zooms out of the tapped card.
        controller->setModalPresentationStyle(platform::UIModalPresentationStyle::Custom);
        controller->setTransitioningDelegate(self());
    }
    presentViewController(controller, true);
}

// Unlike the item detail, the viewer uses the custom zoom presentation on the iPad as well as on
// the phone.
void MultipleItemViewController::presentFullscreenAnimatedIfNecessary(
    const std::shared_ptr<platform::UIViewController>& controller) {
    controller->setModalPresentationStyle(platform::UIModalPresentationStyle::Custom);
    controller->setTransitioningDelegate(self());
    presentViewController(controller, true);
}

// UIKit asks for this when a controller with this container as transitioning delegate is
// presented. The zoom applies only if a navigation controller is presented and its top controller
// is a ZoomInOutAnimatorControllerTarget; a null result makes UIKit use its standard transition.
std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>
MultipleItemViewController::animationControllerForPresentedController(
    const std::shared_ptr<platform::UIViewController>& presented, const std::shared_ptr<platform::UIViewController>&,
    const std::shared_ptr<platform::UIViewController>&) {
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented);
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (!std::dynamic_pointer_cast<ZoomInOutAnimatorControllerTarget>(top)) return nullptr;
    auto animator = std::make_shared<ZoomInOutAnimator>();
    // The animator needs both ends of the zoom: the child showing the cards, and the screen being
    // opened.
    if (child_) animator->setMyCollectionViewController(child_->childViewController());
    animator->setMyDetailController(top);
    return animator;
}

std::shared_ptr<platform::UIPresentationController>
MultipleItemViewController::presentationControllerForPresentedViewController(
    const std::shared_ptr<platform::UIViewController>& presented,
    const std::shared_ptr<platform::UIViewController>& presenting, const std::shared_ptr<platform::UIViewController>&) {
    return std::make_shared<ZoomPresentationController>(presented, presenting);
}

// UIKit lets a controller present only one other at a time, so while the viewer is open a password
// screen or an alert must come from the viewer's side and not from this container.
void MultipleItemViewController::presentViewControllerFromQuickLookIfNecessary(
    const std::shared_ptr<platform::UIViewController>& controller) {
    std::shared_ptr<platform::UIViewController> presenter = self();
    if (customFullScreenPreviewController_) {
        // The viewer sits in its navigation controller, which presents above it.
        presenter = customFullScreenPreviewController_->navigationController();
        if (!presenter) presenter = customFullScreenPreviewController_;
    }
    presenter->presentViewController(controller, true);
}

// Reached for availability 1. An item qualifies for the passcode screen if its store has a context
// class or carries the name of the default store. Otherwise the user gets a warning.
void MultipleItemViewController::authenticateItemIC(const ItemIC& item) {
    auto store = item->DEPRECTATED_CONTEXT();
    auto defaultStore = ContextManagement::sharedInstance()->availableDefaultContext();
    const bool shared = store && store->contextClass() != nullptr;
    // Stores are compared by name, so two separate objects for the same store count as equal. A
    // missing store makes both flags false, which means store is known to be set after the test
    // below.
    const bool isDefault = store && defaultStore && store->name() == defaultStore->name();
    if (!shared && !isDefault) {
        // No other device can hand this key over: tell the user rather than
        // leave the tap without an answer.
        DDLogInfo("NOT EXPECTED CASE.");
        showMissingKeyWarning(store ? store->displayName() : std::string());
        return;
    }
    // The passcode screen of the device that wrote the item, named from its
    // key record; while the screen is not registered, the request is logged
    // and nothing opens.
    auto screen = ItemKeyAuthentication::makeScreen(store, ItemKeyAuthentication::keyRecordForItem(*item));
    if (!screen) {
        DDLogInfo("The passcode screen of another device was asked for; it is not available yet");
        return;
    }
    if (SystemVersionManager::isIpad()) screen->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    presentViewControllerFromQuickLookIfNecessary(screen);
}

// Puts the store's display name in place of %@ in the translated text; the name is empty when the
// item has no store. The alert goes through the quick-look helper because the viewer's delegate
// call can also lead here.
void MultipleItemViewController::showMissingKeyWarning(const std::string& storeName) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString("Warning"),
        TextFormat::fillFormat(platform::NSLocalizedString("The encryption key can't be accessed from %@. Check your "
                                                           "network connection and try again"),
                               {storeName}),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    presentViewControllerFromQuickLookIfNecessary(alert);
}

// Uses the item's own category, not catIc_, so the password asked for belongs to the item even if
// the list was opened on something else.
void MultipleItemViewController::authenticateDoubleProtectionForItemIC(const ItemIC& item) {
    enterCategoryPasscodeForCatIC(item->categoryIC());
}

// One login opens the browser at once, several bring up a sheet with one action per login, and
// none does nothing.
void MultipleItemViewController::openPrivateBrowserWithICForItemIC(const ItemIC& item) {
    if (!item || !PrivateBrowserScreen::isAvailable()) {
        DDLogInfo("The private browser was asked for; it is not available yet");
        return;
    }
    const auto logins = URLInteractionController::arrayOfICs(item, std::nullopt);
    if (logins.empty()) return;
    // The sheet's actions can outlive this container, so they hold it weakly and do nothing once
    // it is gone. The item is held strongly, as the browser still needs it when the user picks.
    std::weak_ptr<MultipleItemViewController> weak = sharedAs<MultipleItemViewController>();
    auto open = [weak, item](const std::shared_ptr<URLInteractionController>& login) {
        auto me = weak.lock();
        if (!me) return;
        if (auto browser = PrivateBrowserScreen::instantiate(login, item, item->title().value_or("")))
            me->presentViewController(browser, true);
    };
    if (logins.size() == 1) {
        open(logins.front());
        return;
    }
    // The main address and the web-site address: the user picks one.
    auto sheet = platform::UIAlertController::alertControllerWithTitle(item->title(), std::nullopt,
                                                                      platform::UIAlertControllerStyle::ActionSheet);
    for (const auto& login : logins) {
        sheet->addAction(platform::UIAlertAction::actionWithTitle(
            login->visibleURL(), platform::UIAlertActionStyle::Default,
            [open, login](platform::UIAlertAction&) { open(login); }));
    }
    sheet->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    // On the iPad UIKit shows an action sheet as a popover and raises an exception if it has no
    // anchor, so the source view must be set before presenting. Elsewhere the popover controller
    // can be null.
    if (auto popover = sheet->popoverPresentationController()) popover->setSourceView(view());
    presentViewController(sheet, true);
}

// The viewer asks for its pages by position in the list built by fullScreenControllerForIndexPath.
// An index past the end gives null, as does any index once the list is cleared on dismissal.
MultipleItemViewController::ItemIC MultipleItemViewController::CustomQuickLookControllerItemICAtIndex(
    CustomQuickLookController&, size_t index) {
    return index < pictureAndVideoItems_.size() ? pictureAndVideoItems_[index] : nullptr;
}

// Called from the viewer for the page it shows. Uses the same codes as openItemAtIndexPath, but an
// available item needs no action because it is already open. The password screens appear above the
// viewer.
void MultipleItemViewController::CustomQuickLookControllerNeedAuthenticationForItemIC(CustomQuickLookController&,
                                                                                      const ItemIC& item) {
    if (!item) return;
    const auto manager = doubleProtectedManager_;
    const int availability =
        item->dataAvailability([manager](const ItemInterationController& i) { return manager->canBeOpen(i); });
    if (availability == 2) authenticateDoubleProtectionForItemIC(item);
    else if (availability == 1) authenticateItemIC(item);
}

// Scrolls the list to the last viewed item before the dismissal starts, without animation, so the
// list is already in place when it comes into view. An absent item or item ID only skips the
// scrolling.
void MultipleItemViewController::CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController&,
                                                                          const ItemIC& item) {
    if (item) {
        if (auto id = item->itemID()) scrollToItemIDAnimated(*id, false);
    }
    pictureAndVideoItems_.clear();
    std::weak_ptr<MultipleItemViewController> weak = self();
    dismissViewControllerAnimated(true, [weak] {
        // The reference is dropped only when the animation has finished, as the viewer remains
        // presented until then.
        if (auto me = weak.lock()) me->customFullScreenPreviewController_ = nullptr;
    });
}

}  // namespace kestrin

namespace kestrin {

// ---- Quick-action tests asked by the child ----

bool MultipleItemViewController::supportActionAtIndex(const IndexPath& path) {
    // Quick actions are off while editing, when a tap means selecting. The other tests call this
    // one first and rely on true meaning that both the data model and the item exist, so they use
    // them without checking again.
    if (isEditing() || !dataModel_) return false;
    auto item = dataModel_->itemICatIndexPath(path);
    return item && doubleProtectedManager_->canBeOpen(*item);
}

bool MultipleItemViewController::supportBrowserActionAtIndex(const IndexPath& path) {
    return supportActionAtIndex(path) && dataModel_->itemICatIndexPath(path)->isMainURLAvailable();
}

bool MultipleItemViewController::supportCopyActionAtIndex(const IndexPath& path) {
    if (!supportActionAtIndex(path)) return false;
    // The password may be absent or present but empty; neither leaves anything to copy.
    auto password = dataModel_->itemICatIndexPath(path)->mainPassword();
    return password && !password->empty();
}

bool MultipleItemViewController::supportOpenActionAtIndex(const IndexPath& path) {
    if (!supportActionAtIndex(path)) return false;
    auto item = dataModel_->itemICatIndexPath(path);
    // Pictures and videos are left out even though they may have a file, since a tap already takes
    // them to the full-screen viewer.
    return item->hasFileDocument() && !isPictureOrVideo(*item);
}

// No item is disabled here, so didSelectItemAtIndexPath passes every tap on to
// openItemAtIndexPath.
bool MultipleItemViewController::isItemDisableAtIndex(const IndexPath&) { return false; }

}  // namespace kestrin
