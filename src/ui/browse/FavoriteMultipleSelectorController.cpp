/*
 * Runs a search screen in which choosing an item marks it as a favourite, saves it and closes the
 * screen. viewDidLoad fixes the search view and an alphabetical display before the inherited
 * container loads, then puts a search bar on top. Text typed there goes into currentSearch_ and
 * the inherited refresh, which rebuilds the rows. A tap ends in setItemAtIndexPath, which
 * dismisses the screen first and stores the choice once that is done. Both ways out, choosing and
 * cancelling, post kRootControllerRefreshData.
 */
#include "ui/browse/FavoriteMultipleSelectorController.h"

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/browse/DisplayModeFactory.h"
#include "store/ErrorManagement.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin {

// The cast yields null when the storyboard gives nothing or an object of another class, and a
// plain instance is then made instead. A null manager is not passed on, so the selector keeps
// whatever it already has.
std::shared_ptr<FavoriteMultipleSelectorController> FavoriteMultipleSelectorController::selectorWithManager(
    std::shared_ptr<DoubleProtectedAuthenticationManager> manager) {
    std::shared_ptr<FavoriteMultipleSelectorController> selector;
    if (auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName)) {
        selector = std::dynamic_pointer_cast<FavoriteMultipleSelectorController>(
            board->instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
    }
    if (!selector) selector = std::make_shared<FavoriteMultipleSelectorController>();
    if (manager) selector->setDoubleProtectedManager(std::move(manager));
    return selector;
}

void FavoriteMultipleSelectorController::viewDidLoad() {
    // Fixed before the container loads: the search view, listed alphabetically.
    catIc_ = CategoryInteractionController::CategoryInteractionControllerSmartView(kSmartViewSearch);
    previousCatIcID_ = catIc_->catID();
    smartViewType_ = kSmartViewSearch;
    overrideDisplay_ = DisplayModeFactory::alphabeticalList(true);
    MultipleItemViewController::viewDidLoad();

    setTitle(platform::NSLocalizedString("Add to Favorites"));
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    // The image is made fully transparent so that the white background set above shows through. It
    // is used unchecked, so backgroundImageView_ has to exist once the inherited viewDidLoad has
    // returned.
    backgroundImageView_->setAlpha(0);
    const auto bounds = view()->bounds();
    searchBar_ = std::make_shared<platform::UISearchBar>();
    // This frame is provisional: viewDidLayoutSubviews moves the bar below the top layout guide,
    // whose length is only settled at layout.
    searchBar_->setFrame(platform::CGRectMake(0, 0, bounds.size.width, kSearchBarHeight));
    searchBar_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    searchBar_->setTintColor(AppearanceManager::sharedInstance()->mainTintColor());
    // shared_from_this needs a controller already owned by a shared_ptr, so this setup cannot move
    // into a constructor. The inner cast goes down to this class, the outer one up to its delegate
    // base.
    searchBar_->setDelegate(std::static_pointer_cast<platform::UISearchBarDelegate>(
        std::static_pointer_cast<FavoriteMultipleSelectorController>(shared_from_this())));
    view()->addSubview(searchBar_);
    refreshUI();
}

void FavoriteMultipleSelectorController::viewDidLayoutSubviews() {
    MultipleItemViewController::viewDidLayoutSubviews();
    // Placed anew at each layout pass, because the guide's length and the view's width change with
    // bars and rotation.
    searchBar_->setFrame(
        platform::CGRectMake(0, topLayoutGuide()->length(), view()->bounds().size.width, kSearchBarHeight));
}

void FavoriteMultipleSelectorController::viewDidAppear(bool animated) {
    MultipleItemViewController::viewDidAppear(animated);
    searchBar_->becomeFirstResponder();
}

void FavoriteMultipleSelectorController::searchBarTextDidChange(platform::UISearchBar&, const std::string& text) {
    // Stored before the refresh, so that the model is rebuilt with the new text and not the
    // previous one.
    currentSearch_ = text;
    refreshModelUsingCacheData(true);
    refreshUI();
}

// A path without an item, or a model not yet there, counts as not disabled; setItemAtIndexPath
// makes its own check and ignores such a path.
bool FavoriteMultipleSelectorController::isItemDisableAtIndex(const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    return item && item->isFavorite();
}

void FavoriteMultipleSelectorController::setItemAtIndexPath(const IndexPath& path) {
    auto item = dataModel_ ? dataModel_->itemICatIndexPath(path) : nullptr;
    if (!item) return;
    // An existing favourite only brings up a message: nothing is saved and the picker stays open
    // for another choice.
    if (item->isFavorite()) {
        util::displayInformationMessage(*this,
                                        platform::NSLocalizedString("This item makes already part of your \"Favorites\"."));
        return;
    }
    auto presenter = presentingViewController();
    // Captures the item and not the controller, since this runs after the dismissal, when the
    // controller may be gone.
    auto dismiss = [item] {
        item->setFavorite(true);
        platform::Error error;
        if (!item->commitChangesWithChangeNotification(false, &error)) {
            ErrorManagement::displayCriticalError(error, "save DB");
        }
        // Posted after the flag is set and the commit has been tried, so that observers do not
        // reload the earlier state.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRootControllerRefreshData);
    };
    // With no presenter there is no dismissal to wait for, and the work is done at once.
    if (presenter) presenter->dismissViewControllerAnimated(true, dismiss);
    else dismiss();
}

// Ignores its argument: editing or not, the bar has Cancel on the left and nothing on the right.
// The handler holds the controller weakly, because the controller owns the navigation item that
// keeps the button, and a strong capture would close a cycle.
void FavoriteMultipleSelectorController::setNavigationBarButtonEditing(bool) {
    std::weak_ptr<FavoriteMultipleSelectorController> weak =
        std::static_pointer_cast<FavoriteMultipleSelectorController>(shared_from_this());
    auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
    cancel->setTargetAction(weak, "cancelButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancelButtonPressed();
    });
    navigationItem()->setLeftBarButtonItem(cancel);
    navigationItem()->setRightBarButtonItems({});
}

void FavoriteMultipleSelectorController::cancelButtonPressed() {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(kRootControllerRefreshData);
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

// Replaces the manager received through selectorWithManager with a new one before refreshing, so
// the refresh already works with the new one. Only this screen's pointer changes; the opener's
// manager is left as it is.
void FavoriteMultipleSelectorController::lockDoorWillOpen() {
    doubleProtectedManager_ = std::make_shared<DoubleProtectedAuthenticationManager>();
    refreshData();
}

}  // namespace kestrin
