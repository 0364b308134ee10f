/*
 * Shows a template's sections as an always-editing table and passes each change on to the shared
 * TemplateStructure. The table draws from sortedSections_, a list taken from the structure when
 * the view loads and again in reload. Deleting and moving go to the structure first, and a refusal
 * ends in reload. Adding goes through a name screen, which reports back to this controller as its
 * delegate.
 */
#include "ui/edit/EditSectionController.h"

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableView.h"
#include "store/FIELD_SECTION.h"
#include "ui/edit/SectionAddViewController.h"

namespace kestrin {

EditSectionController::EditSectionController(std::shared_ptr<TemplateStructure> structure)
    : structure_(std::move(structure)) {}

void EditSectionController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    // Editing mode is on from the start, so the delete and reorder controls show without an Edit
    // button.
    setEditing(true, false);
    setTitle(std::string("Edit Sections"));
    sortedSections_ = structure_->sortedSections();
    // The button's handler holds the controller weakly, because the controller owns the navigation
    // item that owns the button.
    std::weak_ptr<EditSectionController> weakSelf = sharedAs<EditSectionController>();
    auto add = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Add);
    add->setTargetAction(weakSelf, "add:", [weakSelf](platform::UIBarButtonItem&) {
        if (auto self = weakSelf.lock()) self->add();
    });
    navigationItem()->setRightBarButtonItem(add);
}

void EditSectionController::reload() {
    sortedSections_ = structure_->sortedSections();
    tableView()->reloadData();
}

long EditSectionController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(sortedSections_.size());
}

std::shared_ptr<platform::UITableViewCell> EditSectionController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                           std::string(kCellIdentifier));
    }
    // A row outside the list leaves the label alone, and a section without a name shows as an
    // empty row.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(sortedSections_.size()))
        cell->textLabel()->setText(sortedSections_[static_cast<size_t>(indexPath.row)]->SECTION_NAME().value_or(""));
    cell->showsReorderControl = true;
    return cell;
}

bool EditSectionController::tableViewCanMoveRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) {
    return true;
}

void EditSectionController::tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                                        platform::UITableViewCellEditingStyle style,
                                                                        const platform::NSIndexPath& indexPath) {
    platform::assertMainQueue();
    if (style != platform::UITableViewCellEditingStyle::Delete || indexPath.row < 0 ||
        indexPath.row >= static_cast<long>(sortedSections_.size())) {
        return;
    }
    if (!structure_->deleteSection(sortedSections_[static_cast<size_t>(indexPath.row)])) {
        reload();  // reported by the structure
        return;
    }
    // The list shrinks before the table is told, since UITableView compares its row count with the
    // data source after a deletion: with three sections, deleting row 1 must find two left.
    sortedSections_.erase(sortedSections_.begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, platform::UITableViewRowAnimation::Fade);
}

void EditSectionController::tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView&,
                                                                  const platform::NSIndexPath& source,
                                                                  const platform::NSIndexPath& destination) {
    platform::assertMainQueue();
    if (source.row < 0 || destination.row < 0) return;
    // UITableView has already moved the row on screen by now, so only a refused move needs the
    // reload that puts it back.
    if (!structure_->moveSection(sortedSections_, static_cast<size_t>(source.row),
                                 static_cast<size_t>(destination.row))) {
        reload();
    }
}

void EditSectionController::add() {
    platform::assertMainQueue();
    // The section exists in the structure before it has a name; when none could be made, no name
    // screen opens.
    auto section = structure_->insertSection();
    if (!section) return;
    auto name = std::make_shared<SectionAddViewController>(structure_, section);
    name->setDelegate(sharedAs<SectionAddViewControllerDelegate>());
    presentViewController(std::make_shared<platform::UINavigationController>(name), true);
}

// add leaves sortedSections_ untouched, so this reload is what brings the new section into the
// table.
void EditSectionController::addSectionFinishedEditing(SectionAddViewController&) {
    dismissViewControllerAnimated(true);
    reload();
}

}  // namespace kestrin
