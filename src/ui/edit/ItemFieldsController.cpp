/*
 * Puts a template's fields into a table in editing mode and hands each insertion, deletion, move
 * and edit to a shared TemplateStructure. The row callbacks index into two sorted vectors that are
 * snapshots of that structure, so a change has to be followed by reload(), which refreshes the
 * snapshots before the table asks for its rows again. The sections all list the same complete set
 * of fields plus an add row: the row number alone picks a field, and the section matters only for
 * placing a new one. A finished field editor reports back here, and its screen is popped only
 * after a successful save.
 */
#include "ui/edit/ItemFieldsController.h"

#include <algorithm>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "store/FIELD_SECTION.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "ui/edit/EditDefaultFieldController.h"
#include "ui/edit/EditSectionController.h"
#include "ui/edit/TextFieldDisplay.h"

namespace kestrin {

// The structure is held by shared_ptr because the section editor is given the same instance and
// works on it while this screen is still below it on the navigation stack.
ItemFieldsController::ItemFieldsController(std::shared_ptr<ITEM> item, TemplateStructure::Saver saver)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      structure_(std::make_shared<TemplateStructure>(std::move(item), std::move(saver))) {}

void ItemFieldsController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(std::string("Template"));
    std::weak_ptr<ItemFieldsController> weakSelf = sharedAs<ItemFieldsController>();
    auto sections = std::make_shared<platform::UIBarButtonItem>(std::string("Sections"),
                                                                platform::UIBarButtonItemStyle::Plain);
    // The button belongs to this controller's own navigation item, so a strong capture would make
    // a cycle that keeps the screen alive. The weak pointer is locked at each tap.
    sections->setTargetAction(weakSelf, "insertNewSection:", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->insertNewSection();
    });
    navigationItem()->setRightBarButtonItem(sections);
    // Rows open their field editor while the table is in editing mode.
    tableView()->allowsSelectionDuringEditing = true;
    setEditing(true, true);
    loadData();
}

void ItemFieldsController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    // Also runs on the way back from a pushed screen, so whatever was changed in the shared
    // structure in the meantime appears in the table.
    reload();
}

// Replaces the snapshots without telling the table. Outside the first load use reload(), or the
// table keeps row counts that no longer match the vectors.
void ItemFieldsController::loadData() {
    platform::assertMainQueue();
    sortedFields_ = structure_->sortedFields();
    sortedSections_ = structure_->sortedSections();
}

void ItemFieldsController::reload() {
    loadData();
    tableView()->reloadData();
}

void ItemFieldsController::insertNewSection() {
    auto navigation = navigationController();
    if (!navigation) return;
    navigation->pushViewController(std::make_shared<EditSectionController>(structure_), true);
}

// Fields take rows 0 to size - 1 and the add row comes right after them: with three fields, row 3
// is the add row. The section is ignored because the sections have equal lengths. Callbacks test
// this before they index sortedFields_.
bool ItemFieldsController::isAddRow(const platform::NSIndexPath& indexPath) const {
    return indexPath.row >= static_cast<long>(sortedFields_.size());
}

// Add rows live inside sections, so with no field sections the table has no rows at all, not even
// one for adding.
long ItemFieldsController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(sortedSections_.size());
}

// The extra one is the add row, so a section of a template without fields still has one row.
long ItemFieldsController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(sortedFields_.size()) + 1;
}

std::optional<std::string> ItemFieldsController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                 long section) {
    if (section < 0 || section >= static_cast<long>(sortedSections_.size())) return std::nullopt;
    // A section without a name gets an empty header text, while an index out of range gets no
    // header.
    return sortedSections_[static_cast<size_t>(section)]->SECTION_NAME().value_or("");
}

double ItemFieldsController::tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<platform::UITableViewCell> ItemFieldsController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    if (isAddRow(indexPath)) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kAddCellIdentifier);
        if (!cell) {
            cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                               std::string(kAddCellIdentifier));
        }
        // Set on reused cells too, since the editing state may have changed since the cell was
        // last shown.
        cell->textLabel()->setText(std::string(isEditing() ? "Add new field" : "Touch edit to add new fields"));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<TextFieldDisplay>(
        tableView.dequeueReusableCellWithIdentifier(TextFieldDisplay::kReuseIdentifier));
    // The cast gives null both when the queue has no cell and when it returns one of another type;
    // either way a fresh cell is made.
    if (!cell) cell = TextFieldDisplay::create();
    // The field must be set first, because the next line reads it back from the cell. The reorder
    // flag is then assigned in both directions, so a reused cell does not keep the setting of its
    // former field.
    cell->setField(sortedFields_[static_cast<size_t>(indexPath.row)]);
    cell->showsReorderControl = TemplateStructure::isMovable(*cell->field());
    return cell;
}

platform::UITableViewCellEditingStyle ItemFieldsController::tableViewEditingStyleForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& indexPath) {
    return isAddRow(indexPath) ? platform::UITableViewCellEditingStyle::Insert
                               : platform::UITableViewCellEditingStyle::Delete;
}

void ItemFieldsController::tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView&,
                                                                       platform::UITableViewCellEditingStyle style,
                                                                       const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    // Recorded before the style is looked at, so a delete control also decides which section a
    // field added later will join.
    selectedItem_ = indexPath;
    if (style == platform::UITableViewCellEditingStyle::Insert) {
        // A null field tells the editor, and later the finish callback, that a new field is being
        // made.
        pushFieldEditor(nullptr);
        return;
    }
    // The add row has no entry in sortedFields_, so it has to be turned away before the index
    // below.
    if (style != platform::UITableViewCellEditingStyle::Delete || isAddRow(indexPath)) return;
    // A failed deletion is reported by the structure; the table shows the store either way.
    structure_->deleteField(sortedFields_[static_cast<size_t>(indexPath.row)]);
    reload();
}

bool ItemFieldsController::tableViewCanMoveRowAtIndexPath(platform::UITableView&,
                                                          const platform::NSIndexPath& indexPath) {
    // The add row test comes first and short-circuits, which keeps the index within the vector.
    return !isAddRow(indexPath) && TemplateStructure::isMovable(*sortedFields_[static_cast<size_t>(indexPath.row)]);
}

platform::NSIndexPath ItemFieldsController::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    platform::UITableView&, const platform::NSIndexPath& source, const platform::NSIndexPath& proposed) {
    // Fields move within the list of their section, never below the add row.
    const long last = static_cast<long>(sortedFields_.size()) - 1;
    // With four fields, last is 3: a drag from section 1 up into section 0 lands on row 0 of
    // section 1, and one down into section 2 lands on row 3 of section 1.
    if (proposed.section != source.section) return {source.section, proposed.section < source.section ? 0 : last};
    // Within the section, a drop on the add row (row 4 of four fields) becomes row 3. The inner
    // max keeps the upper bound at 0 for an empty list, where last is -1 and std::clamp would be
    // undefined.
    return {source.section, std::clamp(proposed.row, 0L, std::max(last, 0L))};
}

void ItemFieldsController::tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView&,
                                                                 const platform::NSIndexPath& source,
                                                                 const platform::NSIndexPath& destination) {
    platform::assertMainQueue();
    // A negative row would turn into a huge index when cast to size_t.
    if (source.row < 0 || destination.row < 0) return;
    // Rows are positions in the sorted field list; the sections play no part, as the target
    // callback keeps a move within its own section.
    structure_->moveField(static_cast<size_t>(source.row), static_cast<size_t>(destination.row));
    reload();
}

void ItemFieldsController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                           const platform::NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    pushFieldEditor(isAddRow(indexPath) ? nullptr : sortedFields_[static_cast<size_t>(indexPath.row)]);
}

void ItemFieldsController::pushFieldEditor(const std::shared_ptr<ITEM_FIELD>& field) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto editor = std::make_shared<EditDefaultFieldController>(field);
    // Set before the push, so the editor can already report to this controller when it appears.
    editor->setDelegate(sharedAs<EditDefaultFieldControllerDelegate>());
    navigation->pushViewController(editor, true);
}

void ItemFieldsController::editDefaultFieldControllerFinished(EditDefaultFieldController& editor) {
    platform::assertMainQueue();
    std::shared_ptr<FIELD_SECTION> section;
    // Only a new field is given a section here; for an existing one the pointer passed to
    // saveField stays null.
    if (!editor.field()) {
        // A new field joins the section of the last insert or delete control, else the first.
        const long index = selectedItem_ ? selectedItem_->section : 0;
        // The remembered index can be out of date, as sections may have gone since it was
        // recorded. With index 2 and two sections left, the section stays null.
        if (index >= 0 && index < static_cast<long>(sortedSections_.size()))
            section = sortedSections_[static_cast<size_t>(index)];
    }
    const bool saved = structure_->saveField(editor.field(), section, editor.definition()) != nullptr;
    // Done before the result is checked, so the table below the editor matches the structure after
    // a success and after a failure.
    reload();
    // After a failure (reported) the editor stays open with what was typed.
    if (!saved) return;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kestrin
