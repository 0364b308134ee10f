/*
 * Lists the vault's categories by section and opens the chosen one beside or in front of the list.
 * Choices made by tap, by refresh or after a deletion pass through
 * setDetailViewControllerWithCategoryIC, which makes the category current before showing it. The
 * current category is kept by CurrentCategoryManager and not here, so after a rebuild the row is
 * selected again from there. Notifications replace the data model as a whole, while deletions and
 * moves change the model first and then bring the table into line. Smart view sections can be
 * opened but not edited, moved or deleted.
 */
#include "ui/browse/CategoryListViewController.h"

#include "common/DoorNotifications.h"
#include "common/NSObject+block.h"
#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/DefaultCategoryManager.h"
#include "items/SectionCategoryDataSource.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/SideMenuController.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UISplitViewController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewRowAction.h"
#include "platform/uikit/UIVisualEffectView.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextObject.h"
#include "store/Vault.h"
#include "ui/auth/tracker/Kestrin3WithingsWelcomeViewController.h"
#include "ui/browse/BrowseAppearance.h"
#include "ui/browse/CategoryBadgeView.h"
#include "ui/browse/CategoryEditorScene.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/browse/SearchViewController.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/common/AdvancedTableViewController.h"
#include "ui/common/UIViewController+util.h"
#include "ui/common/iconFont.h"
#include "ui/settings/SettingsStoryboards.h"

namespace kestrin {

namespace {

// The notifications after which the list is rebuilt.
constexpr const char* kRefreshNotifications[] = {"LockDoorWillOpen", "RootControllerRefreshData", "changeOnItem",
                                                 "changeOnCategory", "REFRESH_DB",        "updateTintColor",
                                                 "RefreshDataOnIpad"};

std::string L(const char* text) { return platform::NSLocalizedString(text); }

// The background of the swipe's Delete button, until the appearance manager
// gives the theme's danger colour.
platform::UIColor dangerColor() { return platform::UIColor::colorWithRed(0.91, 0.22, 0.2, 1); }

// Raises the first character only when it is an ASCII lower-case letter: 'c' (99) becomes 99 - 97
// + 65 = 67, 'C'. An empty text, or one that starts with an accented letter in UTF-8, comes back
// unchanged.
std::string capitalized(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

void post(const char* name) { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); }

}  // namespace

// The factory makes a new controller for each instantiation, so no list state is shared between
// two instances.
void CategoryListViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(kMainStoryboard, kStoryboardIdentifier, [](platform::UIStoryboard&) {
        return std::make_shared<CategoryListViewController>();
    });
}

CategoryListViewController::CategoryListViewController() = default;

CategoryListViewController::~CategoryListViewController() = default;

// The order matters here: the cell classes are registered before refreshData loads the table, and
// the bar buttons exist before setNavigationItemsForStatus places them.
void CategoryListViewController::viewDidLoad() {
    iPhoneIpadTableViewController::viewDidLoad();
    setTitle(capitalized(L(kTitle)));
    const bool tablet = SystemVersionManager::isIpad();
    auto table = tableView();
    // The blocks below are held by buttons and by the notification centre. A strong reference in
    // those the controller owns would form a cycle and keep it alive for good.
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    if (tablet) {
        table->setBackgroundColor(platform::UIColor::clearColor());
        table->separatorStyle = platform::UITableViewCellSeparatorStyle::None;
        settingButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::System);
        settingButton_->setTitle(L("Settings"), platform::UIControlStateNormal);
        settingButton_->titleLabel()->setFont(BrowseAppearance::bodyFont());
        // sizeToFit has to come first, because the next line keeps the size it computed and
        // changes only the origin.
        settingButton_->sizeToFit();
        settingButton_->setFrame({{16, 11}, settingButton_->frame().size});
        settingButton_->addTarget(nullptr, "openSetting", [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->openSetting();
        }, platform::UIControlEventTouchUpInside);
        auto footer = std::make_shared<platform::UIView>(platform::CGRect{{0, 0}, {320, 44}});
        footer->addSubview(settingButton_);
        table->setTableFooterView(footer);
    } else {
        table->setTableFooterView(nullptr);
    }
    // Both identifiers are registered on either device with the same factory. The layout follows
    // the tablet flag, and tableViewCellForRowAtIndexPath picks the identifier from the same
    // device test.
    for (const char* identifier : {CategoryTableViewCell::kPhoneIdentifier, CategoryTableViewCell::kTabletIdentifier}) {
        table->registerClass([tablet](const std::string& id) { return CategoryTableViewCell::make(id, tablet); },
                             identifier);
    }
    editButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Edit);
    doneButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    addButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Add);
    // Edit and Done share one action that flips the current state, so whichever of the two is
    // showing does the right thing.
    for (const auto& button : {editButton_, doneButton_}) {
        button->setTargetAction(weak, "editButtonPressed:", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->editButtonPressed();
        });
    }
    addButton_->setTargetAction(weak, "addButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->addButtonPressed();
    });
    observeNotifications();
    refreshData();
    setNavigationItemsForStatus(isEditing());
    table->setEstimatedRowHeight(44);
    // The tablet's detail is the split view's last column until a category opens.
    if (!detailViewController_ && splitViewController()) {
        auto columns = splitViewController()->viewControllers();
        // With two columns, list and detail, back() is the detail's navigation controller. If its
        // top screen is of another kind the cast gives null, and the detail stays unset.
        if (!columns.empty()) {
            if (auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(columns.back())) {
                detailViewController_ =
                    std::dynamic_pointer_cast<MultipleItemViewController>(navigation->topViewController());
            }
        }
    }
    // No remote message reader yet: the badge stays hidden.
    badgeContainerView_ = std::make_shared<CategoryBadgeView>(platform::CGRect{{0, 0}, {16, 16}});
    // Half the 16-point side, so the square badge is drawn as a circle.
    badgeContainerView_->layer()->cornerRadius = 8;
    badgeContainerView_->setHidden(true);
}

// Must run once for each loaded view: a second call would add a second set of observers and
// rebuild the list twice for each notification. The returned tokens are kept in observers_.
void CategoryListViewController::observeNotifications() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    for (const char* name : kRefreshNotifications) {
        observers_.push_back(center.addObserverForName(name, nullptr, [weak](const platform::NSNotification&) {
            if (auto self = weak.lock()) self->refreshData();
        }));
    }
    observers_.push_back(center.addObserverForName(kShowIpadSettingsNotification, nullptr, [weak](const platform::NSNotification&) {
        if (auto self = weak.lock()) self->openiPadSettingsFromNotification();
    }));
}

void CategoryListViewController::viewWillAppear(bool animated) {
    iPhoneIpadTableViewController::viewWillAppear(animated);
    // Skipped while editing, so that coming back to the screen does not scroll the list away from
    // the row being worked on.
    if (!isEditing()) selectCurrentRow(false, platform::UITableViewScrollPosition::Middle);
}

// ---- Data and selection ----

void CategoryListViewController::refreshData() {
    // The model is replaced and not updated, so index paths taken from the old one may point to
    // other categories afterwards. This happens even before the view is loaded, so that the model
    // is ready when the table asks for it.
    dataModel_ = SectionCategoryDataSource::SectionCategoryDataSourceWithSmartViews(
        CurrentCategoryManager::sharedInstance());
    if (!isViewLoaded()) return;
    // Reloading drops the table's selection, which is why each path below selects a row again or
    // leaves the list without one on purpose.
    tableView()->reloadData();
    // The current category, or else the one opened last in this vault, keeps its row.
    if (currentCatIndex()) {
        selectCurrentRow(false, platform::UITableViewScrollPosition::None);
        return;
    }
    // No current category: while unlocked, the first category of the first
    // section opens as if tapped.
    if (!Vault::app()->authentication()->isLoggued()) return;
    // The section check comes first, since section 0 may be asked for its categories only when
    // there is a section. An empty first section also ends here, even if later sections have
    // categories.
    if (dataModel_->sectionICs().empty() || dataModel_->categoryICsForSectionIndex(0).empty()) return;
    const IndexPath first{0, 0};
    tableView()->selectRowAtIndexPath(first, false, platform::UITableViewScrollPosition::Top);
    // Selecting a row from code does not call the delegate, so the tap handler is called by hand
    // to open the category.
    tableViewDidSelectRowAtIndexPath(*tableView(), first);
}

// Nullopt both before the first refresh and when the model does not contain the current category,
// so callers cannot tell the two apart.
std::optional<platform::NSIndexPath> CategoryListViewController::currentCatIndex() const {
    return dataModel_ ? dataModel_->currentIndexPath() : std::nullopt;
}

// Decided for the whole section; the row is not looked at. The rules for editing, moving and row
// actions all rest on this answer, and a section that is not found counts as an ordinary one.
bool CategoryListViewController::isSmartViewAtIndexPath(const IndexPath& path) const {
    auto section = dataModel_ ? dataModel_->sectionCategoryIcForSection(path.section) : nullptr;
    return section && section->isSmartView();
}

// Leaves the selection as it is when there is no current row. It changes only the highlight and
// opens nothing, so it can be called after any change to the list.
void CategoryListViewController::selectCurrentRow(bool animated, platform::UITableViewScrollPosition position) {
    if (!isViewLoaded()) return;
    if (auto current = currentCatIndex()) tableView()->selectRowAtIndexPath(*current, animated, position);
}

void CategoryListViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView&, const IndexPath& path) {
    auto category = dataModel_ ? dataModel_->categoryICAtIndexPath(path) : nullptr;
    if (!category) return;
    // While the list is being edited the menu stays open, so several categories can be handled in
    // a row.
    if (!isEditing()) closeSideMenu();
    setDetailViewControllerWithCategoryIC(category);
}

// The one route by which a category is opened. A null category changes nothing, so callers may
// pass on a look-up result unchecked.
void CategoryListViewController::setDetailViewControllerWithCategoryIC(const CategoryIC& category) {
    if (!category) return;
    // The current category is set before the detail is built, so that anything the detail reads
    // from the manager while loading already matches it.
    CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category);
    if (SystemVersionManager::isIpad()) {
        showTabletDetail(category);
    } else {
        showPhoneDetail(category);
    }
    // A smart view becomes current but is not stored as the vault's default, so the default stays
    // at the last ordinary category that was opened.
    if (!category->isSmartView()) DefaultCategoryManager(Vault::app()).setDefaultCategoryIC(category);
}

// The phone keeps one detail screen and gives it the new category, where the tablet builds a new
// screen each time. Editing is ended after the switch, so an edit mode begun in the previous
// category does not carry over.
void CategoryListViewController::showPhoneDetail(const CategoryIC& category) {
    if (!detailViewController_) return;
    detailViewController_->setCatIc(category);
    detailViewController_->endEditing();
    detailViewController_->updateDoubleProtectionCategoryState();
}

// Builds a new detail for each choice and puts it in a navigation controller of its own. Without a
// storyboard, a created screen or a split view, the column keeps what it shows.
void CategoryListViewController::showTabletDetail(const CategoryIC& category) {
    auto split = splitViewController();
    auto storyboard = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
    if (!storyboard) return;
    std::shared_ptr<platform::UIViewController> top;
    // The view of all categories is served by the search screen. The stored container is dropped,
    // since it would otherwise refer to a detail that is no longer shown.
    if (category->smartViewType() == CategoryInteractionController::kAllCat) {
        top = storyboard->instantiateViewControllerWithIdentifier(SearchViewController::kStoryboardIdentifier);
        detailViewController_.reset();
    } else {
        auto container = std::dynamic_pointer_cast<MultipleItemViewController>(
            storyboard->instantiateViewControllerWithIdentifier(MultipleItemViewController::kStoryboardIdentifier));
        if (container) {
            // The container gets its category and smart view type before it is shown, so its view
            // loads with both in place.
            container->setCatIc(category);
            container->setSmartViewType(category->smartViewType());
        }
        detailViewController_ = container;
        top = container;
    }
    if (!top || !split) return;
    // The detail keeps the button that shows and hides this list.
    top->navigationItem()->setLeftBarButtonItems({split->displayModeButtonItem()});
    split->showDetailViewController(std::make_shared<platform::UINavigationController>(top), platform::UISender{});
    if (isEditing()) return;
    // As if the display-mode button were tapped, only for a list shown over
    // the detail: it steps aside. A list beside the detail stays (the button
    // would hide it on every choice).
    std::weak_ptr<platform::UISplitViewController> weakSplit = split;
    // The display mode is read when the block runs and not when it is queued, so it reflects the
    // state after the detail was shown. The weak reference lets the split view go away in the
    // meantime.
    block::performBlockZM([weakSplit] {
        auto s = weakSplit.lock();
        if (!s || s->displayMode() != platform::UISplitViewControllerDisplayMode::PrimaryOverlay) return;
        if (auto button = s->displayModeButtonItem()) button->performAction();
    }, 0);
}

// Climbs the parent chain and acts on the nearest side menu. Where the list is not inside one, as
// in a plain split view, nothing happens.
void CategoryListViewController::closeSideMenu() {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto menu = std::dynamic_pointer_cast<platform::SideMenuController>(parent)) {
            menu->setRearRevealed(false, true);
            return;
        }
    }
}

// Leaving edit mode does not close the menu; it stays as it is until a category is chosen.
void CategoryListViewController::moveSideMenuForEditing(bool editing) {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto menu = std::dynamic_pointer_cast<platform::SideMenuController>(parent)) {
            // The menu stays open while the list edits.
            if (editing) menu->setRearRevealed(true, true);
            return;
        }
    }
}

// ---- Table ----

long CategoryListViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return dataModel_ ? static_cast<long>(dataModel_->sectionICs().size()) : 0;
}

long CategoryListViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    // Sections count from 0, so with three sections an index of 3 is already out of range and
    // answers no rows.
    if (!dataModel_ || section >= static_cast<long>(dataModel_->sectionICs().size())) return 0;
    return static_cast<long>(dataModel_->categoryICsForSectionIndex(section).size());
}

// Writes the item count, with the store's icon character behind it when there is one. Three dots
// stand in while the category has no count to give.
void CategoryListViewController::fillDetailText(CategoryTableViewCell& cell, CategoryInteractionController& category) {
    const std::string count = category.itemCountDescription().value_or("...");
    std::optional<std::string> icon;
    if (auto store = category.context()) icon = store->iconCharacter();
    const platform::UIFont caption = BrowseAppearance::captionFont();
    if (!category.isDoubleProtected()) {
        // The icon exists only in the icon font, so the last part of the text is switched to it.
        // With the count \"12\" and a one-unit icon the text is 4 long, and the range starts at 4
        // - 1 = 3 with length 1. Lengths are taken from attributed strings because std::string
        // counts bytes, which differ for a non-ASCII icon.
        platform::NSAttributedString text(icon ? count + " " + *icon : count,
                                          {{platform::NSFontAttributeName, caption}});
        if (icon) {
            if (auto font = iconFont::iconFontAtSize(caption.pointSize)) {
                text.addAttribute(platform::NSFontAttributeName, *font,
                                  {text.length() - platform::NSAttributedString(*icon).length(),
                                   platform::NSAttributedString(*icon).length()});
            }
        }
        cell.cDetailTextLabel()->setAttributedText(text);
        return;
    }
    // For a double-protected category the whole text, count included, uses the icon font, and two
    // spaces separate the parts. The caption font remains if the icon font cannot be had.
    platform::NSAttributes attributes{{platform::NSFontAttributeName, caption}};
    if (auto font = iconFont::iconFontAtSize(caption.pointSize)) attributes[platform::NSFontAttributeName] = *font;
    cell.cDetailTextLabel()->setAttributedText(platform::NSAttributedString(count + "  " + icon.value_or(""), attributes));
}

std::shared_ptr<platform::UITableViewCell> CategoryListViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& table, const IndexPath& path) {
    const bool tablet = SystemVersionManager::isIpad();
    auto cell = std::dynamic_pointer_cast<CategoryTableViewCell>(table.dequeueReusableCellWithIdentifier(
        tablet ? CategoryTableViewCell::kTabletIdentifier : CategoryTableViewCell::kPhoneIdentifier));
    auto category = dataModel_ ? dataModel_->categoryICAtIndexPath(path) : nullptr;
    // The table must always be given a cell, so a plain empty one is returned when no category
    // cell can be dequeued. A path without a category gets the dequeued cell with nothing filled
    // in.
    if (!cell) return std::make_shared<platform::UITableViewCell>();
    if (!category) return cell;
    cell->cTextLabel()->setFont(BrowseAppearance::bodyFont());
    cell->cTextLabel()->setText(category->localizedName().value_or(""));
    if (!tablet) cell->cDetailTextLabel()->setTextColor(BrowseAppearance::mainTintColor());
    fillDetailText(*cell, *category);
    // Cells are reused, so the delegate and the detail button are set on each pass; otherwise a
    // smart view's row could show the button left by an ordinary category.
    cell->delegate = sharedAs<CategoryListViewController>();
    cell->showDetailButton(tableViewCanEditRowAtIndexPath(table, path));
    return cell;
}

// Depends on the table's edit mode as well as the section, and also decides whether a cell shows
// its detail button.
bool CategoryListViewController::tableViewCanEditRowAtIndexPath(platform::UITableView& table, const IndexPath& path) {
    return table.isEditing() && !isSmartViewAtIndexPath(path);
}

bool CategoryListViewController::tableViewCanMoveRowAtIndexPath(platform::UITableView&, const IndexPath& path) {
    return !isSmartViewAtIndexPath(path);
}

// A drop proposed inside a smart view section is sent back to its start: a row dragged from
// section 1, row 2 over a smart view in section 0 returns to section 1, row 2. Other proposals are
// accepted, also across sections.
platform::NSIndexPath CategoryListViewController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    platform::UITableView&, const IndexPath& from, const IndexPath& proposed) {
    return isSmartViewAtIndexPath(proposed) ? from : proposed;
}

void CategoryListViewController::tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& table,
                                                                              platform::UITableViewCellEditingStyle style,
                                                                              const IndexPath& path) {
    if (style != platform::UITableViewCellEditingStyle::Delete) return;
    // Closes the row's delete control first, so the row is back to normal if the user then
    // cancels. The row itself leaves the table only in removeCategoryAtIndex, after the store has
    // deleted the category.
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setEditing(false, true);
    deleteActionWithWarningMessageAtIndexPath(path);
}

// A row's editing can clear the highlight, so the current category's row is selected again.
void CategoryListViewController::tableViewDidEndEditingRowAtIndexPath(platform::UITableView&,
                                                                      const std::optional<IndexPath>&) {
    selectCurrentRow(true, platform::UITableViewScrollPosition::None);
}

std::vector<std::shared_ptr<platform::UITableViewRowAction>> CategoryListViewController::tableViewEditActionsForRowAtIndexPath(
    platform::UITableView&, const IndexPath& path) {
    if (isSmartViewAtIndexPath(path)) return {};
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    // The handlers use the path they are given when tapped, not the one this method was called
    // with, as rows may have shifted in between.
    auto edit = platform::UITableViewRowAction::rowActionWithStyle(
        platform::UITableViewRowActionStyle::Normal, L("Edit"), [weak](platform::UITableViewRowAction&, const IndexPath& p) {
            if (auto self = weak.lock()) self->editCategoryAtIndexPath(p, platform::UISender{});
        });
    edit->backgroundColor = platform::UIColor::lightGrayColor();
    auto remove = platform::UITableViewRowAction::rowActionWithStyle(
        platform::UITableViewRowActionStyle::Destructive, L("Delete"),
        [weak](platform::UITableViewRowAction&, const IndexPath& p) {
            if (auto self = weak.lock()) self->deleteActionWithWarningMessageAtIndexPath(p);
        });
    remove->backgroundColor = dangerColor();
    return {edit, remove};
}

// ---- Editing ----

void CategoryListViewController::setEditing(bool editing, bool animated) {
    iPhoneIpadTableViewController::setEditing(editing, animated);
    setNavigationItemsForStatus(editing);
}

// Each case sets both sides of the bar, so no button of the previous state is left behind. Adding
// is not offered while editing.
void CategoryListViewController::setNavigationItemsForStatus(bool editing) {
    auto item = navigationItem();
    if (editing) {
        item->setRightBarButtonItem(nullptr);
        item->setLeftBarButtonItems({doneButton_});
    } else if (SystemVersionManager::isIpad()) {
        item->setRightBarButtonItem(addButton_);
        item->setLeftBarButtonItems({editButton_});
    } else {
        item->setRightBarButtonItem(nullptr);
        item->setLeftBarButtonItems({editButton_, addButton_});
    }
}

void CategoryListViewController::editButtonPressed() {
    const bool editing = !isEditing();
    setEditing(editing, true);
    moveSideMenuForEditing(editing);
    // Changing the edit mode can lose the highlight, so it is restored last, once the table has
    // settled in the new mode.
    selectCurrentRow(true, platform::UITableViewScrollPosition::None);
}

void CategoryListViewController::addButtonPressed() { editCategoryAtIndexPath(std::nullopt, addButton_); }

void CategoryListViewController::cellDetailButtonDidSelect(const std::shared_ptr<CategoryTableViewCell>& cell) {
    if (!cell || !isViewLoaded()) return;
    // The path is looked up from the cell at the moment of the tap, because a cell may have moved
    // to another row since it was filled.
    if (auto path = tableView()->indexPathForCell(cell.get())) editCategoryAtIndexPath(*path, cell->detailButton());
}

void CategoryListViewController::editCategoryAtIndexPath(const std::optional<IndexPath>& path,
                                                        const platform::UISender& sender) {
    CategoryIC category = path && dataModel_ ? dataModel_->categoryICAtIndexPath(*path) : nullptr;
    // An existing category is opened first, so the detail shows the one being edited. For a new
    // category the detail is left alone.
    if (category) setDetailViewControllerWithCategoryIC(category);
    auto storyboard = platform::UIStoryboard::storyboardWithName(kMainStoryboard);
    auto editor =
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(CategoryEditorScene::kStoryboardIdentifier) : nullptr;
    // The editor creates a category (none given) or edits this one.
    if (auto scene = std::dynamic_pointer_cast<CategoryEditorScene>(editor)) scene->prepareForCategory(category);
    if (!editor) {
        // The category editor is not part of the app yet.
        DDLogInfo("Category editor requested ({}); not available", category ? "edit" : "create");
        return;
    }
    auto navigation = std::make_shared<platform::UINavigationController>(editor);
    navigation->setPreferredContentSize({320, 400});
    presentiPhoneIpadVC(navigation, sender);
}

// Ends in one of three ways: a category that may not be deleted gives a refusal, one without a
// warning text is removed at once, and one with a text is removed only after the user confirms.
void CategoryListViewController::deleteActionWithWarningMessageAtIndexPath(const IndexPath& path) {
    auto category = dataModel_ ? dataModel_->categoryICAtIndexPath(path) : nullptr;
    if (!category) return;
    if (!category->canBeDeleted()) {
        showWarningPreventingCurrentAction();
        return;
    }
    // Despite its name this answers a text and not a yes or no: nullopt means there is nothing to
    // warn about.
    const auto warning = category->shouldDeleteCategory();
    if (!warning) {
        removeCategoryAtIndex(path);
        return;
    }
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    auto alert = platform::UIAlertController::alertControllerWithTitle(L("Warning"), *warning,
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(L("Cancel"), platform::UIAlertActionStyle::Cancel, nullptr));
    // The alert keeps the path and not the category. The row is resolved again when the deletion
    // runs.
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        L("Delete"), platform::UIAlertActionStyle::Destructive, [weak, path](platform::UIAlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            std::weak_ptr<CategoryListViewController> again = self;
            self->executeWithWaitingIndicatorAtIndex(
                [again, path](bool) {
                    if (auto me = again.lock()) me->removeCategoryAtIndex(path);
                },
                path);
        }));
    presentViewController(alert, true, nullptr);
}

// Shows a spinner on the row, blocks touches, and runs the block after kDeleteDelay. Touches stay
// blocked in between, so the user cannot change the list while the path is waiting to be used.
void CategoryListViewController::executeWithWaitingIndicatorAtIndex(std::function<void(bool)> block,
                                                                   const IndexPath& path) {
    auto spinner = activityIndicatorForCell(isViewLoaded() ? tableView()->cellForRowAtIndexPath(path) : nullptr);
    post(kDisableTouchScreenNotification);
    std::weak_ptr<platform::UIActivityIndicatorView> weakSpinner = spinner;
    // Touches are enabled again before the block runs and whether or not the spinner or this
    // controller still exists, since a missed call would leave the app deaf to input. The block is
    // kept by value, so it outlives this method.
    block::performBlockZM([weakSpinner, block = std::move(block)] {
        if (auto s = weakSpinner.lock()) s->removeFromSuperview();
        post(kEnableTouchScreenNotification);
        if (block) block(true);
    }, kDeleteDelay);
}

// Answers null for a row that is off screen, and callers cope because they reach the spinner
// through a weak reference. The cell's view tree owns it, and the caller takes it off when done.
std::shared_ptr<platform::UIActivityIndicatorView> CategoryListViewController::activityIndicatorForCell(
    const std::shared_ptr<platform::UITableViewCell>& cell) {
    if (!cell) return nullptr;
    auto spinner = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    // In edit mode the spinner sits over the dimmed image, because the accessory side is used by
    // the editing controls; otherwise it takes the accessory's place.
    if (isEditing()) {
        cell->imageView()->setAlpha(0.2);
        cell->contentView()->addSubview(spinner);
        spinner->setCenter(cell->imageView()->center());
    } else {
        cell->setAccessoryView(spinner);
    }
    return spinner;
}

// Deletes behind a progress indicator, and each way out of the block hides that indicator. The
// model changes first, then the table, then the detail.
void CategoryListViewController::removeCategoryAtIndex(const IndexPath& path) {
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    util::displayHUDIndicatorWithText(std::nullopt, [weak, path](const std::shared_ptr<platform::UIProgressHUD>& hud) {
        auto self = weak.lock();
        if (!self || !self->dataModel_) {
            if (hud) hud->hide(false);
            return;
        }
        // The closest category is known before the row goes; it becomes
        // current only once the deletion has succeeded.
        auto closest = self->dataModel_->closestCategoryICFromIndex(path);
        const bool deleted = self->dataModel_->deleteCategoryICAtIndexPath(path);
        if (deleted) {
            if (closest) {
                CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(closest);
            } else {
                // Asked again on the model as it is after the deletion, with the fallback to \"no
                // category selected\" if there is still no neighbour.
                self->moveToClosestCategoryIfPossibleFromIndexPath(path);
            }
            if (self->isViewLoaded()) {
                // The table checks its row count against the data source during this call, so the
                // model must already be one row shorter. That is also why the failure branch
                // reloads and removes nothing.
                self->tableView()->deleteRowsAtIndexPaths({path}, platform::UITableViewRowAnimation::Automatic);
            }
        } else if (self->isViewLoaded()) {
            self->tableView()->reloadData();
        }
        // After a success this opens the neighbour or the fallback; after a failure the current
        // category was not touched and is simply shown again.
        self->setDetailViewControllerWithCategoryIC(CurrentCategoryManager::sharedInstance()->category());
        if (hud) hud->hide(false);
        self->selectCurrentRow(true, platform::UITableViewScrollPosition::None);
        // The alert comes last, when the indicator is gone and the list is back in order.
        if (!deleted) self->showFailure(kDeleteFailedMessage);
    });
}

void CategoryListViewController::moveToClosestCategoryIfPossibleFromIndexPath(const IndexPath& path) {
    auto closest = dataModel_ ? dataModel_->closestCategoryICFromIndex(path) : nullptr;
    if (closest) {
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(closest);
        return;
    }
    // Nothing is left to move to, so the manager gets a placeholder smart view in a placeholder
    // section. It then no longer points at the deleted category.
    CurrentCategoryManager::sharedInstance()->setCategoryICInSectionIC(
        CategoryInteractionController::CategoryInteractionControllerSmartView(CategoryInteractionController::kNoCatSelected),
        SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey(
            SectionCategoryInteractionController::kNotFoundSectionKey));
}

void CategoryListViewController::tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& table,
                                                                        const IndexPath& from, const IndexPath& to) {
    if (!dataModel_) return;
    auto moved = dataModel_->categoryICAtIndexPath(from);
    // The identifier is noted before the move, because afterwards the old path leads to another
    // category. It is what the completion compares to tell whether the move took effect.
    const auto movedID = moved ? moved->catID() : std::nullopt;
    auto spinner = activityIndicatorForCell(table.cellForRowAtIndexPath(to));
    post(kDisableTouchScreenNotification);
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    std::weak_ptr<platform::UIActivityIndicatorView> weakSpinner = spinner;
    // The completion holds this model itself, since a refresh may replace dataModel_ before the
    // move ends, and the check must read the model that did the moving.
    auto source = dataModel_;
    source->moveCategoryAtIndexPathToIndexPath(from, to, [weak, weakSpinner, source, to, movedID] {
        // The spinner and the touch block are undone before the controller is checked, so input
        // comes back even if the list has gone.
        if (auto s = weakSpinner.lock()) s->removeFromSuperview();
        post(kEnableTouchScreenNotification);
        auto self = weak.lock();
        if (!self) return;
        // The store keeps the old order when it could not write the new one.
        auto landed = source->categoryICAtIndexPath(to);
        // Moving section 1, row 0 to row 2 succeeded if row 2 now has the identifier noted from
        // row 0. A category without an identifier cannot be confirmed and is reported as a
        // failure.
        const bool moved = landed && movedID && landed->catID() == movedID;
        // The table has already drawn the row at its new place, so after a failed move this reload
        // puts it back where the model has it.
        if (self->isViewLoaded()) self->tableView()->reloadData();
        if (!moved) self->showFailure(kMoveFailedMessage);
    });
}

// ---- Alerts and settings ----

void CategoryListViewController::showFailure(const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(L("Error"), L(message.c_str()),
                                                                      platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(L("OK"), platform::UIAlertActionStyle::Cancel, nullptr));
    presentViewController(alert, true, nullptr);
}

void CategoryListViewController::showWarningPreventingCurrentAction() {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        L("Warning"), L("This action is not allowed."), platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(L("OK"), platform::UIAlertActionStyle::Cancel, nullptr));
    presentViewController(alert, true, nullptr);
}

void CategoryListViewController::openSetting() {
    auto storyboard = platform::UIStoryboard::storyboardWithName(SettingsStoryboards::kSettingsStoryboard);
    auto settings =
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(SettingsStoryboards::kTabletSettingsScene) : nullptr;
    if (!settings) {
        // The flag is cleared here too; otherwise a later opening by the Settings button would
        // jump to the advanced security page.
        showSettingsFromNotif_ = false;
        return;
    }
    settings->setModalPresentationStyle(platform::UIModalPresentationStyle::PageSheet);
    std::weak_ptr<CategoryListViewController> weak = sharedAs<CategoryListViewController>();
    // The notification goes out once the settings are on screen, so that they are there to receive
    // it. Clearing the flag first makes it a one-time request.
    presentViewController(settings, true, [weak] {
        auto self = weak.lock();
        if (!self || !self->showSettingsFromNotif_) return;
        self->showSettingsFromNotif_ = false;
        post(Kestrin3WithingsWelcomeViewController::kSelectAdvancedSecurityNotification);
    });
}

void CategoryListViewController::openiPadSettingsFromNotification() {
    // The flag must be set before the call, because openSetting reads it to decide whether to go
    // on to the advanced security page.
    showSettingsFromNotif_ = true;
    openSetting();
}

void CategoryListViewController::setBlurry(bool blurry) {
    // A request made before the view is loaded is dropped and not remembered, so the caller has to
    // repeat it later.
    if (!isViewLoaded()) return;
    auto table = tableView();
    if (blurry) {
        auto blur = std::make_shared<platform::UIVisualEffectView>(
            platform::UIBlurEffect::effectWithStyle(platform::UIBlurEffectStyle::Light), view()->bounds());
        table->setBackgroundView(blur);
        // The table's own colour has to be clear for the blur to show what lies behind the list.
        table->setBackgroundColor(platform::UIColor::clearColor());
    } else {
        table->setBackgroundView(nullptr);
        table->setBackgroundColor(platform::UIColor::whiteColor());
    }
    table->reloadData();
}

}  // namespace kestrin
