/*
 * Shows the container's items as a table and turns touches on its rows into calls on that
 * container. The table asks for counts, titles and cells, and each answer is read from
 * parentController() and its dataModel() at that moment, so no copy of the items is kept here.
 * Taps, swipes and row buttons go the other way, as an index path or an item handed to the
 * container. The container in turn drives the table through the refresh, insert, remove and scroll
 * methods. The state held here is small: the rows whose secured second line is revealed, and the
 * row whose document was last asked for.
 */
#include "ui/browse/ItemListViewController.h"

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "common/SystemVersionManager.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "settings/PasteBaordManager.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITableViewRowAction.h"
#include "ui/cards/CardView.h"
#include "ui/browse/ItemKeyValue.h"
#include "ui/browse/ItemListViewCell.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

constexpr int kListModeCardFile = 21;
constexpr double kCopiedMessageDuration = 0.8;

// Puts a copied text on the pasteboard. The pasteboard manager of the
// settings, which also clears copied secrets, takes this over.
// Through the manager, so that a copied secret is cleared once the app has left the foreground.
void putOnPasteboard(const std::string& text) { PasteBaordManager::sharedInstance()->setContentIntoPasteBoard(text); }

}  // namespace

// Finds the row by the item's id and uses its card when the row has a cell. Each missing link
// (container, model, path, loaded view, cell, card, superview) falls through to the whole view at
// the end, so the caller gets a usable rectangle in either case.
ZoomingViewInfo ItemListViewController::zoomingViewInfoForItemId(const std::string& itemID) {
    auto parent = parentController();
    auto path = parent && parent->dataModel() ? parent->dataModel()->indexPathForItemId(itemID) : std::nullopt;
    auto cell = path && isViewLoaded() ? std::dynamic_pointer_cast<ItemListViewCell>(tableView()->cellForRowAtIndexPath(*path))
                                       : nullptr;
    auto card = cell ? cell->c_cardView() : nullptr;
    if (card && card->superview()) {
        // A frame and a center are given in the superview's coordinates, so both are converted
        // before they leave this method. For example, a card at y 8 inside a superview that starts
        // at y 200 of this view is reported at y 208.
        const auto rect = card->superview()->convertRectToView(card->frame(), view().get());
        const auto center = card->superview()->convertPointToView(card->center(), view().get());
        return {card, rect, center};
    }
    return {view(), view()->bounds(), view()->center()};
}

void ItemListViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto table = tableView();
    // In selection mode a tap checks or unchecks its row, as in the grid.
    table->allowsSelectionDuringEditing = true;
    // In UIKit this setting also puts check circles in front of the rows in editing mode, in place
    // of the delete controls.
    table->allowsMultipleSelectionDuringEditing = true;
    table->setBackgroundColor(platform::UIColor::clearColor());
    // An empty footer keeps a UITableView from drawing separator lines for empty rows below the
    // last item.
    table->setTableFooterView(std::make_shared<platform::UIView>());
    if (SystemVersionManager::isIpad()) {
        // On a tablet an empty header leaves 33 points of space above the first row. UITableView
        // stretches a header to its own width, so the height is the part that counts.
        auto header = std::make_shared<platform::UIView>();
        header->setFrame(platform::CGRectMake(0, 0, 320, 33));
        table->setTableHeaderView(header);
    }
    // Calls to refreshData() made before the view was loaded returned without doing anything, so
    // the table is filled here.
    refreshData();
}

// ---- The container's seam ----

void ItemListViewController::refreshData() {
    // Returning early keeps a refresh from forcing the view to load; viewDidLoad() refreshes once
    // it exists.
    if (!isViewLoaded()) return;
    auto table = tableView();
    // In UIKit a reload drops the table's selection. In selection mode the rows are therefore
    // selected again below from the container's selectedIndexes(), which is the record of what is
    // checked.
    table->reloadData();
    auto parent = parentController();
    if (!parent || !isEditing()) return;
    table->beginUpdates();
    for (const auto& path : parent->selectedIndexes()) {
        // Selecting from code does not call the did-select method in UIKit, so restoring the
        // checks does not report them to the container as new taps.
        table->selectRowAtIndexPath(path, false, platform::UITableViewScrollPosition::None);
    }
    table->endUpdates();
}

void ItemListViewController::reloadItemAtIndexPaths(const std::vector<IndexPath>& paths) {
    // The rows are rebuilt through tableViewCellForRowAtIndexPath(), so the model must already
    // hold the new content and the paths must be valid in it.
    tableView()->reloadRowsAtIndexPaths(paths, platform::UITableViewRowAnimation::Fade);
}

void ItemListViewController::scrollAtIndexPathAnimated(const std::optional<IndexPath>& path, bool animated) {
    // A missing path means there is nothing to scroll to, and before the view is loaded there is
    // no table to scroll; both cases are ignored.
    if (!path || !isViewLoaded()) return;
    tableView()->scrollToRowAtIndexPath(*path, platform::UITableViewScrollPosition::Middle, animated);
}

// The button works as a switch: it enters selection mode when the list is out of it and leaves it
// otherwise.
void ItemListViewController::selectButtonPressed(const platform::UISender&) { setEditing(!isEditing(), true); }

void ItemListViewController::removeItemsAtIndexPathsAndSections(const std::vector<IndexPath>& paths,
                                                                const std::set<size_t>& sections,
                                                                Completion completion) {
    // The model must already be without these rows and sections when this is called. UITableView
    // compares its counts with the data source at endUpdates() and raises an error when they do
    // not agree with the announced changes.
    auto table = tableView();
    // The changes are wrapped in an animation block so that there is a completion to report back
    // from. The block uses the arguments by reference and so has to run before this method
    // returns, while the completion is copied because it may run later.
    platform::UIView::animateWithDuration(
        0,
        [&] {
            // Rows and sections go in one batch, so the paths and section numbers all refer to the
            // table as it was before the removal. Done one after the other, the first change would
            // shift the numbers used by the second.
            table->beginUpdates();
            if (!paths.empty()) table->deleteRowsAtIndexPaths(paths, platform::UITableViewRowAnimation::Fade);
            if (!sections.empty()) {
                // The set yields its numbers in ascending order and without duplicates; the
                // conversion only changes the container and number type that the table takes.
                table->deleteSections(std::vector<long>(sections.begin(), sections.end()),
                                      platform::UITableViewRowAnimation::Fade);
            }
            table->endUpdates();
        },
        [completion](bool) {
            if (completion) completion();
        });
}

// Works like the removal: the model must already contain the new rows, and the paths name their
// places after the insertion. The completion may be empty and is then skipped.
void ItemListViewController::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, Completion completion) {
    auto table = tableView();
    platform::UIView::animateWithDuration(
        0,
        [&] {
            table->beginUpdates();
            table->insertRowsAtIndexPaths(paths, platform::UITableViewRowAnimation::Fade);
            table->endUpdates();
        },
        [completion](bool) {
            if (completion) completion();
        });
}

// The new sections must already be in the model together with their rows. UITableView asks for the
// row count of an inserted section itself, so its rows are not announced separately.
void ItemListViewController::insertSectionAtIndexSet(const std::set<size_t>& sections, Completion completion) {
    auto table = tableView();
    platform::UIView::animateWithDuration(
        0,
        [&] {
            table->beginUpdates();
            table->insertSections(std::vector<long>(sections.begin(), sections.end()),
                                  platform::UITableViewRowAnimation::Fade);
            table->endUpdates();
        },
        [completion](bool) {
            if (completion) completion();
        });
}

platform::CGPoint ItemListViewController::currentOffset() { return tableView()->contentOffset(); }

// Sets the offset directly, without animation; it takes the same content coordinates that
// currentOffset() returns.
void ItemListViewController::setScrollingOffset(platform::CGPoint offset) { tableView()->setContentOffset(offset); }

std::shared_ptr<platform::UIView> ItemListViewController::sourceViewForForceTouchRegistration() { return tableView(); }

// ---- Table ----

long ItemListViewController::numberOfSectionsInTableView(platform::UITableView&) {
    auto parent = parentController();
    // Without a container or a model the table has no sections, which makes it an empty list and
    // not an error.
    return parent && parent->dataModel() ? long(parent->dataModel()->sectionCount()) : 0;
}

long ItemListViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    auto parent = parentController();
    // The section is looked up again on each call, and a number the model does not know counts as
    // a section with no rows.
    auto found = parent && parent->dataModel() ? parent->dataModel()->sectionAtIndex(size_t(section)) : nullptr;
    return found ? long(found->itemICs().size()) : 0;
}

std::optional<std::string> ItemListViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                    long section) {
    auto parent = parentController();
    auto found = parent && parent->dataModel() ? parent->dataModel()->sectionAtIndex(size_t(section)) : nullptr;
    // Returning no title, as opposed to an empty one, tells the table that this section has no
    // header text.
    if (!found || found->sectionName().empty()) return std::nullopt;
    return found->sectionName();
}

// One height for every row of the mode: a row's own controls are known only
// from its item's decrypted fields, which are read for the rows on screen.
double ItemListViewController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const IndexPath&) {
    auto parent = parentController();
    const auto mode = parent ? parent->currentDisplayMode() : nullptr;
    // A mode with a secondary key needs space for one extra line only. A mode without one, or no
    // mode at all, gets the tall row, because the URL, login and password lines may appear in it.
    return mode && mode->secondaryInformationKey() ? ItemListViewCell::kHeight : ItemListViewCell::kTallHeight;
}

// Builds a row from the current state of item, mode and container. Cells are reused, so a property
// set for one item has to be set or reset for the next, or a row could show the texts or buttons
// of another item.
std::shared_ptr<platform::UITableViewCell> ItemListViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const IndexPath& path) {
    auto parent = parentController();
    auto item = parent && parent->dataModel() ? parent->dataModel()->itemICatIndexPath(path) : nullptr;
    const auto mode = parent ? parent->currentDisplayMode() : nullptr;
    const bool hasSecondaryKey = mode && mode->secondaryInformationKey();
    // The identifier keeps the two kinds of cell in separate reuse queues. A tablet in a mode
    // without a secondary key uses kCellWithSubtitle; a phone, or a mode with such a key, uses
    // kCellWithSubtitleNoDetail.
    const std::string identifier =
        SystemVersionManager::isIpad() && !hasSecondaryKey ? kCellWithSubtitle : kCellWithSubtitleNoDetail;
    auto cell = std::dynamic_pointer_cast<ItemListViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = ItemListViewCell::cellWithIdentifier(identifier, true);
    // The cell needs the list because its buttons report back to it. childViewController() returns
    // this same object as a base pointer, so the static cast back is valid.
    cell->setList(std::static_pointer_cast<ItemListViewController>(childViewController()));
    if (!item || !parent) {
        cell->followSyncStatusOfItem(nullptr);
        return cell;
    }
    auto manager = parent->doubleProtectedManager();

    // Title, second line and image are taken through the manager and not straight from the item,
    // so that it decides what may be shown for a protected item.
    cell->c_textLabel()->setText(manager->offuscatedTitleForItem(*item).value_or(""));
    std::optional<std::string> secondary;
    if (hasSecondaryKey) {
        auto value = ItemKeyValue::textForKey(*item, *mode->secondaryInformationKey());
        // An empty value leaves the second line unset. The mask below is therefore shown only
        // where there is a value to hide, and an item without one does not look as if it had a
        // secret.
        if (value && !value->empty()) {
            secondary = manager->offuscatedInformationForItem(*value, *item);
            // A secret second line (the password) stays masked until the user reveals it.
            if (mode->isSecondaryInformationSecured() && !revealedRows_.contains(path)) {
                secondary = DoubleProtectedAuthenticationManager::kMaskedInformation;
            }
        }
    }
    // Set even when there is no value, so that a reused cell loses its former second line. In a
    // mode without a secondary key the URL may replace it further down.
    cell->c_detailTextLabel()->setText(secondary);

    auto card = cell->c_cardView();
    card->setFileType(kListModeCardFile);
    card->setDocType(item->docType());
    card->setIgnoreStyle(item->hasIcon());
    card->setImage(manager->offuscatedThumbnailListModeCardOrIconIfAvailableForItem(*item));
    cell->followSyncStatusOfItem(item);

    // The button appears if either action is supported; accessoryButton() asks the same two
    // questions again to choose between them.
    cell->showAccesoryAction(parent->supportOpenActionAtIndex(path) || parent->supportBrowserActionAtIndex(path));
    cell->setCellDisable(parent->isItemDisableAtIndex(path));
    // In selection mode the row's buttons rest and a checked row keeps its texts dark.
    cell->disableCustomButtonBehavior(isEditing());

    if (!hasSecondaryKey) {
        // URL, login and password strength are read only when the manager says that the item can
        // be opened. For a closed item these controls are switched off and the fields are not
        // touched.
        const bool open = manager->canBeOpen(*item);
        cell->enableURLPasswordFeature(open);
        if (open) {
            const std::string url = item->mainURL().value_or("");
            cell->c_detailTextLabel()->setText(url.empty() ? std::nullopt : std::optional<std::string>(url));
            // Each button is hidden together with its missing value, so its menu cannot be opened
            // for an empty URL or login.
            cell->c_urlButton()->setHidden(url.empty());
            const std::string login = item->mainLogin().value_or("");
            cell->c_loginLabel()->setText(login);
            cell->c_loginButton()->setHidden(login.empty());
            const auto strength = item->mainPasswordSecurityInfo();
            // Level 0 counts as no strength to show, which hides the label, the bar and the
            // password button together. With any other level all three appear.
            const bool hasStrength = strength.securityLevel != 0;
            cell->c_passwordLabel()->setHidden(!hasStrength);
            cell->c_passwordStrengh()->setHidden(!hasStrength);
            cell->c_passwordButton()->setHidden(!hasStrength);
            cell->setPasswordStrengthColor(hasStrength ? strength.color : std::nullopt);
            if (hasStrength) {
                cell->c_passwordLabel()->setText(strength.description);
                // If the strength has no percentage, the bar is drawn empty at 0.
                cell->c_passwordStrengh()->setProgress(static_cast<float>(strength.securityPercent.value_or(0)));
                cell->c_passwordStrengh()->progressTintColor = strength.color;
            }
        }
    } else {
        cell->enableURLPasswordFeature(false);
    }
    cell->setNeedsLayout();
    return cell;
}

bool ItemListViewController::tableViewCanEditRowAtIndexPath(platform::UITableView&, const IndexPath& path) {
    // Outside selection mode a row still offers its swipe actions when readable.
    return isEditing() || canSwipeRowAtIndexPath(path);
}

bool ItemListViewController::tableViewCanMoveRowAtIndexPath(platform::UITableView&, const IndexPath&) {
    auto parent = parentController();
    if (!parent) return false;
    const auto& category = parent->catIc();
    // Rows can be dragged when the display mode allows a manual order, except in the search view.
    // A list without a category follows the mode alone.
    return parent->currentDisplayMode()->canBeReorder() &&
           !(category && category->smartViewType() == MultipleItemViewController::kSmartViewSearch);
}

void ItemListViewController::tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView&, const IndexPath& from,
                                                                    const IndexPath& to) {
    auto parent = parentController();
    if (!parent || !parent->dataModel() || !parent->catIc()) return;
    platform::Error error;
    // The table already shows the row at its new place when this is called. If the model cannot
    // save the order, the error is logged and the container is asked to refresh, so that the
    // screen does not keep an order that was not stored.
    if (!parent->dataModel()->reorderFromIndexPathToInCategoryWithCommit(from, to, *parent->catIc(), true, &error)) {
        DDLogError("The new order of an item could not be saved: {}", error.localizedDescription());
        parent->refreshData();
    }
}

void ItemListViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                              const IndexPath& path) {
    auto parent = parentController();
    if (!parent) return;
    if (!isEditing()) {
        // Outside selection mode a row is a button, so its highlight is removed at once.
        // Deselecting from code does not trigger the did-deselect method in UIKit, and the
        // container hears of the tap once.
        tableView.deselectRowAtIndexPath(path, true);
        parent->didSelectItemAtIndexPath(path);
        return;
    }
    // A row whose item cannot be opened does not stay checked, but the container is still told of
    // the tap.
    if (!parent->canOpenItemAtIndexPath(path)) tableView.deselectRowAtIndexPath(path, true);
    parent->didSelectItemAtIndexPath(path);
}

void ItemListViewController::tableViewDidDeselectRowAtIndexPath(platform::UITableView&, const IndexPath& path) {
    auto parent = parentController();
    // In selection mode unchecking is reported through the same call as checking, so the container
    // has to work out from its own selection which of the two happened.
    if (parent && isEditing()) parent->didSelectItemAtIndexPath(path);
}

bool ItemListViewController::canSwipeRowAtIndexPath(const IndexPath& path) {
    auto parent = parentController();
    return parent && parent->canOpenItemAtIndexPath(path);
}

std::vector<std::shared_ptr<platform::UITableViewRowAction>> ItemListViewController::tableViewEditActionsForRowAtIndexPath(
    platform::UITableView&, const IndexPath& path) {
    if (isEditing() || !canSwipeRowAtIndexPath(path)) return {};
    // The action handlers hold the list weakly: they may run after it has gone, and then do
    // nothing.
    std::weak_ptr<ItemListViewController> weak = std::static_pointer_cast<ItemListViewController>(childViewController());
    // The container's commands work on its selection, so a swiped row is first made the only
    // selected item. The item is looked up when the action is tapped; a null result means that
    // list, container, model or item is no longer there, and the command is not sent.
    auto selectRow = [weak](const IndexPath& row) -> std::shared_ptr<MultipleItemViewController> {
        auto me = weak.lock();
        auto parent = me ? me->parentController() : nullptr;
        if (!parent || !parent->dataModel()) return nullptr;
        auto item = parent->dataModel()->itemICatIndexPath(row);
        if (!item) return nullptr;
        parent->setSelectedItems({item});
        return parent;
    };
    using Style = platform::UITableViewRowActionStyle;
    auto remove = platform::UITableViewRowAction::rowActionWithStyle(
        Style::Destructive, platform::NSLocalizedString("Delete"), [selectRow](auto&, const IndexPath& row) {
            if (auto parent = selectRow(row)) parent->deleteItemPressed();
        });
    auto more = platform::UITableViewRowAction::rowActionWithStyle(
        Style::Normal, platform::NSLocalizedString("More"), [selectRow, weak](auto&, const IndexPath& row) {
            auto me = weak.lock();
            // The table is passed as the sender, wrapped in std::any, so the receiver has to ask
            // for exactly the pointer type that tableView() returns.
            if (auto parent = selectRow(row)) parent->actionOtherPressed(std::any(me ? me->tableView() : nullptr));
        });
    more->backgroundColor = platform::UIColor::lightGrayColor();
    auto share = platform::UITableViewRowAction::rowActionWithStyle(
        Style::Normal, platform::NSLocalizedString("Share"), [selectRow, weak](auto&, const IndexPath& row) {
            auto me = weak.lock();
            if (auto parent = selectRow(row)) parent->openIOSActivityView(std::any(me ? me->tableView() : nullptr));
        });
    // UITableView lays the actions out from the row's trailing edge, so Delete is the outermost
    // one.
    std::vector<std::shared_ptr<platform::UITableViewRowAction>> actions{remove, more, share};
    if (SystemVersionManager::isIpad()) {
        actions.push_back(platform::UITableViewRowAction::rowActionWithStyle(
            Style::Normal, platform::NSLocalizedString("Open"), [weak](auto&, const IndexPath& row) {
                auto me = weak.lock();
                // Open needs no selection, since it passes the row on exactly as a tap would.
                if (auto parent = me ? me->parentController() : nullptr) parent->didSelectItemAtIndexPath(row);
            }));
    }
    return actions;
}

// ---- Row buttons ----

std::optional<platform::NSIndexPath> ItemListViewController::indexPathForCell(ItemListViewCell& cell) {
    // The path is asked for at the moment of the tap and not stored in the cell, because cells are
    // reused and rows shift. It is empty when the cell is no longer in the table, and the button
    // handlers that need a path then return.
    return tableView()->indexPathForCell(&cell);
}

void ItemListViewController::copyText(const std::string& text) {
    putOnPasteboard(text);
    util::displayQuicklyTextWithImageName(platform::NSLocalizedString(kCopiedMessage), "connected-icon",
                                          kCopiedMessageDuration);
}

namespace {

using SheetAction = std::function<void()>;

// Shows a menu with a Cancel entry and the given actions. Action names are localized here, so
// callers pass the untranslated keys, while the title is shown as given.
void presentSheet(platform::UIViewController& presenter, const std::optional<std::string>& title,
                  const std::vector<std::pair<std::string, SheetAction>>& actions,
                  const std::shared_ptr<platform::UIView>& anchor) {
    auto sheet = platform::UIAlertController::alertControllerWithTitle(title, std::nullopt,
                                                                       platform::UIAlertControllerStyle::ActionSheet);
    sheet->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    for (const auto& [name, action] : actions) {
        sheet->addAction(platform::UIAlertAction::actionWithTitle(
            platform::NSLocalizedString(name), platform::UIAlertActionStyle::Default,
            [action](platform::UIAlertAction&) { action(); }));
    }
    // On a tablet UIKit shows an action sheet as a popover and raises an error if it has no
    // anchor. Where there is no popover the anchor is not used.
    if (auto popover = sheet->popoverPresentationController(); popover && anchor) {
        popover->setSourceView(anchor);
        popover->setSourceRect(anchor->bounds());
    }
    presenter.presentViewController(sheet, true);
}

}  // namespace

void ItemListViewController::accessoryButton(ItemListViewCell& cell) {
    auto parent = parentController();
    auto path = indexPathForCell(cell);
    if (!parent || !path) return;
    auto item = parent->dataModel()->itemICatIndexPath(*path);
    // Opening the document is tried first, so a row that supports both actions does not go to the
    // browser.
    if (parent->supportOpenActionAtIndex(*path)) {
        currentlyOpenDocPath_ = path;
        if (!item->previewItemURL()) return;
        // The document preview opens as the item's full view until the preview screen exists.
        parent->openItemWithAnimationAtIndexPath(*path);
    } else if (parent->supportBrowserActionAtIndex(*path)) {
        parent->openPrivateBrowserWithICForItemIC(item);
    }
}

void ItemListViewController::urlButton(ItemListViewCell& cell) {
    auto parent = parentController();
    auto path = indexPathForCell(cell);
    if (!parent || !path) return;
    auto item = parent->dataModel()->itemICatIndexPath(*path);
    // The URL is taken from the label and copied into the handlers, so the title and Copy use the
    // text the user saw, even if the cell is reused while the menu is open.
    const std::string url = cell.c_detailTextLabel()->text().value_or("");
    std::weak_ptr<ItemListViewController> weak = std::static_pointer_cast<ItemListViewController>(childViewController());
    const IndexPath row = *path;
    presentSheet(*this, "\"" + url + "\"",
                 {{"Open", [weak, row] {
                       if (auto me = weak.lock(); me && me->parentController()) me->parentController()->didSelectItemAtIndexPath(row);
                   }},
                  {"Copy", [weak, url] {
                       if (auto me = weak.lock()) me->copyText(url);
                   }},
                  {"Private Browser", [weak, item] {
                       if (auto me = weak.lock(); me && me->parentController()) me->parentController()->openPrivateBrowserWithICForItemIC(item);
                   }}},
                 cell.c_urlButton());
}

void ItemListViewController::loginButton(ItemListViewCell& cell) {
    // The label's text is all that is needed here, so neither the path nor the item is looked up.
    const std::string login = cell.c_loginLabel()->text().value_or("");
    std::weak_ptr<ItemListViewController> weak = std::static_pointer_cast<ItemListViewController>(childViewController());
    presentSheet(*this, std::nullopt, {{"Copy", [weak, login] {
                                            if (auto me = weak.lock()) me->copyText(login);
                                        }}},
                 cell.c_loginButton());
}

void ItemListViewController::passwordButton(ItemListViewCell& cell) {
    auto parent = parentController();
    auto path = indexPathForCell(cell);
    if (!parent || !path) return;
    auto item = parent->dataModel()->itemICatIndexPath(*path);
    // The sheet shows no title: the password stays off the screen until copied.
    std::weak_ptr<ItemListViewController> weak = std::static_pointer_cast<ItemListViewController>(childViewController());
    presentSheet(*this, std::nullopt, {{"Copy", [weak, item] {
                                            auto me = weak.lock();
                                            // The password is read only when Copy is chosen. The
                                            // handler keeps the item itself and not its row, so a
                                            // list that changes under the open menu cannot lead to
                                            // another item's password.
                                            if (me && item) me->copyText(item->mainPassword().value_or(""));
                                        }}},
                 cell.c_passwordButton());
}

void ItemListViewController::revealSecondaryInformation(const IndexPath& path) {
    // The row is recorded before the reload, because the reload builds the cell again and looks in
    // revealedRows_ to decide on the mask. Revealing the same row twice adds nothing to the set.
    revealedRows_.insert(path);
    tableView()->reloadRowsAtIndexPaths({path}, platform::UITableViewRowAnimation::None);
}

}  // namespace kestrin
