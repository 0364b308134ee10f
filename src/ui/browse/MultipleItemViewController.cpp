/*
 * Hosts a list or grid of a category's items as a child controller and keeps it supplied. A
 * refresh fetches the items into `fullResult_`, groups and sorts them into `dataModel_` by the
 * current display mode, then has the child redraw and chooses between items, message and spinner.
 * Search results replace the model later, on the main thread, if no newer search has started.
 * Notifications about items, categories and display mode lead back into the same refresh. Subviews
 * and observers are made in viewDidLoad, by which time a shared_ptr must own the screen.
 */
#include "ui/browse/MultipleItemViewController.h"

#include <algorithm>

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "common/NSObject+Dispatch.h"
#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "items/ItemStatusManager.h"
#include "items/SearchManager.h"
#include "store/ContextObject+FileChanges.h"
#include "ui/browse/DisplayModePickerTableViewController.h"
#include "ui/browse/ItemCollectionViewController.h"
#include "ui/browse/ItemListViewController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/ItemShareSheet.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"
#include "ui/browse/CategoryItemChange.h"
#include "ui/browse/DeletedItemScreens.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/StoryboardNames.h"

namespace kestrin {

namespace {
constexpr double kCrossFadeDuration = 0.3;
}  // namespace

MultipleItemViewController::MultipleItemViewController()
    : doubleProtectedManager_(std::make_shared<DoubleProtectedAuthenticationManager>()) {
    // The items start below the bars.
    setEdgesForExtendedLayout(platform::UIRectEdgeNone);
}

MultipleItemViewController::~MultipleItemViewController() = default;

// Needs a shared_ptr that already owns the screen: shared_from_this throws otherwise, so this
// cannot be used in the constructor.
std::shared_ptr<MultipleItemViewController> MultipleItemViewController::self() {
    return std::static_pointer_cast<MultipleItemViewController>(shared_from_this());
}

// ---- Lifecycle ----

void MultipleItemViewController::viewDidLoad() {
    iPhoneIpadViewController::viewDidLoad();
    isFirstTimeViewDidLayoutSubviews_ = true;
    searchInProgress_ = false;
    auto root = view();
    root->setClipsToBounds(true);
    root->setBackgroundColor(platform::UIColor::clearColor());
    const auto bounds = root->bounds();
    const auto flexible = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;

    // Subviews added later lie on top: the picture at the back, then the items' container, then
    // the message and the spinner.
    backgroundImageView_ = std::make_shared<platform::UIImageView>();
    backgroundImageView_->setFrame(bounds);
    backgroundImageView_->setAutoresizingMask(flexible);
    backgroundImageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    root->addSubview(backgroundImageView_);

    detailView_ = std::make_shared<platform::UIView>();
    detailView_->setFrame(bounds);
    detailView_->setAutoresizingMask(flexible);
    detailView_->setBackgroundColor(platform::UIColor::clearColor());
    root->addSubview(detailView_);

    messageLabel_ = std::make_shared<platform::UILabel>();
    // Centred, 20 in from the sides: in a view of 320 by 480 it is 280 wide and runs from y 180 to
    // 300. The flexible margins keep its height when the view is resized.
    messageLabel_->setFrame(platform::CGRectMake(20, bounds.size.height / 2 - 60, bounds.size.width - 40, 120));
    messageLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                       platform::UIViewAutoresizingFlexibleTopMargin |
                                       platform::UIViewAutoresizingFlexibleBottomMargin);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    messageLabel_->setFont(customBody());
    messageLabel_->setHidden(true);
    root->addSubview(messageLabel_);

    spinner_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    spinner_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
    spinner_->setHidden(true);
    root->addSubview(spinner_);

    // The order counts from here: the mode picks the child, the child must be in place for
    // refreshData to redraw it, and refreshUI writes to the label and spinner made above.
    registerNotifications();
    currentDisplayMode_ = DisplayModeFactory::currentDisplayMode();
    if (auto child = generateViewControllerForMultipleViewControllerForDisplayMode(*currentDisplayMode())) {
        child->setParentController(self());
        child->setChildEditing(isEditing());
        presentDetailController(child);
    }
    refreshData();
    setNavigationBarButtonEditing(isEditing());
    // A category set before the view loaded gets its protection panel now.
    if (catIc_ && catIc_->isDoubleProtected() && !isEditing()) updateDoubleProtectionCategoryState();
}

void MultipleItemViewController::viewWillAppear(bool animated) {
    iPhoneIpadViewController::viewWillAppear(animated);
    // The Favorites view always shows its forced mode, whatever was picked meanwhile.
    if (catIc_ && catIc_->smartViewType() == kSmartViewFavorites) displayModeHasChangedAnimated(false);
}

void MultipleItemViewController::viewDidAppear(bool animated) {
    iPhoneIpadViewController::viewDidAppear(animated);
    if (SystemVersionManager::isIpad()) setNavigationBarButtonEditing(isEditing());
}

void MultipleItemViewController::viewDidLayoutSubviews() {
    iPhoneIpadViewController::viewDidLayoutSubviews();
    // The items start below the bars over the view.
    if (detailView_) {
        const auto bounds = view()->bounds();
        // With bars ending at 64 and an inset of 44, a view 480 high gives the items 372 from y
        // 108. A view shorter than `top` gives height 0, not a negative one.
        const double top = topLayoutGuide()->length() + contentTopInset();
        detailView_->setFrame(platform::CGRectMake(0, top, bounds.size.width, std::max(0.0, bounds.size.height - top)));
    }
    // The offset is put back once, in the first layout pass and while editing; later passes, as
    // after a rotation, leave the scroll position alone.
    if (!isFirstTimeViewDidLayoutSubviews_) return;
    if (isEditing() && child_) child_->setScrollingOffset(initialOffset_);
    isFirstTimeViewDidLayoutSubviews_ = false;
}

void MultipleItemViewController::setEditing(bool editing, bool animated) {
    iPhoneIpadViewController::setEditing(editing, animated);
    if (child_) child_->setChildEditing(editing);
}

// ---- Category and display mode ----

void MultipleItemViewController::setCatIc(const CategoryIC& category) {
    // Categories are compared by identifier, not by controller. Setting "A" again with a new
    // controller stores that controller but keeps the display override and scroll offset; going
    // from "A" to "B" runs the resets below.
    const auto newID = category ? category->catID() : std::nullopt;
    const bool same = newID == previousCatIcID_;
    catIc_ = category;
    previousCatIcID_ = newID;
    standsInForACategory_ = false;
    if (!category || same) return;
    // Favorites and search force a mode of their own; other categories drop the override, so that
    // currentDisplayMode falls back to the picked one.
    switch (category->smartViewType()) {
        case kSmartViewFavorites: overrideDisplay_ = DisplayModeFactory::modeForFavorite(); break;
        case kSmartViewSearch: overrideDisplay_ = DisplayModeFactory::modeForActiveSearch(); break;
        default: overrideDisplay_ = nullptr; break;
    }
    initialOffset_ = {};
    if (child_) child_->setScrollingOffset(initialOffset_);
    updateDoubleProtectionCategoryState();
    // A scroll cut short by the change may not reach endScrolling, so the thumbnail lock is
    // released here too.
    ItemStatusManager::sharedInstance()->lockItemForThumbnailGeneration(false);
    ItemStatusManager::sharedInstance()->resetItemInError();
}

// A forced mode wins over the stored one; the factory's serves until viewDidLoad or the picker has
// stored a mode.
std::shared_ptr<DisplayMode> MultipleItemViewController::currentDisplayMode() const {
    if (overrideDisplay_) return overrideDisplay_;
    if (currentDisplayMode_) return currentDisplayMode_;
    return DisplayModeFactory::currentDisplayMode();
}

// Thumbnail mode gets the grid, other modes the list. The answer is null when the storyboard or a
// controller able to draw items cannot be had, so callers must test it. They also set the parent
// controller and the editing state.
MultipleItemViewController::Child MultipleItemViewController::generateViewControllerForMultipleViewControllerForDisplayMode(
    const DisplayMode& mode) {
    auto board = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
    if (!board) return nullptr;
    auto controller = board->instantiateViewControllerWithIdentifier(
        mode.type() == DisplayMode::kTypeThumbnail ? ItemCollectionViewController::kStoryboardIdentifier : ItemListViewController::kStoryboardIdentifier);
    auto child = std::dynamic_pointer_cast<MultipleItemViewControllerProtocol>(controller);
    if (!child && controller) DDLogError("The item container's child does not draw items");
    return child;
}

// Swaps children without a fade, in the order UIKit's containment asks for: the old one is told
// before its view is removed, the new one after its view is in. `child` must not be null and
// detailView_ must exist.
void MultipleItemViewController::presentDetailController(const Child& child) {
    if (child_) {
        auto old = child_->childViewController();
        old->willMoveToParentViewController(nullptr);
        old->view()->removeFromSuperview();
        old->removeFromParentViewController();
    }
    auto controller = child->childViewController();
    addChildViewController(controller);
    auto childView = controller->view();
    childView->setFrame(detailView_->bounds());
    childView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                   platform::UIViewAutoresizingFlexibleHeight);
    detailView_->addSubview(childView);
    child_ = child;
    controller->didMoveToParentViewController(self());
}

void MultipleItemViewController::displayModeHasChangedAnimated(bool animated) {
    // The model comes first, since the mode decides its grouping and sort. The child is then
    // replaced even if the new mode uses the same kind of controller.
    refreshModelUsingCacheData(false);
    refreshBackground();
    setNavigationBarButtonEditing(isEditing());
    auto child = generateViewControllerForMultipleViewControllerForDisplayMode(*currentDisplayMode());
    if (!child) return;
    child->setParentController(self());
    child->setChildEditing(isEditing());
    // With no old child there is nothing to fade from. Before the view is loaded there is no
    // detailView_ either, so the new child is just kept.
    if (!child_ || !isViewLoaded()) {
        if (isViewLoaded()) presentDetailController(child);
        else child_ = child;
        return;
    }
    auto old = child_->childViewController();
    auto fresh = child->childViewController();
    // Replaced before the fade, so that a refresh or editing change arriving meanwhile reaches the
    // new child.
    child_ = child;
    old->willMoveToParentViewController(nullptr);
    addChildViewController(fresh);
    auto freshView = fresh->view();
    freshView->setAlpha(0);
    freshView->setFrame(detailView_->bounds());
    freshView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                   platform::UIViewAutoresizingFlexibleHeight);
    detailView_->addSubview(freshView);
    auto oldView = old->view();
    std::weak_ptr<MultipleItemViewController> weak = self();
    platform::UIView::animateWithDuration(
        animated ? kCrossFadeDuration : 0.0,
        [freshView, oldView] {
            freshView->setAlpha(1.0);
            oldView->setAlpha(0.0);
        },
        [weak, old, oldView, fresh](bool) {
            // The old child stays in place until the fade ends, or it would vanish at once. The
            // block keeps both controllers alive that long, but holds the screen weakly.
            oldView->removeFromSuperview();
            old->removeFromParentViewController();
            if (auto me = weak.lock()) fresh->didMoveToParentViewController(me);
        });
    child_->refreshData();
}

void MultipleItemViewController::DisplayModePickerControllerDidChangedDisplayMode(
    DisplayModePickerTableViewController& picker, const std::shared_ptr<DisplayMode>& mode) {
    // Stored even while a forced mode is in use; the choice then shows once a category without an
    // override is set.
    currentDisplayMode_ = mode;
    displayModeHasChanged();
    fitDisplayModePopover(picker);
}

// ---- Model and refresh ----

void MultipleItemViewController::refreshData() {
    refreshModelUsingCacheData(false);
    if (catIc_ && catIc_->catID()) refreshUI();
}

// Sets the category here and in the shared manager, and on iPad tells whoever listens for the
// refresh. A null category clears this screen's and leaves the manager's as it was.
void MultipleItemViewController::showAsCurrent(const CategoryIC& category) {
    setCatIc(category);
    if (!category) return;
    CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category);
    if (SystemVersionManager::isIpad()) {
        platform::NSNotificationCenter::defaultCenter().postNotificationName(kRefreshDataOnIpad);
    }
}

void MultipleItemViewController::refreshModelUsingCacheData(bool useCache) {
    // The category on first use, or again after a switch between the real and the decoy vault.
    const bool fake = ContextManagement::sharedInstance()->fakeSafeState();
    // A smart view is kept across a switch of vault, while a plain category is looked up anew.
    const bool mustLoad = !catIc_ || (!catIc_->isSmartView() && lastFakeState_ != fake);
    if (mustLoad) {
        lastFakeState_ = fake;
        if (smartViewType_ != kSmartViewNone) {
            setCatIc(CategoryInteractionController::CategoryInteractionControllerSmartView(smartViewType_));
        } else {
            auto manager = CurrentCategoryManager::sharedInstance();
            auto last = manager->getLastCurrentCategoryIC();
            showAsCurrent(last);
            // Set after showAsCurrent, because setCatIc clears it. It holds when a smart view was
            // opened while the vault had no first category.
            standsInForACategory_ = last && last->isSmartView() && !manager->firstCategoryIC();
        }
    } else if (standsInForACategory_) {
        // The vault's first category has come (a store filled after the list
        // opened): it opens, as it would have had it been there at first.
        if (auto first = CurrentCategoryManager::sharedInstance()->firstCategoryIC()) showAsCurrent(first);
    }
    // With `useCache` the caller must already have updated fullResult_ and the protection manager,
    // as refreshDataAfterChangeOfItem does.
    if (!useCache) {
        fullResult_ = catIc_ ? catIc_->itemICInCategory() : ItemICList();
        doubleProtectedManager_->refreshData();
    }
    auto mode = currentDisplayMode();
    const bool favorites = catIc_ && catIc_->smartViewType() == kSmartViewFavorites;
    const auto sort = favorites ? mode->sortingFavoriteDescriptor() : mode->sortingDescriptor();
    // The search view starts from an empty model, and its fetched items are what launchSearch
    // searches in. With a term set, the results replace this model later.
    if (catIc_ && catIc_->smartViewType() == kSmartViewSearch) {
        dataModel_ = DetailViewSectionModel::modelSectionContentFromList(ItemICList(), mode->groupingKey(), sort);
        if (currentSearch_ && !currentSearch_->empty()) launchSearch();
    } else {
        // Controllers are made for the rows shown, not for the whole list.
        dataModel_ = DetailViewSectionModel::modelSectionContentFromList(fullResult_, mode->groupingKey(), sort);
    }
    dataModel_->setAssociatedCatIc(catIc_);
}

void MultipleItemViewController::refreshDataAfterChangeOfItem(const std::string& itemID) {
    // The category is loaded by the whole refresh on first use and after a
    // switch of vault; the search view holds no fetched items of its own.
    const bool fake = ContextManagement::sharedInstance()->fakeSafeState();
    const bool mustLoad = !catIc_ || (!catIc_->isSmartView() && lastFakeState_ != fake);
    std::optional<ItemICList> changed;
    if (!mustLoad && catIc_->smartViewType() != kSmartViewSearch)
        changed = CategoryItemChange::apply(*catIc_, fullResult_, itemID);
    // No list, as opposed to an empty one, means the change was not applied to the items already
    // held, so everything is fetched again.
    if (!changed) {
        refreshData();
        return;
    }
    fullResult_ = std::move(*changed);
    doubleProtectedManager_->refreshData();
    refreshModelUsingCacheData(true);
    if (catIc_ && catIc_->catID()) refreshUI();
}

void MultipleItemViewController::refreshUI() {
    // The label and spinner exist from viewDidLoad on; a refresh before that updates the model
    // alone.
    if (!isViewLoaded()) return;
    refreshBackground();
    setNavigationBarButtonEditing(isEditing());
    if (child_) child_->refreshData();
    // A page of the viewer whose item went away closes it.
    if (customFullScreenPreviewController_) {
        // A page without a category identifier counts as gone. One is enough, so the viewer is
        // dismissed once and the loop stops.
        for (const auto& page : pictureAndVideoItems_) {
            if (!page->categoryID()) {
                dismissViewControllerAnimated(true);
                break;
            }
        }
        if (customFullScreenPreviewController_) customFullScreenPreviewController_->reloadData();
    }
    // No model, as right after a new search term, counts as 0 items. Items hide message and
    // spinner; an empty category shows its long description; an empty search shows the spinner
    // while it runs and "No result" afterwards.
    const size_t count = dataModel_ ? dataModel_->itemCount() : 0;
    const bool search = catIc_ && catIc_->smartViewType() == kSmartViewSearch;
    if (count > 0) {
        messageLabel_->setHidden(true);
        spinner_->setHidden(true);
        spinner_->stopAnimating();
    } else if (!search) {
        messageLabel_->setHidden(false);
        messageLabel_->setText(catIc_ ? catIc_->longDescription() : std::string());
        spinner_->setHidden(true);
        spinner_->stopAnimating();
    } else if (searchInProgress_) {
        messageLabel_->setHidden(false);
        messageLabel_->setText(std::string());
        spinner_->setHidden(false);
        spinner_->startAnimating();
    } else {
        messageLabel_->setHidden(false);
        messageLabel_->setText(platform::NSLocalizedString("No result"));
        spinner_->setHidden(true);
        spinner_->stopAnimating();
    }
}

// ---- Search ----

void MultipleItemViewController::setSearchingText(const std::optional<std::string>& text) {
    // No text and an empty text are different values here, so going from one to the other does
    // start a search.
    if (text == currentSearch_) return;
    currentSearch_ = text;
    // Drops the old results at once, so that refreshUI finds 0 items and can show the spinner.
    dataModel_ = nullptr;
    launchSearch();
}

void MultipleItemViewController::launchSearch() {
    searchInProgress_ = true;
    // Typing "a" then "ab" makes searches 1 and 2. If the results of "a" come last, 1 no longer
    // equals searchGeneration_ and they are dropped, leaving those of "ab".
    const uint64_t generation = ++searchGeneration_;
    refreshUI();
    std::weak_ptr<MultipleItemViewController> weak = self();
    SearchManager::sharedInstance()->newSearchWithTermInFullresultFromIdRefreshUI(
        currentSearch_, fullResult_, this, [weak, generation](std::optional<ItemICList> result) {
            // The answer is taken to the main thread, where model and views are changed. The weak
            // pointer lets the screen go away while a search is running.
            Dispatch::dispatchAsyncMain([weak, generation, result = std::move(result)] {
                auto me = weak.lock();
                // Only the newest search of this screen is shown.
                if (!me || generation != me->searchGeneration_) return;
                me->searchInProgress_ = false;
                std::vector<ItemIC> found;
                if (result) found.assign(result->begin(), result->end());
                // No sort is passed here, unlike in refreshModelUsingCacheData. The grouping is
                // that of the mode in use when the results arrive.
                me->dataModel_ = DetailViewSectionModel::modelSectionContentFrom(
                    found, me->currentDisplayMode()->groupingKey(), std::nullopt);
                me->dataModel_->setAssociatedCatIc(me->catIc_);
                me->refreshUI();
            });
        });
}

// ---- Scrolling ----

void MultipleItemViewController::scrollToItemIDAnimated(const std::string& itemID, bool animated) {
    // The model is null between a new search term and its results.
    if (!child_ || !dataModel_) return;
    child_->scrollAtIndexPathAnimated(dataModel_->indexPathForItemId(itemID), animated);
}

void MultipleItemViewController::startScrolling() {
    // The lock is on the shared status manager, so thumbnail generation stays held until
    // endScrolling or a change of category releases it.
    ItemStatusManager::sharedInstance()->lockItemForThumbnailGeneration(true);
}

void MultipleItemViewController::endScrolling() {
    ItemStatusManager::sharedInstance()->lockItemForThumbnailGeneration(false);
}

// ---- Notifications ----

void MultipleItemViewController::lockDoorWillOpen() {
    // Comes first, because the refresh may load the category whose protection is looked at next.
    refreshData();
    if (catIc_) updateDoubleProtectionCategoryState();
}

// To be called once per screen, since a second call would add a second set of observers and run
// the reactions twice. The blocks hold the screen weakly, so a notification that comes after it
// has gone does nothing.
void MultipleItemViewController::registerNotifications() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::weak_ptr<MultipleItemViewController> weak = self();
    auto observe = [&](const std::string& name, std::function<void(MultipleItemViewController&,
                                                                   const platform::NSNotification&)> reaction) {
        observers_.push_back(center.addObserverForName(name, nullptr,
                                                       [weak, reaction](const platform::NSNotification& note) {
                                                           if (auto me = weak.lock()) reaction(*me, note);
                                                       }));
    };
    observe("LockDoorWillOpen", [](auto& me, auto&) { me.lockDoorWillOpen(); });
    observe("LockDoorWillClose", [](auto& me, auto&) { me.dismissOpenedItemIfNeeded(); });
    observe("changeOnItem", [](auto& me, const platform::NSNotification& note) {
        const auto* cats = note.userInfo["catList"].array();
        const auto* items = note.userInfo["itemList"].array();
        const size_t catCount = cats ? cats->size() : 0;
        const size_t itemCount = items ? items->size() : 0;
        // Too much for the single-item path, so everything is fetched again, whichever category is
        // shown and even with a search term set.
        if (catCount > 1 || itemCount >= 2) {
            DDLogInfo("not expected cases.....");
            me.refreshData();
            return;
        }
        // A smart view is taken to be concerned by a change in whatever category; a plain one must
        // be the category named. With "A" shown, a change in "B" is ignored.
        const bool shown = me.catIc_ && (me.catIc_->isSmartView() ||
                                         (catCount == 1 && (*cats)[0].string() && me.catIc_->catID() == *(*cats)[0].string()));
        if (!shown || (me.currentSearch_ && !me.currentSearch_->empty())) return;
        if (itemCount == 1 && (*items)[0].string()) {
            me.refreshDataAfterChangeOfItem(*(*items)[0].string());
            // Follows the refresh, so that the item is looked up in the new model.
            me.scrollToItemIDAnimated(*(*items)[0].string(), false);
        } else {
            me.refreshData();
        }
    });
    observe("changeOnCategory", [](auto& me, auto&) { me.refreshData(); });
    observe(kRootControllerRefreshData, [](auto& me, auto&) { me.refreshData(); });
    observe(FileChanges::kItemHasBeenDeleted, [](auto& me, const platform::NSNotification& note) {
        std::weak_ptr<MultipleItemViewController> again = me.self();
        // Only a screen of the deleted item closes: a deletion (from another
        // device, or this device's own coming back) leaves the editor of a
        // new item or of another item, and what is typed there, alone.
        std::optional<std::string> deletedItemID;
        if (const auto* id = note.userInfo["itemID"].string()) deletedItemID = *id;
        if (DeletedItemScreens::showsDeletedItem(me.controllerPresentedOverThis(), deletedItemID,
                                                 me.pictureAndVideoItems_)) {
            // The refresh waits for the dismissal to finish and is skipped if the screen has gone
            // by then.
            me.dismissViewControllerAnimated(true, [again] {
                if (auto m = again.lock()) m->refreshData();
            });
        } else {
            me.refreshData();
        }
    });
    observe("REFRESH_DB", [](auto& me, auto&) {
        // Set directly rather than through setCatIc: the null forces a new lookup, while the
        // remembered identifier stays, so finding the same category again keeps scroll offset and
        // display override.
        me.catIc_ = nullptr;
        me.refreshData();
    });
    observe(ItemInterationController::kItemMustBeVisibleNotification, [](auto& me, const platform::NSNotification& note) {
        const auto* itemID = note.userInfo["itemID"].string();
        // A screen whose model lacks the item does not scroll.
        if (!itemID || !me.dataModel_ || !me.dataModel_->indexPathForItemId(*itemID)) return;
        me.scrollToItemIDAnimated(*itemID, note.userInfo["animated"].boolean().value_or(false));
    });
    observe("CategoryProtectionChanged", [](auto& me, auto&) { me.updateDoubleProtectionCategoryState(); });
    observe(kUpdateTintColorNotification, [](auto& me, auto&) { me.updateTintColor(); });
    observe(DisplayModePickerTableViewController::kUpdateDisplayMode, [](auto& me, auto&) { me.displayModeHasChanged(); });
    observe(ItemShareSheet::kActivityTerminatedNotification, [](auto& me, auto&) { me.endEditing(); });
}

}  // namespace kestrin
