#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace platform {
class UISwitch;
}

namespace kestrin {

class CategoryInteractionController;

// A static summary of one category: its name, whether its own password
// protects it (a switch without action), its store, and rows for its icon
// and colour that stay empty. It writes nothing back. Main thread.
class EditCategoryTableViewController : public platform::UITableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "EditCategoryTableViewController";

    // Registers the scene in the main storyboard, beside the category editor.
    static void registerStoryboard();

    EditCategoryTableViewController();

    // Set by the opener before the view loads.
    void setCatIC(std::shared_ptr<CategoryInteractionController> category) { catIC_ = std::move(category); }
    const std::shared_ptr<CategoryInteractionController>& catIC() const { return catIC_; }
    void setCreationMode(bool creation) { creationMode_ = creation; }
    bool creationMode() const { return creationMode_; }

    const std::shared_ptr<platform::UITableViewCell>& categoryNameCell() const { return categoryNameCell_; }
    const std::shared_ptr<platform::UITableViewCell>& passwordProtectedCell() const { return passwordProtectedCell_; }
    const std::shared_ptr<platform::UITableViewCell>& contextCell() const { return contextCell_; }
    const std::shared_ptr<platform::UITableViewCell>& iconCell() const { return iconCell_; }
    const std::shared_ptr<platform::UITableViewCell>& colorCell() const { return colorCell_; }
    // The protection switch made when the view loads; null before.
    std::shared_ptr<platform::UISwitch> protectionSwitch() const { return protectionSwitch_; }

    void viewDidLoad() override;
    long numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath& path) override;

private:
    std::vector<std::shared_ptr<platform::UITableViewCell>> rows() const;

    std::shared_ptr<CategoryInteractionController> catIC_;
    bool creationMode_ = false;
    std::shared_ptr<platform::UITableViewCell> categoryNameCell_, passwordProtectedCell_, contextCell_, iconCell_, colorCell_;
    std::shared_ptr<platform::UISwitch> protectionSwitch_;
};

}  // namespace kestrin
