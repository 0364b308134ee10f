#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ui/edit/TemplateStructure.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/edit/EditDefaultFieldControllerDelegate.h"

namespace kestrin {

class FIELD_SECTION;
class ITEM;
class ITEM_FIELD;

// The structure editor of one template of the configuration store: a table
// in editing mode with one section per field section of the template, each
// listing the template's fields (name, type, order) and an add row. Fields
// are deleted, moved (fields ordered from 90 on stay put) and opened in a
// field editor; "Sections" opens the section list. Every change is saved at
// once; a failed save is reported and the table shows the store again.
// Main thread only.
class ItemFieldsController : public platform::UITableViewController, public EditDefaultFieldControllerDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr const char* kAddCellIdentifier = "Cell";

    // The host pushes the screen on a navigation controller.
    explicit ItemFieldsController(std::shared_ptr<ITEM> item, TemplateStructure::Saver saver = {});

    const std::shared_ptr<ITEM>& item() const { return structure_->item(); }
    const std::vector<std::shared_ptr<ITEM_FIELD>>& sortedFields() const { return sortedFields_; }
    const std::vector<std::shared_ptr<FIELD_SECTION>>& sortedSections() const { return sortedSections_; }
    // The place of the last insert or delete control used.
    const std::optional<platform::NSIndexPath>& selectedItem() const { return selectedItem_; }

    // Reads the fields and sections of the template again.
    void loadData();
    // Opens the section list.
    void insertNewSection();
    void editDefaultFieldControllerFinished(EditDefaultFieldController& editor) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(platform::UITableView& tableView) override;
    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView& tableView, long section) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView& tableView,
                                            const platform::NSIndexPath& indexPath) override;
    platform::UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(platform::UITableView& tableView,
                                        const platform::NSIndexPath& indexPath) override;
    platform::NSIndexPath tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& source,
        const platform::NSIndexPath& proposed) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& source,
                                                const platform::NSIndexPath& destination) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                          const platform::NSIndexPath& indexPath) override;

private:
    bool isAddRow(const platform::NSIndexPath& indexPath) const;
    void pushFieldEditor(const std::shared_ptr<ITEM_FIELD>& field);
    void reload();

    std::shared_ptr<TemplateStructure> structure_;
    std::vector<std::shared_ptr<ITEM_FIELD>> sortedFields_;
    std::vector<std::shared_ptr<FIELD_SECTION>> sortedSections_;
    std::optional<platform::NSIndexPath> selectedItem_;
};

}  // namespace kestrin
