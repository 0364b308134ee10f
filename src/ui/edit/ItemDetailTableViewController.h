#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "store/ZMFileType.h"
#include "ui/viewer/CustomQuickLookControllerDelegate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIDocumentInteractionControllerDelegate.h"
#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewDataSource.h"
#include "platform/uikit/UITableViewDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerTransitioningDelegate.h"
#include "ui/common/ZoomInOutAnimatorControllerTarget.h"
#include "ui/common/ZoomInOutPercentDriventInteractiveTransition.h"
#include "ui/edit/BackgroundSelectorDelegate.h"

namespace platform {
class UIDocumentInteractionController;
class UIImageView;
class UILabel;
class UIPreviewAction;
class UIPanGestureRecognizer;
class UIPercentDrivenInteractiveTransition;
class UIScrollView;
class UITableViewCell;
class UITableView;
class UIViewControllerAnimatedTransitioning;
}  // namespace platform

namespace kestrin {

class CategoryInteractionController;
class CategoryPickerTableViewController;
class FieldInteractionController;
class ItemInterationController;
class ItemReadModeAction;
class ItemReadValueTableViewCell;

// The read-mode screen of one item: its card in a background layer that moves
// up at half the table's speed, then a table of one row per field with a
// value (template fields in their order, then the item's custom fields),
// then the action rows. It never changes a value itself, except the reveal
// state of a secret, which its rows save with the field. It rebuilds on
// "changeOnItem" for its item, finds its item again (or closes) on
// "REFRESH_DB", and closes what it presents when the vault locks. Made from
// "ItemStoryboard" (initial scene: a navigation controller with the detail
// on top; "ItemDetail": the detail alone). Main thread only.
class ItemDetailTableViewController : public platform::UIViewController,
                                      public platform::UITableViewDataSource,
                                      public platform::UITableViewDelegate,
                                      public platform::MFMailComposeViewControllerDelegate,
                                      public platform::UIViewControllerTransitioningDelegate,
                                      public platform::UIGestureRecognizerDelegate,
                                      public CustomQuickLookControllerDelegate,
                                      public BackgroundSelectorDelegate,
                                      public ZoomInOutAnimatorControllerTarget,
                                      public platform::UIDocumentInteractionControllerDelegate {
public:
    static constexpr const char* kStoryboardName = "ItemStoryboard";
    static constexpr const char* kStoryboardIdentifier = "ItemDetail";
    static constexpr const char* kNavigationIdentifier = "ItemDetailNavigation";
    // The card of the header: the document-preview file type.
    static constexpr int kHeaderCardFileType = FileTypePreviewFileDocument;
    // A copied value's message and how long it shows.
    static constexpr const char* kCopiedText = "Copied";
    static constexpr const char* kCopiedImage = "connected-icon";
    static constexpr double kCopiedDuration = 0.8;
    // Lines of a note row before it is cut.
    static constexpr long kNoteLines = 3;
    // Share of the view's height a pull-down must pass to close the screen.
    static constexpr double kPullDownThreshold = 0.2;

    // A row of the table: a field, or an action of the item.
    using Row = std::variant<std::shared_ptr<FieldInteractionController>, std::shared_ptr<ItemReadModeAction>>;
    using Section = std::vector<Row>;

    // Registers "ItemStoryboard" (the detail, its navigation controller, the
    // notes screen and the segue "noteSegue") and the large-type screen.
    static void registerStoryboard();

    // The picture of the item's card shown in the header; the default draws
    // the item's card picture. Set once at start-up by the app.
    using CardViewProvider =
        std::function<std::shared_ptr<platform::UIView>(ItemInterationController& item, platform::CGSize size)>;
    static void setCardViewProvider(CardViewProvider provider);
    // The zoom back to the list played by the pull-down; none by default, in
    // which case a pull-down closes the screen when released past the threshold.
    using DismissalAnimatorProvider = std::function<std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>(
        const std::shared_ptr<platform::UIViewController>& detail, const std::shared_ptr<platform::UIViewController>& list)>;
    static void setDismissalAnimatorProvider(DismissalAnimatorProvider provider);

    ~ItemDetailTableViewController() override;

    // Set by the opener before the view loads.
    const std::shared_ptr<ItemInterationController>& itemIC() const { return itemIC_; }
    void setItemIC(std::shared_ptr<ItemInterationController> item) { itemIC_ = std::move(item); }
    std::shared_ptr<CategoryInteractionController> currentlyPresentingCatIC() const { return catIC_.lock(); }
    void setCurrentlyPresentingCatIC(const std::shared_ptr<CategoryInteractionController>& c) { catIC_ = c; }
    void setCustomPresentingController(const std::shared_ptr<platform::UIViewController>& c) { presenting_ = c; }
    std::shared_ptr<platform::UIViewController> customPresentingController() const { return presenting_.lock(); }
    void setOpenedFromPeekAndPop(bool opened) { openedFromPeekAndPop_ = opened; }
    bool openedFromPeekAndPop() const { return openedFromPeekAndPop_; }
    void setOpenedFromFullscreenView(bool opened) { openedFromFullscreenView_ = opened; }
    bool openedFromFullscreenView() const { return openedFromFullscreenView_; }

    // The identifier of the item shown.
    std::optional<std::string> itemIDDisplayed() const override;
    // The rows the field section holds, counted afresh.
    size_t availableFieldsCount() const;
    // The item's fields with a value, not named "image": the template's in
    // their order, then the custom ones in creation order.
    static std::vector<std::shared_ptr<FieldInteractionController>> visibleFields(ItemInterationController& item);
    // The action rows of the item, after the fields, in this order, each when
    // it applies: "Safari" (a main address, while this build has a browser
    // to show it, PrivateBrowserScreen), "Show the other side" (a
    // two-sided card), "Open" (a document, not from the viewer), "Open in..."
    // (a document), "Edit Background" (no document), "Share", "Add to
    // Favorites" or "Remove from Favorites", "More action...". Made afresh at
    // every rebuild; a peek shows none. Every row refers to the screen weakly.
    virtual std::vector<std::shared_ptr<ItemReadModeAction>> itemActions();
    // The quick actions of a peek: "Copy password" (a main password), "Show
    // the other side" (a two-sided card, no flip), "Share" from the top
    // screen, the favourite toggle, and the group "More action..." (copy,
    // move and delete with no screen of the item open).
    std::vector<std::shared_ptr<platform::UIPreviewAction>> previewActionItems() override;

    // ---- What the action rows do ----
    // The item's main address in the system browser: only an http or https
    // link (an address without a scheme gets "http://").
    void openInSafari();
    // Turns a two-sided card and commits; the card flips in 0.4 s.
    void showOtherSide(bool animated = true);
    // The full-screen viewer with this item as its only page: at once for a
    // video, for another item only when its preview file can be made.
    void openItem();
    // The decrypted copy of the document in the platform's menu, from the
    // "Open in..." row; a clear alert and nothing opened without a copy. The
    // copy is removed when the menu is done.
    void openIn();
    // The background chooser, anchored on that view.
    void editBackground(const std::shared_ptr<platform::UIView>& anchor);
    // The platform's activity sheet for the item, anchored on that view.
    void shareItem(const std::shared_ptr<platform::UIView>& anchor);
    // The favourite flag turned over and committed.
    void toggleFavorite();
    // The sheet "Select the action you want to perform": Cancel, Move, Copy,
    // "Delete the item". An alert on a tablet, an action sheet on a phone.
    void showMoreActions();
    // The category picker for a copy or a move. After the choice: the picker
    // closes, then this screen, then a HUD shows while the chosen category
    // imports the item; "REFRESH_DB" ends it. A move into the item's own
    // category only closes the picker; a failed import shows the critical error.
    void presentCategoryPickerForCopy(bool copy);
    // "Confirmation": "Do you want to delete this item?", Cancel or Delete.
    void confirmItemDeletion();
    // Marks the item deleted and commits without notice, stops observing,
    // closes this screen and, once it is closed, posts "changeOnItem" with
    // the deleted item's identifiers. A failed commit shows the critical
    // error and leaves the screen open.
    void proceedToItemDeletion();
    // The editor's "deleteCurrentItem": the editor leaves this screen's stack, then the item is deleted.
    void deleteItemFromEditScreen();
    const std::shared_ptr<platform::UIDocumentInteractionController>& documentInteractionController() const {
        return documentInteractionController_;
    }
    std::shared_ptr<platform::UIView> documentInteractionControllerOriginView() const {
        return documentInteractionControllerOriginView_.lock();
    }

    // CustomQuickLookControllerDelegate: the viewer opened by "Open" shows this item only.
    std::shared_ptr<ItemInterationController> CustomQuickLookControllerItemICAtIndex(CustomQuickLookController&,
                                                                                      size_t) override {
        return itemIC_;
    }
    size_t CustomQuickLookControllerTotalNumberOfPage(CustomQuickLookController&) override { return 1; }
    void CustomQuickLookControllerNeedAuthenticationForItemIC(
        CustomQuickLookController&, const std::shared_ptr<ItemInterationController>&) override {}
    void CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController& viewer,
                                                  const std::shared_ptr<ItemInterationController>& item) override;
    // BackgroundSelectorDelegate: the choice committed, then the chooser closed.
    void BackgroundSelectorImageFile(BackgroundSelector& selector, const std::string& fileName) override;
    void BackgroundSelectorReset(BackgroundSelector& selector) override;
    void BackgroundSelectorDismiss(BackgroundSelector& selector) override;
    // UIDocumentInteractionControllerDelegate: the copy handed out is removed once the menu is done.
    void documentInteractionControllerDidDismissOpenInMenu(platform::UIDocumentInteractionController&) override;
    void documentInteractionControllerDidDismissOptionsMenu(platform::UIDocumentInteractionController&) override;

    const std::vector<Section>& contentData() const { return contentData_; }
    std::shared_ptr<platform::UITableView> tableView() const { return tableView_; }
    std::shared_ptr<platform::UIView> cardView() const { return cardView_; }
    std::shared_ptr<platform::UIView> xibPlaceHolder() const { return xibPlaceHolder_; }
    // The side of the zoom between the list and this screen: the header card
    // (in this screen's view), the layer that carries it, the blurred
    // background, and the table, which slides up like a keyboard.
    std::optional<ZoomingViewInfo> zoomingViewInfo() const override;
    std::shared_ptr<platform::UIView> backgroundScrollView() const override;
    std::shared_ptr<platform::UIView> backgroundView() const override;
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToMakeAppearAsAKeyboardDuringAnimation() const override {
        return {tableView_};
    }
    std::vector<std::shared_ptr<platform::UIView>> listOfViewsToHideDuringAnimation() const override { return {}; }
    // Drives the pull-down dismissal; made once the screen appears on a phone.
    const std::shared_ptr<ZoomInOutPercentDriventInteractiveTransition>& interactiveAnimator() const {
        return interactiveAnimator_;
    }
    // Requests for the private browser made while the app has none: the
    // names of the fields asked for, in order (never their values).
    const std::vector<std::string>& privateBrowserRequests() const { return privateBrowserRequests_; }

    // Rebuilds the table model, the title, the table and the card.
    void reloadItem();
    // Bar buttons.
    void editButtonPressed();
    void closeButtonPresse();
    void closeViewController();
    // The card 20 points below the top, moving up at half the table's speed.
    void layoutBackgroundScrollView();
    // Header height from the card size of the header's file type.
    static double headerHeight();

    // Handlers of the requests posted by the rows.
    void sendMail(const std::string& address);
    void openPrivateBrowser(FieldInteractionController& field);
    void showTextInLargeType(const std::string& text, const std::shared_ptr<platform::UILabel>& label,
                             const std::shared_ptr<platform::UIView>& sourceView);
    // Model notifications.
    void itemChanged(const platform::NSNotification& notification);
    void reloadItemOnRefresh();
    void lockDoorWillClose();

    // Pull-down dismissal (phone, opened from a list).
    void initInteractiveTransitionAnimator();
    // The fraction of a pull of `translationY` points on a view of that
    // height, kept within [0.01, 0.99].
    static double pullDownProgress(double translationY, double viewHeight);
    void handlePan(platform::UIPanGestureRecognizer& pan);
    std::shared_ptr<platform::UIPanGestureRecognizer> pullDownGesture() const { return pan_; }

    // View lifecycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender& sender) override;

    // Table.
    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& path) override;
    double tableViewHeightForHeaderInSection(platform::UITableView& tableView, long section) override;
    double tableViewHeightForFooterInSection(platform::UITableView& tableView, long section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    // The edit menu of a row: field rows only.
    bool tableViewShouldShowMenuForRowAtIndexPath(const platform::NSIndexPath& path) const;
    bool tableViewCanPerformActionForRowAtIndexPath(const std::string& action, const platform::NSIndexPath& path) const;
    // copy: puts the row's value on the pasteboard, without a message.
    void tableViewPerformActionForRowAtIndexPath(const std::string& action, const platform::NSIndexPath& path);
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

    // Mail composer.
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& composer,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;
    // Transitioning delegate of the navigation controller (pull-down only).
    std::shared_ptr<platform::UIViewControllerAnimatedTransitioning> animationControllerForDismissedController(
        const std::shared_ptr<platform::UIViewController>& dismissed) override;
    std::shared_ptr<platform::UIViewControllerInteractiveTransitioning> interactionControllerForDismissal(
        const std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>& animator) override;
    // Gesture delegate.
    bool gestureRecognizerShouldBegin(platform::UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(platform::UIGestureRecognizer&,
                                                                            platform::UIGestureRecognizer&) override {
        return true;
    }

private:
    std::shared_ptr<ItemDetailTableViewController> self();
    std::shared_ptr<FieldInteractionController> fieldAt(const platform::NSIndexPath& path) const;
    void fillFieldCell(ItemReadValueTableViewCell& cell, const std::shared_ptr<FieldInteractionController>& field);
    void rebuildCard();
    void installShowInLargeTypeMenuItem();
    void showError(const platform::Error& error);
    // Commits the item with change notification; a failure shows the critical error.
    bool commitWithNotification();
    std::shared_ptr<ItemReadModeAction> makeAction(const std::string& title,
                                                   std::function<void(ItemDetailTableViewController&,
                                                                      const platform::NSIndexPath&)> tap);
    void fillActionCell(platform::UITableViewCell& cell, const ItemReadModeAction& action);
    std::shared_ptr<ItemReadModeAction> actionAt(const platform::NSIndexPath& path) const;
    // The import after the picker closed: this screen closes first.
    void importIntoCategory(const std::shared_ptr<CategoryInteractionController>& destination, bool copy);
    void stopObserving();
    // The controller that presents on this screen's behalf: its navigation
    // controller when it has one.
    platform::UIViewController& presenter();

    std::shared_ptr<ItemInterationController> itemIC_;
    std::weak_ptr<CategoryInteractionController> catIC_;
    std::weak_ptr<platform::UIViewController> presenting_;
    bool openedFromPeekAndPop_ = false;
    bool openedFromFullscreenView_ = false;

    std::shared_ptr<platform::UITableView> tableView_;
    std::shared_ptr<platform::UIView> cardView_;
    std::shared_ptr<platform::UIView> xibPlaceHolder_;
    std::shared_ptr<platform::UIScrollView> backgroundScrollView_;
    std::shared_ptr<platform::UIImageView> backgroundView_;
    std::shared_ptr<ZoomInOutPercentDriventInteractiveTransition> interactiveAnimator_;
    std::shared_ptr<platform::UIPanGestureRecognizer> pan_;
    double pullProgress_ = 0;
    std::vector<Section> contentData_;
    std::vector<std::string> privateBrowserRequests_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> visibleObservers_;
    std::shared_ptr<platform::UIDocumentInteractionController> documentInteractionController_;
    std::weak_ptr<platform::UIView> documentInteractionControllerOriginView_;
};

}  // namespace kestrin
