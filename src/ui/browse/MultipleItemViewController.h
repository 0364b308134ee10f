#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/UIPopoverPresentationControllerDelegate.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "ui/auth/CategoryAuthenticationViewControllerDelegate.h"
#include "ui/auth/CategoryDoubleProtectionViewControllerDelegate.h"
#include "ui/viewer/CustomQuickLookControllerDelegate.h"
#include "items/ItemICList.h"
#include "platform/foundation/CGGeometry.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIPopoverPresentationControllerDelegate.h"
#include "ui/auth/CategoryAuthenticationViewControllerDelegate.h"
#include "ui/auth/CategoryDoubleProtectionViewControllerDelegate.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/DisplayMode.h"
#include "ui/browse/DisplayModePickerTableViewControllerDelegate.h"
#include "ui/browse/MultipleItemViewControllerProtocol.h"
#include "ui/browse/MutlipleItemEditingController.h"
#include "ui/common/iPhoneIpadViewController.h"

namespace platform {
class NotificationObserver;
class UIActivityIndicatorView;
class UIBarButtonItem;
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

class CategoryDoubleProtectionViewController;
class CategoryInteractionController;
class CustomQuickLookController;
class DoubleProtectedAuthenticationManager;
class ItemInterationController;

// The screen that shows the items of one category or smart view (search 1,
// Favorites 3). It holds the category, the display mode in use, the
// sectioned model of the items and one child that draws them (see
// MultipleItemViewControllerProtocol for that seam): the list for a list
// mode, the card grid for a thumbnail mode, swapped when the mode changes.
// It rebuilds its model when the store changes, searches for the search
// screen, opens items, runs the selection mode and its batch actions, and
// covers a closed double-protected category with its protection panel.
// Made from "KestrinMainStoryboard" ("MultipleItemViewController").
// Main thread only.
class MultipleItemViewController : public iPhoneIpadViewController,
                                   public CategoryDoubleProtectionViewControllerDelegate,
                                   public CategoryAuthenticationViewControllerDelegate,
                                   public DisplayModePickerTableViewControllerDelegate,
                                   public MutlipleItemEditingController,
                                   public CustomQuickLookControllerDelegate,
                                   public platform::UIPopoverPresentationControllerDelegate,
                                   public platform::UIViewControllerTransitioningDelegate {
public:
    using ItemIC = std::shared_ptr<ItemInterationController>;
    using CategoryIC = std::shared_ptr<CategoryInteractionController>;
    using IndexPath = platform::NSIndexPath;
    using Child = std::shared_ptr<MultipleItemViewControllerProtocol>;
    // True when the user cancelled.
    using ActionCompletion = std::function<void(bool cancelled)>;

    static constexpr const char* kStoryboardIdentifier = "MultipleItemViewController";
    static constexpr int32_t kSmartViewNone = 0;
    static constexpr int32_t kSmartViewSearch = 1;
    static constexpr int32_t kSmartViewFavorites = 3;
    // Notifications this screen posts or answers (object nil).
    static constexpr const char* kRefreshDataOnIpad = "RefreshDataOnIpad";
    static constexpr const char* kAllItemsTitle = "All items";

    MultipleItemViewController();
    ~MultipleItemViewController() override;

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void setEditing(bool editing, bool animated) override;

    // ---- Category, smart view and display mode ----
    const CategoryIC& catIc() const { return catIc_; }
    // A different category resets the forced mode, the scroll offset and the
    // protection state; the same category again changes nothing else.
    void setCatIc(const CategoryIC& category);
    int32_t smartViewType() const { return smartViewType_; }
    void setSmartViewType(int32_t type) { smartViewType_ = type; }
    // The forced mode when set, else the user's mode.
    std::shared_ptr<DisplayMode> currentDisplayMode() const;
    void setCurrentDisplayMode(std::shared_ptr<DisplayMode> mode) { currentDisplayMode_ = std::move(mode); }
    const std::shared_ptr<DisplayMode>& overrideDisplay() const { return overrideDisplay_; }
    void setOverrideDisplay(std::shared_ptr<DisplayMode> mode) { overrideDisplay_ = std::move(mode); }
    // A new child for the mode from the main storyboard (null when none is registered).
    static Child generateViewControllerForMultipleViewControllerForDisplayMode(const DisplayMode& mode);
    void displayModeHasChanged() { displayModeHasChangedAnimated(true); }
    void displayModeHasChangedAnimated(bool animated);
    void DisplayModePickerControllerDidChangedDisplayMode(DisplayModePickerTableViewController& picker,
                                                          const std::shared_ptr<DisplayMode>& mode) override;

    // ---- Model and refresh ----
    const std::shared_ptr<DetailViewSectionModel>& dataModel() const { return dataModel_; }
    const Child& currentDetailViewController() const { return child_; }
    const ItemICList& fullResult() const { return fullResult_; }
    void setFullResult(ItemICList items) { fullResult_ = std::move(items); }
    void refreshData();
    void refreshModelUsingCacheData(bool useCache);
    // refreshData after a change of the one item `itemID`: the same model,
    // with the item applied to the items fetched before instead of fetching
    // them all again (the whole refresh where that cannot be done).
    void refreshDataAfterChangeOfItem(const std::string& itemID);
    virtual void refreshUI();

    // ---- Search ----
    const std::optional<std::string>& currentSearch() const { return currentSearch_; }
    void setCurrentSearch(std::optional<std::string> text) { currentSearch_ = std::move(text); }
    void setSearchingText(const std::optional<std::string>& text);
    void launchSearch();
    bool searchInProgress() const { return searchInProgress_; }
    // The message shown when there is nothing to show, and the search spinner.
    std::shared_ptr<platform::UILabel> backgroundCategoryMessageLabel() const { return messageLabel_; }
    std::shared_ptr<platform::UIActivityIndicatorView> backgroundActivityView() const { return spinner_; }

    // ---- Scrolling ----
    void scrollToItemIDAnimated(const std::string& itemID, bool animated);
    void startScrolling();
    void endScrolling();
    platform::CGPoint initialOffset() const { return initialOffset_; }
    void setInitialOffset(platform::CGPoint offset) { initialOffset_ = offset; }

    // ---- Opening (taps from the child) ----
    void didSelectItemAtIndexPath(const IndexPath& path);
    void openItemAtIndexPath(const IndexPath& path);
    bool canOpenItemAtIndexPath(const IndexPath& path);
    std::shared_ptr<platform::UIViewController> controllerForIndexPath(const IndexPath& path);
    std::shared_ptr<platform::UIViewController> itemDetailControllerForIndexPath(const IndexPath& path);
    virtual void openItemWithAnimationAtIndexPath(const IndexPath& path);
    std::shared_ptr<CustomQuickLookController> fullScreenControllerForIndexPath(const IndexPath& path);
    virtual void openItemInFullscreenWithAnimationAtIndexPath(const IndexPath& path);
    void presentModalyAnimatedIfNecessary(const std::shared_ptr<platform::UIViewController>& controller);
    void presentFullscreenAnimatedIfNecessary(const std::shared_ptr<platform::UIViewController>& controller);
    void presentViewControllerFromQuickLookIfNecessary(const std::shared_ptr<platform::UIViewController>& controller);
    // Transitioning delegate of the item's full view: a navigation controller
    // whose top screen is a side of the zoom grows out of the child's card;
    // any other presentation, and every dismissal, uses the system's.
    std::shared_ptr<platform::UIViewControllerAnimatedTransitioning> animationControllerForPresentedController(
        const std::shared_ptr<platform::UIViewController>& presented,
        const std::shared_ptr<platform::UIViewController>& presenting,
        const std::shared_ptr<platform::UIViewController>& source) override;
    std::shared_ptr<platform::UIPresentationController> presentationControllerForPresentedViewController(
        const std::shared_ptr<platform::UIViewController>& presented,
        const std::shared_ptr<platform::UIViewController>& presenting,
        const std::shared_ptr<platform::UIViewController>& source) override;
    void authenticateItemIC(const ItemIC& item);
    void authenticateDoubleProtectionForItemIC(const ItemIC& item);
    // The "Warning" alert of a key that no device can hand over.
    void showMissingKeyWarning(const std::string& storeName);
    // The web address quick action: the private browser (asked for and logged until it exists).
    void openPrivateBrowserWithICForItemIC(const ItemIC& item);
    const std::shared_ptr<CustomQuickLookController>& customFullScreenPreviewController() const {
        return customFullScreenPreviewController_;
    }
    const std::vector<ItemIC>& pictureAndVideoItems() const { return pictureAndVideoItems_; }
    // The viewer's pages and callbacks.
    ItemIC CustomQuickLookControllerItemICAtIndex(CustomQuickLookController& viewer, size_t index) override;
    size_t CustomQuickLookControllerTotalNumberOfPage(CustomQuickLookController&) override {
        return pictureAndVideoItems_.size();
    }
    void CustomQuickLookControllerNeedAuthenticationForItemIC(CustomQuickLookController& viewer,
                                                              const ItemIC& item) override;
    void CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController& viewer, const ItemIC& item) override;

    // ---- Quick-action tests asked by the child ----
    virtual bool supportActionAtIndex(const IndexPath& path);
    bool supportBrowserActionAtIndex(const IndexPath& path);
    bool supportCopyActionAtIndex(const IndexPath& path);
    bool supportOpenActionAtIndex(const IndexPath& path);
    virtual bool isItemDisableAtIndex(const IndexPath& path);

    // ---- Selection and batch actions ----
    void selectButtonPressed(const platform::UISender& sender);
    bool isIndexPathChecked(const IndexPath& path) const;
    void setCheckedAtIndexPath(bool checked, const IndexPath& path);
    const std::vector<ItemIC>& selectedItems() const { return selectedItems_; }
    void setSelectedItems(std::vector<ItemIC> items) { selectedItems_ = std::move(items); }
    std::vector<IndexPath> selectedIndexes() const;
    void selectAllItem();
    void selectNoneItem();
    static std::string titleBarActionWithNItemSelected(size_t count);
    void endEditing();
    void MutlipleItemEditingControllerDidEnd(const std::shared_ptr<MultipleItemViewController>& copy) override;
    std::shared_ptr<MutlipleItemEditingController> editingDelegate() const { return editingDelegate_.lock(); }
    void setEditingDelegate(const std::shared_ptr<MutlipleItemEditingController>& d) { editingDelegate_ = d; }
    void actionOtherPressed(const platform::UISender& sender, ActionCompletion completion = {});
    void moveItemPressed();
    void copyItemPressed();
    void changeFavorite(bool favorite);
    // Whether some selected item's favourite state differs from the flag.
    bool mustChangeFavoriteStatus(bool favorite) const;
    void deleteItemPressed();
    void deleteSelectedItems();
    bool itemCanBeDeleted() const;
    void openIOSActivityView(const platform::UISender& sender, ActionCompletion completion = {});
    void presentControllerInNav(const std::shared_ptr<platform::UIViewController>& controller);
    // The category picker of a move (false) or a copy (true) of the selection.
    void presentCategoryPickerForCopy(bool copy);

    // ---- Double protection ----
    const std::shared_ptr<DoubleProtectedAuthenticationManager>& doubleProtectedManager() const {
        return doubleProtectedManager_;
    }
    void setDoubleProtectedManager(std::shared_ptr<DoubleProtectedAuthenticationManager> manager) {
        doubleProtectedManager_ = std::move(manager);
    }
    const std::shared_ptr<CategoryDoubleProtectionViewController>& categoryDoubleProtectionViewController() const {
        return protectionScreen_;
    }
    virtual void updateDoubleProtectionCategoryState();
    void enterCategoryPasscodeForCatIC(const CategoryIC& category);
    void enterCategoryPasscode() override;
    void setupCategoryPasscode() override;
    void changeCategoryPasscode() override;
    void userDidAuthenticateSuccessfully(CategoryAuthenticationViewController& screen,
                                         const std::string& password) override;
    void dismissOpenedItemIfNeeded();
    // What is presented over this screen: by the outermost controller holding
    // it (its tab, navigation or side-menu container presents for it), else null.
    std::shared_ptr<platform::UIViewController> controllerPresentedOverThis();

    // ---- Bars and background ----
    virtual void setNavigationBarButtonEditing(bool editing);
    void createItem(const platform::UISender& sender);
    void addItemForFavorite(const platform::UISender& sender);
    void displayModesButtonPressed(const platform::UISender& sender);
    // The display-mode popover takes the picker's size again (its rows change with the kind).
    void fitDisplayModePopover(DisplayModePickerTableViewController& picker);
    // The display-mode picker stays a popover on phones too; anything else
    // presented as a popover keeps that style.
    platform::UIModalPresentationStyle adaptivePresentationStyleForPresentationController(
        platform::UIPresentationController& controller, const platform::UITraitCollection& traits) override;
    void refreshBackground();
    std::string currentConfiguration() const;
    const std::string& currentBackgroundFile() const { return currentBackgroundFile_; }
    void updateTintColor();
    std::shared_ptr<platform::UIImageView> backgroundImageView() const { return backgroundImageView_; }
    std::shared_ptr<platform::UIView> detailView() const { return detailView_; }

    // The controller that presents; the search screen or the split view may set these.
    void setSplitRootController(const std::shared_ptr<platform::UIViewController>& c) { splitRootController_ = c; }
    std::shared_ptr<platform::UIViewController> splitRootController() const { return splitRootController_.lock(); }
    const std::optional<std::string>& previousCatIcID() const { return previousCatIcID_; }
    void setPreviousCatIcID(std::optional<std::string> id) { previousCatIcID_ = std::move(id); }

protected:
    // Room kept above the items below the bars (the favourites selector's search bar).
    virtual double contentTopInset() const { return 0; }
    // Subclasses (the favourites selector) replace these.
    virtual void lockDoorWillOpen();
    void presentDetailController(const Child& child);
    void registerNotifications();
    // Shows the category and makes it the current one.
    void showAsCurrent(const CategoryIC& category);

    std::shared_ptr<MultipleItemViewController> self();

    bool lastFakeState_ = false;
    // The smart view shown stands in for a category that the vault did not
    // have yet (a store still filling at first launch).
    bool standsInForACategory_ = false;
    bool isFirstTimeViewDidLayoutSubviews_ = true;
    bool searchInProgress_ = false;
    int32_t smartViewType_ = kSmartViewNone;
    std::weak_ptr<platform::UIViewController> splitRootController_;
    std::weak_ptr<MutlipleItemEditingController> editingDelegate_;
    std::shared_ptr<DisplayMode> currentDisplayMode_;
    std::shared_ptr<DisplayMode> overrideDisplay_;
    std::shared_ptr<DetailViewSectionModel> dataModel_;
    Child child_;
    CategoryIC catIc_;
    std::shared_ptr<DoubleProtectedAuthenticationManager> doubleProtectedManager_;
    std::vector<ItemIC> selectedItems_;
    std::optional<std::string> currentSearch_;
    // The category's items; a row's controller is made when the list or a
    // search first needs it, so a search screen makes none before a search.
    ItemICList fullResult_;
    std::string currentBackgroundFile_;
    std::shared_ptr<CategoryDoubleProtectionViewController> protectionScreen_;
    std::shared_ptr<CustomQuickLookController> customFullScreenPreviewController_;
    std::optional<std::string> previousCatIcID_;
    std::vector<ItemIC> pictureAndVideoItems_;
    platform::CGPoint initialOffset_;
    uint64_t searchGeneration_ = 0;

    std::shared_ptr<platform::UIView> detailView_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::UILabel> messageLabel_;
    std::shared_ptr<platform::UIActivityIndicatorView> spinner_;
    std::shared_ptr<platform::UIBarButtonItem> displayModeButton_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
};

}  // namespace kestrin
