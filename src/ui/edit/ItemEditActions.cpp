/*
 * Runs the item editor's side trips: a tap enters at didSelectRowAtIndexPath, which opens an
 * alert, a presented picker or a pushed list, and the answer returns later through a delegate
 * callback or the alert's handler. The editor is held weakly and locked afresh in the methods that
 * use it, so an answer that arrives after the editor is gone changes nothing. Callbacks put their
 * result into the editor or its row model first and then update the table. Because delegates are
 * handed out through shared_from_this, this object must already be owned by a shared_ptr when a
 * screen is opened.
 */
#include "ui/edit/ItemEditActions.h"

#include <algorithm>

#include "crypto/CryptoHelper.h"
#include "items/CategoryInteractionController.h"
#include "items/DefaultCategoryManager.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "media/UltimImagePickerSettings.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "store/ITEM.h"
#include "store/Vault.h"
#include "ui/edit/BackgroundSelector.h"
#include "ui/edit/CategoryPickerTableViewController.h"
#include "ui/edit/ItemEditFieldAdder.h"
#include "ui/edit/ItemEditTableViewController.h"
#include "ui/edit/ItemNewFieldChoiceTableViewController.h"

namespace kestrin {

using platform::NSIndexPath;
using List = ItemEditRowModel::List;

// Changes the row model only, so the old title stays on screen until the table is reloaded. Both
// callers here reload after this call.
void ItemEditActions::titleActionRows(bool hasIcon) {
    auto editor = editor_.lock();
    if (!editor) return;
    for (auto& row : editor->mutableRowModel().rows(List::Actions))
        if (row.actionId == ItemEditRowModel::kActionAddEditIcon)
            row.actionTitle = platform::NSLocalizedString(hasIcon ? "Edit icon" : "Add icon");
}

// The result tells the caller whether the tap was consumed. An action row with an id not listed
// here gives false, just like a row of another kind, so a new action needs its own branch.
bool ItemEditActions::didSelectRowAtIndexPath(const ItemEditRow& row, const NSIndexPath& path) {
    switch (row.kind) {
        case ItemEditRow::Kind::AddField:
            showFieldChoice();
            return true;
        case ItemEditRow::Kind::Category:
            chooseCategoryButtonPressed();
            return true;
        case ItemEditRow::Kind::Action:
            if (row.actionId == ItemEditRowModel::kActionDelete) {
                deleteButtonPressed();
                return true;
            }
            if (row.actionId == ItemEditRowModel::kActionAddEditIcon) {
                showPicturePicker();
                return true;
            }
            if (row.actionId == ItemEditRowModel::kActionChangeBackground) {
                promptBackgroundSelectorForCellAtIndexPath(path);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// ---- Picture of the item ----

void ItemEditActions::showPicturePicker() {
    // A missing storyboard, a missing controller and one of another class all end as a null
    // settings pointer, because the cast of a null picker is null too. The single check below
    // therefore covers them before anything is changed on screen.
    auto editor = editor_.lock();
    auto storyboard = platform::UIStoryboard::storyboardWithName(UltimImagePickerSettings::kStoryboardName);
    auto picker = storyboard ? storyboard->instantiateViewControllerWithIdentifier(
                                   UltimImagePickerSettings::kStoryboardIdentifier)
                             : nullptr;
    auto settings = std::dynamic_pointer_cast<UltimImagePickerSettings>(picker);
    if (!editor || !settings) return;
    // Editing ends before the title is read for the search.
    editor->view()->endEditing(true);
    settings->setDelegate(shared_from_this());
    settings->setSearchCriteria(editor->mainTitle());
    settings->setUseIcons(false);
    settings->setUseGoogleSuggestions(true);
    settings->setEnableClearImage(true);
    auto navigation = std::make_shared<platform::UINavigationController>(picker);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
    editor->presentViewController(navigation, true);
}

// Handles both outcomes of the picker: a picture, or null for a cleared choice. The editor's state
// and row titles are settled before the picker is dismissed and the table reloaded.
void ItemEditActions::ultimateImagePickerSelectedImage(platform::UIViewController& picker,
                                                       const std::shared_ptr<platform::UIImage>& image,
                                                       const std::shared_ptr<platform::UIViewController>&) {
    auto editor = editor_.lock();
    if (!editor) return;
    // A picture is kept under a fresh name; "No image" drops the one picked before.
    if (image) {
        imagePickerSelectedImage(image);
    } else {
        editor->setNewIcon(nullptr, std::nullopt);
    }
    // After a clear the title depends on the item itself: with an icon file of its own the row
    // still reads "Edit icon", otherwise it falls back to "Add icon". A new item without an item
    // controller takes the second path.
    titleActionRows(image || (editor->itemIC() && editor->itemIC()->hasIconFile()));
    // Only the picker and what it shows over itself go: its presenter
    // dismisses it; the editor stays, and so does the screen that opened it.
    const auto pickerNavigation = picker.navigationController();
    // The picker normally sits inside a navigation controller, and then that one is what was
    // presented, so its presenter is asked. A picker shown bare is covered by the second branch.
    const auto presenter = pickerNavigation ? pickerNavigation->presentingViewController()
                                            : picker.presentingViewController();
    if (presenter) presenter->dismissViewControllerAnimated(true);
    editor->tableView()->reloadData();
}

// ---- Fields ----

std::vector<std::string> ItemEditActions::availableSecondaryFields() const {
    auto editor = editor_.lock();
    if (!editor) return {};
    // The template in creation mode, the item otherwise: where a chosen field is looked up.
    const auto& source = editor->isCreationMode() ? editor->templaceIC() : editor->itemIC();
    if (!source) return {};
    // The rows on show are subtracted from the names the source offers, so the list has to be
    // computed again for each opening of the choice.
    return ItemEditFieldAdder::availableSecondaryFields(editor->rowModel().rows(List::Secondary),
                                                        ItemEditFieldAdder::templateFieldNames(*source));
}

void ItemEditActions::showFieldChoice() {
    platform::assertMainQueue();
    auto editor = editor_.lock();
    if (!editor) return;
    editor->view()->endEditing(true);
    auto choice = std::make_shared<ItemNewFieldChoiceTableViewController>(platform::UITableViewStyle::Grouped);
    // Fields and delegate are set before the push, so the list is complete when it appears.
    choice->setAvailableFields(availableSecondaryFields());
    choice->setDelegate(shared_from_this());
    if (auto navigation = editor->navigationController()) navigation->pushViewController(choice, true);
}

void ItemEditActions::popToEditor() {
    auto editor = editor_.lock();
    if (!editor) return;
    if (auto navigation = editor->navigationController()) navigation->popToViewController(editor, true);
}

// The name is looked up in the same source that availableSecondaryFields used, the template or the
// item, so an offered name can be found again. If the lookup fails, only a log entry is made and
// the editor still comes back.
void ItemEditActions::itemNewFieldChoiceControllerDidSelectFieldName(const std::string& fieldName) {
    auto editor = editor_.lock();
    if (!editor) return;
    const auto& source = editor->isCreationMode() ? editor->templaceIC() : editor->itemIC();
    auto field = source ? source->getFieldInteractionControllerForFieldName(fieldName) : nullptr;
    if (field)
        insertNewFieldIC(*field);
    else
        DDLogError("An error occurred trying to get a field.");
    // Back on the editor, the new row takes the keyboard.
    popToEditor();
}

// Adds a row for an existing field at the place its tag gives it. Nothing is inserted when the
// model has no section for the secondary list or when no row there has a greater tag.
void ItemEditActions::insertNewFieldIC(FieldInteractionController& field) {
    auto editor = editor_.lock();
    if (!editor) return;
    auto& model = editor->mutableRowModel();
    const auto section = model.sectionOfList(List::Secondary);
    if (!section) return;
    ItemEditRow row = ItemEditRowModel::rowForField(field);
    const auto at = ItemEditFieldAdder::insertionIndexForTag(model.rows(List::Secondary), row.tag);
    if (at) {
        const NSIndexPath path = NSIndexPath::indexPathForRow(static_cast<long>(*at), *section);
        // The model must grow before the table is told: UITableView compares its row count with
        // the data source after an insertion and raises an exception if they disagree.
        model.insertRow(path, std::move(row));
        editor->tableView()->insertRowsAtIndexPaths({path}, platform::UITableViewRowAnimation::Middle);
        editor->setLastAddedIndexPath(path);
    }
    // "Add field" stays when no template field is left: its list still makes
    // fields of the user's own.
}

// Names come back as stored, with any prefix still on them, since the duplicate check compares
// prefixed names. Without an item controller the list is empty, and the check then rests on the
// rows alone.
std::vector<std::string> ItemEditActions::storedCustomFieldNames() const {
    std::vector<std::string> names;
    auto editor = editor_.lock();
    if (!editor || !editor->itemIC()) return names;
    for (const auto& field : editor->itemIC()->customFieldInteractionControllers())
        if (field)
            if (auto name = field->name()) names.push_back(*name);
    return names;
}

// Without an editor the answer is true, so a name is reported as taken when there is nowhere to
// add it.
bool ItemEditActions::doesAFieldAlreadyExistsForName(const std::string& name) {
    auto editor = editor_.lock();
    if (!editor) return true;
    return ItemEditFieldAdder::doesAFieldAlreadyExistsForName(name, editor->rowModel().rows(List::Secondary),
                                                              storedCustomFieldNames());
}

// Turns a name and type typed by the user into a new row. No field is created on the item here;
// the row just carries the prefixed name and the type.
void ItemEditActions::createNewItemFieldTableViewControllerDidCreateFieldWithName(
    CreateNewItemFieldTableViewController&, const std::string& name, const std::string& type) {
    auto editor = editor_.lock();
    if (!editor) return;
    // The name is the user's own label, not a secret: it is logged like the type.
    DDLogInfo("New field to create with name: {} and type: {}", name, type);
    auto& model = editor->mutableRowModel();
    const auto section = model.sectionOfList(List::Secondary);
    if (!section) return;
    auto& rows = model.rows(List::Secondary);
    // Built before the insertion because its tag is derived from the rows as they stand now.
    ItemEditRow row = ItemEditFieldAdder::createFakeFieldDictionaryForName(name, type, rows);
    // Directly above "Add field".
    const long at = std::max(0L, static_cast<long>(rows.size()) - 1);
    const NSIndexPath path = NSIndexPath::indexPathForRow(at, *section);
    model.insertRow(path, std::move(row));
    editor->tableView()->insertRowsAtIndexPaths({path}, platform::UITableViewRowAnimation::Middle);
    editor->setLastAddedIndexPath(path);
    popToEditor();
}

// ---- Action rows ----

void ItemEditActions::deleteButtonPressed() {
    platform::assertMainQueue();
    auto editor = editor_.lock();
    if (!editor) return;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        platform::NSLocalizedString("Confirmation"), platform::NSLocalizedString("Do you want to delete this item?"),
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    // The handler captures nothing and reaches the rest of the program through the notification
    // alone, so it does not depend on this object or the editor still being alive.
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        platform::NSLocalizedString("Delete"), platform::UIAlertActionStyle::Destructive,
        [](platform::UIAlertAction&) {
            // The item detail below the editor deletes the item and closes.
            platform::NSNotificationCenter::defaultCenter().postNotificationName(kDeleteCurrentItemNotification);
        }));
    editor->presentViewController(alert, true);
}

void ItemEditActions::promptBackgroundSelectorForCellAtIndexPath(const NSIndexPath& path) {
    platform::assertMainQueue();
    auto editor = editor_.lock();
    if (!editor) return;
    // Stays empty for a new item, or when the item has no record, and the selector then opens
    // without a current background.
    std::optional<std::string> opening;
    if (!editor->isCreationMode() && editor->itemIC())
        if (auto record = editor->itemIC()->dbItem()) opening = record->BackgroundImage();
    auto navigation = BackgroundSelector::navController(
        std::static_pointer_cast<BackgroundSelectorDelegate>(shared_from_this()), opening);
    navigation->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    navigation->setPreferredContentSize({kBackgroundSelectorWidth, kBackgroundSelectorHeight});
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::Popover);
    // A table view returns no cell for a row that is scrolled out of sight, so the anchor is set
    // only when one exists. The rectangle is the cell's own bounds because the cell is also the
    // source view.
    if (auto cell = editor->tableView()->cellForRowAtIndexPath(path)) {
        auto popover = navigation->popoverPresentationController();
        popover->setSourceView(cell);
        popover->setSourceRect(cell->bounds());
    }
    editor->presentViewController(navigation, true);
}

void ItemEditActions::BackgroundSelectorImageFile(BackgroundSelector&, const std::string& fileName) {
    auto editor = editor_.lock();
    if (!editor) return;
    // A new item has no record to write to yet, so the editor holds the file name. For an existing
    // item the setter comes first and the commit then carries that change.
    if (editor->isCreationMode()) {
        editor->setBackgroundNameForCreation(fileName);
    } else if (auto item = editor->itemIC()) {
        // Committed at once, whatever the user later does with the editor.
        item->setCustomBackgoundImageFile(fileName);
        item->commitChangesWithChangeNotification(true);
    }
    editor->dismissViewControllerAnimated(true);
}

// The item is touched only outside creation mode, and the reset must precede the commit for it to
// be included.
void ItemEditActions::BackgroundSelectorReset(BackgroundSelector&) {
    auto editor = editor_.lock();
    if (!editor) return;
    if (!editor->isCreationMode())
        if (auto item = editor->itemIC()) {
            item->resetCustomBackground();
            item->commitChangesWithChangeNotification(true);
        }
    editor->dismissViewControllerAnimated(true);
}

void ItemEditActions::BackgroundSelectorDismiss(BackgroundSelector&) {
    if (auto editor = editor_.lock()) editor->dismissViewControllerAnimated(true);
}

// ---- Category of a new item ----

void ItemEditActions::chooseCategoryButtonPressed() {
    platform::assertMainQueue();
    auto editor = editor_.lock();
    if (!editor) return;
    // The picker is given the current selection before it is pushed, and nothing is shown if it
    // cannot be created.
    auto picker = CategoryPickerTableViewController::pickerController();
    if (!picker) return;
    picker->setCurrentCatIC(editor->selectedCatIC());
    picker->setDelegate(std::static_pointer_cast<CategoryPickerTableViewControllerDelegate>(shared_from_this()));
    picker->setTitle(platform::NSLocalizedString("Select a category"));
    picker->navigationItem()->setLeftBarButtonItem(nullptr);
    if (auto navigation = editor->navigationController()) navigation->pushViewController(picker, true);
}

void ItemEditActions::categoryPickerControllerDidSelectCategory(
    CategoryPickerTableViewController&, const std::shared_ptr<CategoryInteractionController>& category) {
    auto editor = editor_.lock();
    if (!editor || !category) return;
    // The choice has two effects: the editor takes it for this item, and it also becomes the
    // default category right away, without waiting for the item to be saved. The reload at the end
    // lets the category row show it.
    editor->setSelectedCatIC(category);
    DefaultCategoryManager(Vault::app()).setDefaultCategoryIC(category);
    popToEditor();
    editor->tableView()->reloadData();
}

// ---- Icon ----

void ItemEditActions::imagePickerSelectedImage(const std::shared_ptr<platform::UIImage>& image) {
    // The UUID travels in the url parameter, which serves here as the icon's name and not as an
    // address to load. Two picks of the same picture thus get different names.
    googleImageSaveDataImageAtURL(image, CryptoHelper::getUUID());
}

void ItemEditActions::googleImageSaveDataImageAtURL(const std::shared_ptr<platform::UIImage>& image,
                                                     const std::string& url) {
    platform::assertMainQueue();
    auto editor = editor_.lock();
    // A null picture leaves an earlier pick untouched; clearing is done in
    // ultimateImagePickerSelectedImage instead.
    if (!editor || !image) return;
    editor->setNewIcon(image, url);
    titleActionRows(true);
    editor->tableView()->reloadData();
}

// ---- Password generator ----

void ItemEditActions::showPasswordOptionsWithControllerFromButton(
    const std::shared_ptr<platform::UIViewController>& controller, const std::shared_ptr<platform::UIView>& button) {
    platform::assertMainQueue();
    auto editor = editor_.lock();
    if (!editor || !controller || !button) return;
    auto navigation = std::make_shared<platform::UINavigationController>(controller);
    navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::Popover);
    navigation->setPreferredContentSize({kGeneratorWidth, kGeneratorHeight});
    auto popover = navigation->popoverPresentationController();
    popover->setPermittedArrowDirections(platform::UIPopoverArrowDirectionRight);
    const auto frame = button->frame();
    // The frame is in the superview's coordinates, so the superview has to be the source view.
    // Zero width reduces the anchor to the button's left edge: with a right-pointing arrow the
    // popover sits to the left of the button and its tip meets that edge.
    popover->setSourceRect(platform::CGRectMake(frame.origin.x, frame.origin.y, 0, frame.size.height));
    popover->setSourceView(button->superview());
    // Beside its button, it hangs down from the password's row instead of
    // covering the rows above (the title) and the bar; only a row too low for
    // it lets it rise, as far as it must.
    if (auto row = button->superview(); row && button->window()) {
        auto window = button->window();
        const double rowTop = row->convertRectToView(row->bounds(), window.get()).origin.y;
        // In a window 667 high the lowest top is 667 - 226 = 441. A row at 200 gives a margin of
        // 200, a row at 500 is held to 441, and a window lower than 226 gives 0 instead of a
        // negative margin.
        const double lowest = window->bounds().size.height - kGeneratorHeight;
        popover->setPopoverLayoutMargins({std::max(0.0, std::min(rowTop, lowest)), 0, 0, 0});
    }
    // Set before presenting, because UIKit asks the delegate for the adaptive style during
    // presentation.
    popover->setDelegate(std::static_pointer_cast<platform::UIPopoverPresentationControllerDelegate>(shared_from_this()));
    // Kept so that hidePasswordOptions can later find the controller being shown.
    popover_ = popover;
    editor->presentViewController(navigation, true);
}

// Can be called with no popover open or twice in a row: the pointer is then null and nothing is
// dismissed.
void ItemEditActions::hidePasswordOptions() {
    // The popover itself goes: asked of the editor, a dismissal would close
    // the editor's own presentation when the editor presents nothing itself.
    if (auto shown = popover_ ? popover_->presentedViewController() : nullptr) shown->dismissViewControllerAnimated(true);
    popover_.reset();
}

// Forgets the popover without dismissing it, unlike hidePasswordOptions.
void ItemEditActions::releasePasswordGeneratorController() { popover_.reset(); }

}  // namespace kestrin
