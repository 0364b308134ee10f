#pragma once

#include <memory>
#include <vector>

#include "ui/edit/TemplateStructure.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/edit/SectionAddViewControllerDelegate.h"

namespace kestrin {

class FIELD_SECTION;

// The field sections of a template in their order, in editing mode: a
// section is deleted or moved (both saved at once), and Add asks for the
// name of a new one. A failed save is reported and the list shows the store
// again. Main thread only.
class EditSectionController : public platform::UITableViewController, public SectionAddViewControllerDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";

    explicit EditSectionController(std::shared_ptr<TemplateStructure> structure);

    const std::vector<std::shared_ptr<FIELD_SECTION>>& sortedSections() const { return sortedSections_; }
    // Makes a new section and presents its name screen in a navigation controller.
    void add();
    void addSectionFinishedEditing(SectionAddViewController& controller) override;

    void viewDidLoad() override;

    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(platform::UITableView& tableView,
                                        const platform::NSIndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::UITableView& tableView,
                                                      platform::UITableViewCellEditingStyle style,
                                                      const platform::NSIndexPath& indexPath) override;
    void tableViewMoveRowAtIndexPathToIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& source,
                                                const platform::NSIndexPath& destination) override;

private:
    void reload();

    std::shared_ptr<TemplateStructure> structure_;
    std::vector<std::shared_ptr<FIELD_SECTION>> sortedSections_;
};

}  // namespace kestrin
