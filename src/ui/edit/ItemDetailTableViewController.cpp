/*
 * Shows one item for reading: its filled fields as rows, its actions below them, and its card on a
 * layer behind a clear table. reloadItem turns the item into contentData_, which the table
 * callbacks answer from; change and refresh notifications lead back to it or close the screen.
 * Mail, browser and large-type requests also arrive as notifications. A tap copies a value, opens
 * a note or runs an action. On a phone, with a list to return to, a downward pan drives the
 * dismissal.
 */
#include "ui/edit/ItemDetailTableViewController.h"

#include <algorithm>
#include <cmath>

#include "browser/URLInteractionController.h"
#include "common/DeviceUtil.h"
#include "common/DoorNotifications.h"
#include "store/ContextObject+FileChanges.h"
#include "ui/browser/DisplayPasswordViewController.h"
#include "items/CategoryInteractionController.h"
#include "items/ContextManagement+InteractionControllers.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "ui/edit/ItemEditActions.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/TextFolding.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIPercentDrivenInteractiveTransition.h"
#include "platform/uikit/UIPreviewActionGroup.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "settings/PasteBaordManager.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "store/EncFileManagement.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/BlurImageManager.h"
#include "ui/common/UIViewController+util.h"
#include "ui/edit/ItemEditTableViewController.h"
#include "ui/edit/ItemNotesViewController.h"
#include "ui/edit/ItemPeekMoreActions.h"
#include "ui/edit/ItemReadModeAction.h"
#include "ui/edit/ItemReadValueTableViewCell.h"
#include "ui/edit/PrivateBrowserScreen.h"

namespace kestrin {

namespace {

constexpr const char* kImageFieldName = "image";
constexpr const char* kActionCell = "actionCell";
constexpr int kBlurExtraLight = 0;
// Used by headerHeight as well as by the layer's layout, so the gap above the card and the space
// the table leaves for it change together.
constexpr double kCardTop = 20;
constexpr double kSectionHeaderHeight = 20;
// These insets only feed the text measurements for row heights and the line count of a note; they
// place no label. A change in the cell's layout has to be followed here, or rows come out too high
// or too low.
constexpr double kValueInset = 24;
constexpr double kNameInset = 30;
constexpr double kSecretButtonsWidth = 90;
constexpr double kRowPadding = 10;
// Serves as the table's estimate, as the fixed height of rows without a field, and as the least
// height of a field row.
constexpr double kEstimatedRowHeight = 44;

// A function-local static is made on first use, so a provider may be set from another source
// file's static initialisation without depending on the order. An empty function means that
// rebuildCard draws the plain card picture.
ItemDetailTableViewController::CardViewProvider& cardViewProvider() {
    static ItemDetailTableViewController::CardViewProvider provider;
    return provider;
}

// While this is empty, dismissals have no custom animation, and handlePan decides on release
// instead of following the finger.
ItemDetailTableViewController::DismissalAnimatorProvider& dismissalAnimatorProvider() {
    static ItemDetailTableViewController::DismissalAnimatorProvider provider;
    return provider;
}

// The default header card: the item's card picture.
std::shared_ptr<platform::UIView> cardPicture(ItemInterationController& item, platform::CGSize size) {
    auto view = std::make_shared<platform::UIImageView>(platform::CGRectMake(0, 0, size.width, size.height));
    view->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    view->setImage(item.thumbnailCard());
    return view;
}

// Both password kinds count. The answer decides whether a cell gets its reveal buttons and whether
// the row height is measured with the narrower value width.
bool isSecret(FieldInteractionController& field) { return field.isPasswordType() || field.isNumericPasswordType(); }

// Notes are recognised by the field's name, not by its type. The answer sets the line limit and
// the arrow, sends a tap to the notes screen instead of the pasteboard, and leaves large type out
// of the menu.
bool isNote(FieldInteractionController& field) {
    return ItemReadValueTableViewCell::isNoteFieldName(field.name().value_or(""));
}

double textHeight(const std::string& text, const platform::UIFont& font, double width) {
    const platform::NSAttributes attributes{{platform::NSFontAttributeName, font}};
    // The width is raised to at least 1 because insets taken off a narrow table can leave a
    // negative number: 100 - 24 - 90 is -14.
    return platform::UIStringDrawing::boundingRectWithSize(text, {std::max(1.0, width), 0},
                                                           platform::NSStringDrawingUsesLineFragmentOrigin,
                                                           attributes)
        .size.height;
}

}  // namespace

void ItemDetailTableViewController::registerStoryboard() {
    using platform::UIStoryboard;
    UIStoryboard::registerScene(
        kStoryboardName, kNavigationIdentifier,
        [](UIStoryboard& board) {
            // Runs when the scene is asked for, not now, so it can name the detail scene that is
            // registered only in the next call.
            return std::make_shared<platform::UINavigationController>(
                board.instantiateViewControllerWithIdentifier(kStoryboardIdentifier));
        },
        true);
    UIStoryboard::registerScene(kStoryboardName, kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ItemDetailTableViewController>(); });
    UIStoryboard::registerScene(kStoryboardName, ItemNotesViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ItemNotesViewController>(); });
    UIStoryboard::registerSegue(kStoryboardName, ItemNotesViewController::kSegueIdentifier, kStoryboardIdentifier,
                                platform::UIStoryboardSegueKind::Show, ItemNotesViewController::kStoryboardIdentifier);
    DisplayPasswordViewController::registerStoryboard();
    // A peek of the viewer copies, moves and deletes as a peek of this screen does.
    CustomQuickLookController::setPeekMoreActionsProvider(
        [](const std::shared_ptr<ItemInterationController>& item) -> std::shared_ptr<platform::UIPreviewAction> {
            return ItemPeekMoreActions::groupForItem(item);
        });
    // The viewer's "Show info": this screen over the viewer, without "Open".
    CustomQuickLookController::setInfoControllerProvider([](const std::shared_ptr<ItemInterationController>& item) {
        // Any link of this chain may come back null: the storyboard, the navigation controller or
        // the detail screen on top of it. The viewer then gets a null controller.
        auto board = UIStoryboard::storyboardWithName(kStoryboardName);
        auto navigation = board ? std::dynamic_pointer_cast<platform::UINavigationController>(
                                      board->instantiateInitialViewController())
                                : nullptr;
        auto detail =
            navigation ? std::dynamic_pointer_cast<ItemDetailTableViewController>(navigation->topViewController()) : nullptr;
        if (!detail) return std::shared_ptr<platform::UIViewController>();
        detail->setItemIC(item);
        detail->setOpenedFromFullscreenView(true);
        // Without a list to return to, viewDidAppear installs no pull-down gesture and the
        // dismissal has no zoom animation.
        detail->setCustomPresentingController(nullptr);
        return std::static_pointer_cast<platform::UIViewController>(navigation);
    });
}

void ItemDetailTableViewController::setCardViewProvider(CardViewProvider provider) {
    cardViewProvider() = std::move(provider);
}

void ItemDetailTableViewController::setDismissalAnimatorProvider(DismissalAnimatorProvider provider) {
    dismissalAnimatorProvider() = std::move(provider);
}

ItemDetailTableViewController::~ItemDetailTableViewController() = default;

std::shared_ptr<ItemDetailTableViewController> ItemDetailTableViewController::self() {
    // shared_from_this throws std::bad_weak_ptr when no shared pointer owns the object, so this
    // must not be called from the constructor or the destructor.
    return std::static_pointer_cast<ItemDetailTableViewController>(shared_from_this());
}

// ---- Model ----

std::optional<std::string> ItemDetailTableViewController::itemIDDisplayed() const {
    return itemIC_ ? itemIC_->itemID() : std::nullopt;
}

std::shared_ptr<platform::UIView> ItemDetailTableViewController::backgroundScrollView() const {
    return backgroundScrollView_;
}

std::shared_ptr<platform::UIView> ItemDetailTableViewController::backgroundView() const { return backgroundView_; }

// Gives the zoom the view to move, with its frame and centre converted to the coordinates of this
// screen's view. The conversion takes in the layer's scroll offset, so the card is reported where
// it is seen. If no card could be built, the empty placeholder stands in for it; before the view
// has loaded there is nothing to report.
std::optional<ZoomingViewInfo> ItemDetailTableViewController::zoomingViewInfo() const {
    auto card = cardView_ ? cardView_ : xibPlaceHolder_;
    auto parent = card ? card->superview() : nullptr;
    // The carrying layer lies directly on this screen's view.
    auto root = backgroundScrollView_ ? backgroundScrollView_->superview() : nullptr;
    if (!parent || !root) return std::nullopt;
    return ZoomingViewInfo{card, parent->convertRectToView(card->frame(), root.get()),
                           parent->convertPointToView(card->center(), root.get())};
}

std::vector<std::shared_ptr<FieldInteractionController>> ItemDetailTableViewController::visibleFields(
    ItemInterationController& item) {
    std::vector<std::shared_ptr<FieldInteractionController>> fields;
    auto keep = [&fields](const std::shared_ptr<FieldInteractionController>& field) {
        // A field without a name does not compare equal to the picture field's name, so it stays
        // in the list as long as it has a value.
        if (!field || field->name() == kImageFieldName) return;
        const auto value = field->value();
        if (value && !value->empty()) fields.push_back(field);
    };
    for (const auto& field : item.FieldInteractionControllers()) keep(field);
    // Custom fields live apart from the template's: they follow them.
    for (const auto& field : item.customFieldInteractionControllers()) keep(field);
    return fields;
}

size_t ItemDetailTableViewController::availableFieldsCount() const {
    // Counted from the item rather than from contentData_, so the number is right before the first
    // reloadItem and does not include action rows.
    return itemIC_ ? visibleFields(*itemIC_).size() : 0;
}

// The table callbacks use a null result to tell a row without a field, such as an action row, from
// a field row; a path out of range gives null as well. Callers should not go by the section
// number: an item with no visible fields has its actions in section 0.
std::shared_ptr<FieldInteractionController> ItemDetailTableViewController::fieldAt(
    const platform::NSIndexPath& path) const {
    if (path.section < 0 || static_cast<size_t>(path.section) >= contentData_.size()) return nullptr;
    const auto& rows = contentData_[static_cast<size_t>(path.section)];
    if (path.row < 0 || static_cast<size_t>(path.row) >= rows.size()) return nullptr;
    const auto* field = std::get_if<std::shared_ptr<FieldInteractionController>>(&rows[static_cast<size_t>(path.row)]);
    return field ? *field : nullptr;
}

// Rebuilds the rows, the title and the card from itemIC_. contentData_ has to be complete before
// reloadData, because the table asks back for sections and rows from it. Empty sections are left
// out, so no blank header appears for them. With no item the old rows, title and card are cleared.
void ItemDetailTableViewController::reloadItem() {
    platform::assertMainQueue();
    contentData_.clear();
    if (itemIC_) {
        Section fields;
        for (const auto& field : visibleFields(*itemIC_)) fields.emplace_back(field);
        if (!fields.empty()) contentData_.push_back(std::move(fields));
        // A screen opened from a peek gets field rows but no action section.
        if (!openedFromPeekAndPop_) {
            Section actions;
            for (const auto& action : itemActions()) actions.emplace_back(action);
            if (!actions.empty()) contentData_.push_back(std::move(actions));
        }
    }
    setTitle(itemIC_ ? itemIC_->title() : std::nullopt);
    // The table is null until loadView has run; viewDidLoad calls this method again, so an item
    // set earlier still shows up.
    if (tableView_) tableView_->reloadData();
    rebuildCard();
}

void ItemDetailTableViewController::rebuildCard() {
    // The placeholder is made in viewDidLoad; before that there is nowhere to put a card.
    if (!xibPlaceHolder_) return;
    // The old card is taken away first, or each reload would stack another one on the placeholder.
    if (cardView_) cardView_->removeFromSuperview();
    cardView_ = nullptr;
    if (!itemIC_) return;
    const auto size = xibPlaceHolder_->bounds().size;
    // The provider, when set, replaces the default picture altogether. It may return null: the
    // placeholder then stays empty.
    cardView_ = cardViewProvider() ? cardViewProvider()(*itemIC_, size) : cardPicture(*itemIC_, size);
    if (!cardView_) return;
    cardView_->setUserInteractionEnabled(false);
    xibPlaceHolder_->addSubview(cardView_);
}

// ---- View ----

void ItemDetailTableViewController::loadView() {
    auto view = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 568));
    // The background picture below the table is the screen's background: the
    // view itself is clear, so that the list shows through during the zoom.
    view->setBackgroundColor(platform::UIColor::clearColor());
    tableView_ = std::make_shared<platform::UITableView>(view->bounds(), platform::UITableViewStyle::Plain);
    tableView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                    platform::UIViewAutoresizingFlexibleHeight);
    view->addSubview(tableView_);
    // The table header leaves room for the card behind the table.
    tableView_->setTableHeaderView(std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 0)));
    setView(view);
}

// The space the table leaves above its rows. It is shorter than the card's lower edge by the
// corner radius, so the table's content slightly overlaps the card's rounded bottom. A card 200
// high with a radius of 10 ends at 20 + 200 = 220, while the header ends at 210.
double ItemDetailTableViewController::headerHeight() {
    const auto size = EncFileManagement::expectedSizeForDocType(kHeaderCardFileType);
    const double radius = EncFileManagement::expectedCornerRadiusForDocType(kHeaderCardFileType);
    return size.height + kCardTop - radius;
}

void ItemDetailTableViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    auto root = view();
    const auto bounds = root->bounds();
    const auto flexible = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;

    // 1. The blurred background of the category (plain white without one).
    backgroundView_ = std::make_shared<platform::UIImageView>(bounds);
    backgroundView_->setBackgroundColor(platform::UIColor::whiteColor());
    backgroundView_->setAutoresizingMask(flexible);
    // The category is held weakly and may be gone by now; the white set above then stays.
    if (auto category = catIC_.lock()) {
        if (auto name = category->backgroundForiPad())
            backgroundView_->setImage(BlurImageManager::imageNamed(*name, kBlurExtraLight));
    }
    root->insertSubviewBelowSubview(backgroundView_, tableView_);
    // 2. The layer that carries the card, between the picture and the table.
    backgroundScrollView_ = std::make_shared<platform::UIScrollView>(bounds);
    // Touches have to reach the table; this layer is moved by code alone, in
    // layoutBackgroundScrollView.
    backgroundScrollView_->setUserInteractionEnabled(false);
    backgroundScrollView_->setAutoresizingMask(flexible);
    backgroundScrollView_->setBackgroundColor(platform::UIColor::clearColor());
    // Both views go directly below the table, one after the other, so the order from the back is
    // picture, card layer, table. Inserted the other way round, the picture would cover the card.
    root->insertSubviewBelowSubview(backgroundScrollView_, tableView_);
    // 3-4. The card's container, centred.
    const auto card = EncFileManagement::expectedSizeForDocType(kHeaderCardFileType);
    xibPlaceHolder_ =
        std::make_shared<platform::UIView>(platform::CGRectMake(0, bounds.size.height + kCardTop, card.width, card.height));
    xibPlaceHolder_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                                         platform::UIViewAutoresizingFlexibleRightMargin |
                                         platform::UIViewAutoresizingFlexibleBottomMargin);
    backgroundScrollView_->addSubview(xibPlaceHolder_);
    layoutBackgroundScrollView();
    auto frame = xibPlaceHolder_->frame();
    // The flexible margins only keep the card's place in proportion when the width changes, so it
    // has to be centred once to begin with: in a view of 320 a card of 280 starts at 20.
    frame.origin.x = (bounds.size.width - frame.size.width) / 2;
    xibPlaceHolder_->setFrame(frame);
    // 5. The table starts below the card.
    auto header = tableView_->tableHeaderView();
    auto headerFrame = header->frame();
    headerFrame.size.height = headerHeight();
    headerFrame.size.width = bounds.size.width;
    header->setFrame(headerFrame);
    // Set again although it is the same view: a table view takes the header's height when the
    // header is assigned, so a change of frame alone would not move the rows down.
    tableView_->setTableHeaderView(header);
    tableView_->setSectionFooterHeight(0);
    tableView_->setSectionHeaderHeight(kSectionHeaderHeight);
    // 6. Model notifications, for the life of the screen.
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    // The center holds these blocks, so they capture the screen weakly. A strong capture would
    // keep the screen alive for as long as it is subscribed.
    auto& center = platform::NSNotificationCenter::defaultCenter();
    observers_.push_back(center.addObserverForName(FileChanges::kChangeOnItem, nullptr,
                                                   [weak](const platform::NSNotification& n) {
                                                       if (auto me = weak.lock()) me->itemChanged(n);
                                                   }));
    observers_.push_back(center.addObserverForName(kRefreshDBNotification, nullptr, [weak](const auto&) {
        if (auto me = weak.lock()) me->reloadItemOnRefresh();
    }));
    observers_.push_back(center.addObserverForName(kLockDoorWillCloseNotification, nullptr, [weak](const auto&) {
        if (auto me = weak.lock()) me->lockDoorWillClose();
    }));
    observers_.push_back(center.addObserverForName(ItemEditActions::kDeleteCurrentItemNotification, nullptr, [weak](const auto&) {
        if (auto me = weak.lock()) me->deleteItemFromEditScreen();
    }));
    observers_.push_back(center.addObserverForName(
        ItemReadValueTableViewCell::kItemSendMailNotification, nullptr, [weak](const platform::NSNotification& n) {
            auto me = weak.lock();
            // The object is an untyped pointer: whoever posts this name has to pass a std::string
            // that lives until the post returns.
            if (me && n.object) me->sendMail(*static_cast<const std::string*>(n.object));
        }));
    // 7. Rows.
    tableView_->setBackgroundColor(platform::UIColor::clearColor());
    tableView_->setEstimatedRowHeight(kEstimatedRowHeight);
    // Both identifiers have to be registered before the table first asks for a row, since the
    // cells are dequeued by index path under these names.
    tableView_->registerClass<ItemReadValueTableViewCell>(ItemReadValueTableViewCell::kReuseIdentifier);
    tableView_->registerClass<platform::UITableViewCell>(kActionCell);
    tableView_->setDataSource(self());
    tableView_->setDelegate(self());
    // 8. The title is the navigation bar's own: the bar is opaque and light,
    // so it reads in the bar's colour whatever the card's background.
    reloadItem();
    // 10.
    installShowInLargeTypeMenuItem();

    auto close = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Close"),
                                                             platform::UIBarButtonItemStyle::Done);
    close->setTargetAction(weak, "closeButtonPresse:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->closeButtonPresse();
    });
    navigationItem()->setLeftBarButtonItem(close);
    auto edit = std::make_shared<platform::UIBarButtonItem>(platform::NSLocalizedString("Edit"),
                                                            platform::UIBarButtonItemStyle::Plain);
    edit->setTargetAction(weak, "editButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->editButtonPressed();
    });
    navigationItem()->setRightBarButtonItem(edit);
}

// The menu controller is shared by the whole app. The entry is therefore added to those already
// there instead of replacing them, and only when no entry has its action; each detail screen that
// loads runs this, and the menu would otherwise grow by one copy every time.
void ItemDetailTableViewController::installShowInLargeTypeMenuItem() {
    auto& menu = platform::UIMenuController::sharedMenuController();
    auto items = menu.menuItems();
    const bool present = std::any_of(items.begin(), items.end(), [](const platform::UIMenuItem& item) {
        return item.action == ItemReadValueTableViewCell::kShowTextInLargeTypeAction;
    });
    if (present) return;
    items.push_back({platform::NSLocalizedString("Show in large type"),
                     ItemReadValueTableViewCell::kShowTextInLargeTypeAction});
    menu.setMenuItems(std::move(items));
}

void ItemDetailTableViewController::viewWillAppear(bool animated) {
    platform::UIViewController::viewWillAppear(animated);
    // Only the visible detail answers the rows' browse and large-type requests.
    visibleObservers_.clear();
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    auto& center = platform::NSNotificationCenter::defaultCenter();
    visibleObservers_.push_back(center.addObserverForName(
        ItemReadValueTableViewCell::kOpenPrivateBrowserNotification, nullptr,
        [weak](const platform::NSNotification& n) {
            auto me = weak.lock();
            // The pointer has to be a FieldInteractionController that lives until the post
            // returns. It arrives as const, and the cast removes that because openPrivateBrowser
            // takes a field it may change.
            if (me && n.object)
                me->openPrivateBrowser(
                    *const_cast<FieldInteractionController*>(static_cast<const FieldInteractionController*>(n.object)));
        }));
    visibleObservers_.push_back(center.addObserverForName(
        ItemReadValueTableViewCell::kShowTextInLargeTypeNotification, nullptr,
        [weak](const platform::NSNotification& n) {
            auto me = weak.lock();
            if (!me || !n.object) return;
            // Read in place during the post. The text is handed on by reference too, so the poster
            // has to keep the request alive until the post returns.
            const auto& request = *static_cast<const ItemReadValueTableViewCell::LargeTypeRequest*>(n.object);
            me->showTextInLargeType(request.text, request.labelView, request.sourceView);
        }));
    // Makes the visible cells anew from the present contentData_; the rows themselves are not
    // worked out again here, which is the job of reloadItem.
    if (tableView_) tableView_->reloadData();
}

void ItemDetailTableViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    // Reached on each appearance, but the gesture is installed only once, as
    // initInteractiveTransitionAnimator returns early when its animator exists. An iPad, or a
    // screen without a list behind it, gets no pull-down.
    if (customPresentingController() && !DeviceUtil::isCurrentDeviceiPad()) initInteractiveTransitionAnimator();
}

void ItemDetailTableViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    // A detail screen that is covered or closed stops listening, so one request is not answered by
    // two screens. viewWillAppear subscribes again.
    visibleObservers_.clear();
}

void ItemDetailTableViewController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    // The view takes its window's size after loading: the layer follows.
    layoutBackgroundScrollView();
    // The call above sets only the card's vertical place, so the horizontal centring is repeated
    // here for the new width.
    if (xibPlaceHolder_) {
        auto frame = xibPlaceHolder_->frame();
        frame.origin.x = (view()->bounds().size.width - frame.size.width) / 2;
        xibPlaceHolder_->setFrame(frame);
    }
}

// Keeps the card behind the table and moves it at half the table's speed. In a view 568 high the
// card lies at 588 and the layer rests at offset 568, so the card shows 20 points below the top.
// With the table scrolled by 100 the offset is 568 + 50 = 618 and the card has moved up by 50. A
// table pulled down past its top has a negative offset, which max turns into 0: the card stays
// where it is.
void ItemDetailTableViewController::layoutBackgroundScrollView() {
    if (!backgroundScrollView_ || !xibPlaceHolder_) return;
    const auto frame = view()->frame();
    const double offset = tableView_ ? tableView_->contentOffset().y : 0;
    backgroundScrollView_->setContentSize({frame.size.width, 3 * frame.size.height});
    auto card = xibPlaceHolder_->frame();
    // Set on each pass because the view's height, and with it the resting offset below, may have
    // changed since the last one.
    card.origin.y = frame.size.height + kCardTop;
    xibPlaceHolder_->setFrame(card);
    backgroundScrollView_->setContentOffset({0, frame.size.height + std::max(0.0, 0.5 * offset)});
}

void ItemDetailTableViewController::scrollViewDidScroll(platform::UIScrollView& scrollView) {
    // The layer's own movement is ignored: it comes from setContentOffset in
    // layoutBackgroundScrollView, and answering it would call that method from within itself.
    if (&scrollView == backgroundScrollView_.get()) return;
    layoutBackgroundScrollView();
}

// ---- Bar buttons ----

void ItemDetailTableViewController::editButtonPressed() {
    // The category is held weakly, so the editor may be given a null one. If it does not open,
    // this screen stays as it is.
    if (!ItemEditTableViewController::openEditorForItem(itemIC_, catIC_.lock(), self()))
        DDLogInfo("The item editor could not be opened");
}

void ItemDetailTableViewController::closeButtonPresse() { dismissViewControllerAnimated(true); }

void ItemDetailTableViewController::closeViewController() { dismissViewControllerAnimated(false); }

// ---- Notifications ----

void ItemDetailTableViewController::itemChanged(const platform::NSNotification& notification) {
    const auto* list = notification.userInfo["itemList"].array();
    // User info without a filled list, or with a first entry that is not a string, is ignored.
    if (!list || list->empty()) return;
    const auto* first = list->front().string();
    const auto id = itemIDDisplayed();
    if (first && id && *first == *id) reloadItem();
}

void ItemDetailTableViewController::reloadItemOnRefresh() {
    const auto id = itemIDDisplayed();
    // The item is looked up again by its id, and the new controller replaces the old one before
    // the rows are rebuilt. An item that is no longer found closes the screen, as does a screen
    // that has no item id.
    auto found = id ? InteractionControllers::itemICWithItemID(*ContextManagement::sharedInstance(), *id) : nullptr;
    if (!found) {
        dismissViewControllerAnimated(true);
        return;
    }
    itemIC_ = found;
    reloadItem();
}

void ItemDetailTableViewController::lockDoorWillClose() {
    // What this screen presents is closed; the screen itself stays under the door.
    auto& owner = presenter();
    // The test matters: in UIKit, dismissing a controller that presents nothing dismisses that
    // controller itself, and the detail screen would go with it.
    if (owner.presentedViewController()) owner.dismissViewControllerAnimated(false);
}

// Everything this screen presents goes through here, and so does its dismissal, so
// lockDoorWillClose looks for a presented screen on the same controller that showed it.
platform::UIViewController& ItemDetailTableViewController::presenter() {
    if (auto navigation = navigationController()) return *navigation;
    return *this;
}

void ItemDetailTableViewController::sendMail(const std::string& address) {
    // The request comes by name from anywhere: the address is checked again.
    if (!ReadValueActionPolicy::isMailAddress(address)) return;
    // False on a device without a mail account, where a composer must not be presented; the tap
    // then has no effect.
    if (!platform::MFMailComposeViewController::canSendMail()) return;
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    composer->setMailComposeDelegate(self());
    composer->setSubject("");
    composer->setToRecipients({address});
    composer->setMessageBody("", false);
    presenter().presentViewController(composer, true);
}

void ItemDetailTableViewController::mailComposeControllerDidFinishWithResultError(
    platform::MFMailComposeViewController&, platform::MFMailComposeResult, const std::optional<platform::Error>&) {
    // A mail composer does not close itself. Its delegate has to do so whatever the result was:
    // sent, saved, cancelled or failed.
    presenter().dismissViewControllerAnimated(true);
}

void ItemDetailTableViewController::openPrivateBrowser(FieldInteractionController& field) {
    // Checked here as well, since the request arrives as a notification and not from the cell
    // directly.
    if (!ReadValueActionPolicy::isBrowsableURL(field.value().value_or(""))) return;
    // The web login of the tapped address field, with the login and password that go with it.
    const auto logins = URLInteractionController::arrayOfICs(itemIC_, field.name());
    // When several logins match the field, the first one is passed on along with the item. With no
    // match the browser opens without a login.
    auto browser = logins.empty() ? PrivateBrowserScreen::instantiate()
                                  : PrivateBrowserScreen::instantiate(logins.front(), itemIC_);
    if (!browser) {
        // Only the field's name is recorded for the unanswered request, not its value.
        privateBrowserRequests_.push_back(field.name().value_or(""));
        DDLogInfo("The private browser was asked for; it is not available yet");
        return;
    }
    presenter().presentViewController(browser, true);
}

void ItemDetailTableViewController::showTextInLargeType(const std::string& text,
                                                        const std::shared_ptr<platform::UILabel>& label,
                                                        const std::shared_ptr<platform::UIView>& sourceView) {
    std::shared_ptr<platform::UIView> container;
    // On an iPad the text covers the whole split view, which is reached through the list that
    // presented this screen; on a phone it covers the navigation controller's view. If that chain
    // breaks, for instance because there is no list or no split view, the container stays null and
    // this screen's own view is used below.
    if (DeviceUtil::isCurrentDeviceiPad()) {
        auto list = customPresentingController();
        auto split = list ? list->splitViewController() : nullptr;
        if (split) container = split->view();
    } else if (auto navigation = navigationController()) {
        container = navigation->view();
    }
    if (!container) container = view();
    util::displayTextInLargeType(presenter(), text, label, sourceView, container);
}

void ItemDetailTableViewController::showError(const platform::Error& error) {
    util::displayInformationMessage(presenter(), error.localizedDescription());
}

// ---- Pull-down dismissal ----

void ItemDetailTableViewController::initInteractiveTransitionAnimator() {
    if (interactiveAnimator_) return;
    // The navigation controller is what was presented and will be dismissed, so UIKit asks its
    // transitioning delegate, not one set on this child screen.
    if (auto navigation = navigationController()) navigation->setTransitioningDelegate(self());
    interactiveAnimator_ = std::make_shared<ZoomInOutPercentDriventInteractiveTransition>(navigationController());
    pan_ = std::make_shared<platform::UIPanGestureRecognizer>();
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    pan_->addTarget(weak, [weak](platform::UIGestureRecognizer& recognizer) {
        auto me = weak.lock();
        if (auto* pan = dynamic_cast<platform::UIPanGestureRecognizer*>(&recognizer); me && pan) me->handlePan(*pan);
    });
    // Needed for gestureRecognizerShouldBegin, which keeps this pan from competing with the
    // table's scrolling.
    pan_->setDelegate(self());
    view()->addGestureRecognizer(pan_);
}

double ItemDetailTableViewController::pullDownProgress(double translationY, double viewHeight) {
    // An upward pull counts as 0, and so does a view without height, which avoids the division.
    // The result is then held between 0.01 and 0.99. With a height of 568, a pull of 142 gives
    // 0.25, one of -30 gives 0.01 and one of 600 gives 0.99.
    double progress = viewHeight > 0 ? std::max(0.0, translationY) / viewHeight : 0;
    if (progress <= 0) progress = 0.01;
    if (progress >= 1) progress = 0.99;
    return progress;
}

bool ItemDetailTableViewController::gestureRecognizerShouldBegin(platform::UIGestureRecognizer& recognizer) {
    // Other recognizers that ask this delegate are not held back.
    if (&recognizer != pan_.get()) return true;
    const auto translation = pan_->translationInView(view().get());
    const double offset = tableView_ ? tableView_->contentOffset().y : 0;
    // The pan starts only on a downward move with the table at its top. Anywhere further down, the
    // same move has to scroll the rows back.
    return translation.y > 0 && offset <= 0;
}

void ItemDetailTableViewController::handlePan(platform::UIPanGestureRecognizer& pan) {
    const double height = view()->frame().size.height;
    // The finger can drive the dismissal only if there is an animation to drive and a list to
    // return to. Otherwise the pan just records its progress, and nothing moves until the release.
    const bool animated = dismissalAnimatorProvider() && customPresentingController();
    switch (pan.state()) {
        case platform::UIGestureRecognizerState::Began:
            // Has to come before the dismissal starts: UIKit then asks
            // interactionControllerForDismissal, which hands out the animator only while this flag
            // is set. In the reverse order the dismissal would play to its end without following
            // the finger.
            interactiveAnimator_->setInteractive(true);
            pullProgress_ = 0;
            if (animated) dismissViewControllerAnimated(true);
            break;
        case platform::UIGestureRecognizerState::Changed:
            pullProgress_ = pullDownProgress(pan.translationInView(view().get()).y, height);
            if (animated) interactiveAnimator_->updateInteractiveTransition(pullProgress_);
            break;
        case platform::UIGestureRecognizerState::Ended:
        case platform::UIGestureRecognizerState::Cancelled: {
            pullProgress_ = pullDownProgress(pan.translationInView(view().get()).y, height);
            // While a transition runs, the animator's own state counts; without one, the distance
            // pulled does.
            const double done = animated ? interactiveAnimator_->percentComplete() : pullProgress_;
            // A cancelled gesture does not close the screen, however far it was pulled.
            const bool finish = pan.state() == platform::UIGestureRecognizerState::Ended && done > kPullDownThreshold;
            // Reset for either outcome, or the next dismissal would be taken for a pan and wait
            // for a finger.
            interactiveAnimator_->setInteractive(false);
            if (animated) {
                if (finish) interactiveAnimator_->finishInteractiveTransition();
                else interactiveAnimator_->cancelInteractiveTransition();
            } else if (finish) {
                // Without the zoom back to the list, the release decides.
                dismissViewControllerAnimated(true);
            }
            break;
        }
        default: break;
    }
}

std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>
ItemDetailTableViewController::animationControllerForDismissedController(
    const std::shared_ptr<platform::UIViewController>&) {
    auto list = customPresentingController();
    // A null animator makes UIKit use its standard dismissal.
    if (!list || !dismissalAnimatorProvider()) return nullptr;
    return dismissalAnimatorProvider()(self(), list);
}

std::shared_ptr<platform::UIViewControllerInteractiveTransitioning>
ItemDetailTableViewController::interactionControllerForDismissal(
    const std::shared_ptr<platform::UIViewControllerAnimatedTransitioning>&) {
    // Null outside a pan, so a dismissal by the Close button runs through by itself.
    if (!interactiveAnimator_ || !interactiveAnimator_->interactive()) return nullptr;
    return interactiveAnimator_;
}

// ---- Table ----

long ItemDetailTableViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(contentData_.size());
}

long ItemDetailTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || static_cast<size_t>(section) >= contentData_.size()) return 0;
    return static_cast<long>(contentData_[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::UITableViewCell> ItemDetailTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    if (auto field = fieldAt(path)) {
        auto cell = std::dynamic_pointer_cast<ItemReadValueTableViewCell>(
            tableView.dequeueReusableCellWithIdentifierForIndexPath(ItemReadValueTableViewCell::kReuseIdentifier,
                                                                    path));
        // Should the dequeued cell be of another class, the row falls through to a plain cell, so
        // that the table still gets one.
        if (cell) {
            fillFieldCell(*cell, field);
            return cell;
        }
    }
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kActionCell, path);
    if (auto action = actionAt(path); action && cell) fillActionCell(*cell, *action);
    return cell;
}

void ItemDetailTableViewController::fillFieldCell(ItemReadValueTableViewCell& cell,
                                                  const std::shared_ptr<FieldInteractionController>& field) {
    // Cells are reused, so whatever one kind of row sets has to be set back for the others:
    // accessory, number of lines, line breaking and the secured state are assigned on each pass.
    // The fonts go in before a note is measured, because the line count is taken from the value
    // label's font.
    const auto tint = AppearanceManager::sharedInstance()->mainTintColor();
    // Title.
    std::string title = field->localizedFieldName();
    // The comparison ignores case, so "URL" and "Url" both become the localized word for a
    // website. It looks at the localized name, so a name that has been translated otherwise is
    // kept.
    if (platform::TextFolding::fold(title, platform::TextFolding::Case) == "url")
        title = platform::NSLocalizedString("Website");
    if (title == "Note 2") title = platform::NSLocalizedString("note");
    auto titleLabel = cell.titleField();
    titleLabel->setText(title);
    titleLabel->setTextColor(tint);
    titleLabel->setFont(customCaption1());
    // Value.
    auto valueLabel = cell.subtitleField();
    valueLabel->setText(field->adaptedDisplayValue());
    valueLabel->setFont(customBody());
    // Lines: a long note is cut and opens the notes screen.
    cell.setAccessoryType(platform::UITableViewCellAccessoryType::None);
    valueLabel->setNumberOfLines(0);
    valueLabel->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    if (isNote(*field)) {
        // Uses the same inset as the row height calculation; 320 stands in while there is no
        // table.
        const double width = (tableView_ ? tableView_->bounds().size.width : 320) - kValueInset;
        const double height = textHeight(field->value().value_or(""), valueLabel->font(), width);
        const double line = valueLabel->font().lineHeight();
        // The measured height divided by the height of one line: 100 over 20 gives 5 lines. A line
        // height of 0 gives 0 lines and thus no arrow.
        const long lines = line > 0 ? static_cast<long>(std::floor(height / line)) : 0;
        // The limit applies to any note; the arrow and the trailing dots are added only when the
        // text is longer than that.
        valueLabel->setNumberOfLines(kNoteLines);
        if (lines > kNoteLines) {
            cell.setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
            valueLabel->setLineBreakMode(platform::NSLineBreakMode::ByTruncatingTail);
        }
    }
    // Actions, then the reveal buttons of a secret, which replace them.
    cell.setFieldIC(field);
    cell.configureCellAction();
    std::weak_ptr<ItemDetailTableViewController> weak = self();
    // The table keeps its cells and the screen keeps the table, so a strong capture in the cell's
    // handler would close a cycle.
    cell.setRevealFailureHandler([weak](const platform::Error& error) {
        if (auto me = weak.lock()) me->showError(error);
    });
    if (isSecret(*field)) {
        cell.setIsSecured(true);
        // Whether the secret is shown is read from the field and not from the cell, so the state
        // carries over to a reload or to a different cell.
        if (!field->isSecureTextEntry()) cell.displayOrHidePassword();
    } else {
        cell.setIsSecured(false);
        valueLabel->setText(field->adaptedDisplayValue());
    }
    cell.setBackgroundColor(platform::UIColor::colorWithWhite(1, 0.9));
}

double ItemDetailTableViewController::tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                                                       const platform::NSIndexPath& path) {
    auto field = fieldAt(path);
    // Rows without a field are not measured.
    if (!field) return kEstimatedRowHeight;
    const double tableWidth = tableView.bounds().size.width;
    // In a table 320 wide the value wraps at 296 points, or at 206 for a secret, whose buttons
    // stand beside it.
    double valueWidth = tableWidth - kValueInset;
    if (isSecret(*field)) valueWidth -= kSecretButtonsWidth;
    const auto body = customBody();
    double value = textHeight(field->value().value_or(""), body, valueWidth);
    // The cap matches the line limit fillFieldCell puts on the label; without it a long note would
    // leave a tall blank row.
    if (isNote(*field)) value = std::min(value, kNoteLines * body.lineHeight());
    const double name = textHeight(field->name().value_or(""), customCaption1(), view()->bounds().size.width - kNameInset);
    // Rounded up so that the last line is not clipped by a fraction of a point. A value of 20.3
    // and a name of 14.3 make 44.6 with the padding, so the row is 45 high; 20 and 13 make 43,
    // which is raised to 44.
    return std::max(kEstimatedRowHeight, std::ceil(value + name + kRowPadding));
}

double ItemDetailTableViewController::tableViewHeightForHeaderInSection(platform::UITableView&, long) {
    return kSectionHeaderHeight;
}

double ItemDetailTableViewController::tableViewHeightForFooterInSection(platform::UITableView&, long) { return 0; }

void ItemDetailTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                      const platform::NSIndexPath& path) {
    if (auto field = fieldAt(path)) {
        if (isNote(*field)) {
            // Any note opens the notes screen, even one too short to have the arrow. The text
            // travels as the segue's sender, and prepareForSegue takes it out again.
            performSegueWithIdentifier(ItemNotesViewController::kSegueIdentifier,
                                       std::make_any<std::string>(field->value().value_or("")));
        } else {
            // The real value, also of a masked secret. Neither it nor the
            // message text is logged.
            PasteBaordManager::sharedInstance()->setContentIntoPasteBoard(field->value().value_or(""));
            util::displayQuicklyTextWithImageName(platform::NSLocalizedString(kCopiedText), kCopiedImage,
                                                  kCopiedDuration);
        }
    } else if (auto action = actionAt(path); action && action->actionBlock()) {
        // The row may close this screen: it stays alive to the end of the tap.
        auto keep = self();
        // A copy of the block, which stays valid if running it reloads the rows and drops the
        // action that held it.
        auto block = action->actionBlock();
        block(itemIC_, path);
    }
    // Reached for each kind of row, so none stays highlighted after the tap.
    tableView.deselectRowAtIndexPath(path, true);
}

void ItemDetailTableViewController::prepareForSegue(platform::UIStoryboardSegue& segue,
                                                    const platform::UISender& sender) {
    if (segue.identifier() != ItemNotesViewController::kSegueIdentifier) return;
    auto notes = std::dynamic_pointer_cast<ItemNotesViewController>(segue.destinationViewController());
    if (!notes) return;
    // The pointer form of any_cast gives null instead of throwing when the sender holds something
    // else; the notes screen then opens without text.
    const auto* text = std::any_cast<std::string>(&sender);
    notes->setText(text ? *text : std::string());
}

bool ItemDetailTableViewController::tableViewShouldShowMenuForRowAtIndexPath(const platform::NSIndexPath& path) const {
    return fieldAt(path) != nullptr;
}

bool ItemDetailTableViewController::tableViewCanPerformActionForRowAtIndexPath(const std::string& action,
                                                                              const platform::NSIndexPath& path) const {
    auto field = fieldAt(path);
    if (!field) return false;
    if (action == ItemReadValueTableViewCell::kCopyAction) return true;
    // Anything other than copy and large type, such as cut or paste, is refused. Large type is not
    // offered for notes.
    return action == ItemReadValueTableViewCell::kShowTextInLargeTypeAction && !isNote(*field);
}

void ItemDetailTableViewController::tableViewPerformActionForRowAtIndexPath(const std::string& action,
                                                                           const platform::NSIndexPath& path) {
    auto field = fieldAt(path);
    // Only copying is done here. Large type, though allowed above, is served through the
    // notification that viewWillAppear subscribes to.
    if (!field || action != ItemReadValueTableViewCell::kCopyAction) return;
    PasteBaordManager::sharedInstance()->setContentIntoPasteBoard(field->value().value_or(""));
}

}  // namespace kestrin
