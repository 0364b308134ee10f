#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class CategoryInteractionController;

// The list of the vault's categories (no smart views) to choose from, first
// form. Single choice: a tap on a category other than the current one hands
// it to the selected block (the current one is marked and cannot be chosen).
// Multiple choice: taps tick categories and Done hands the ticked ones over.
// The caller dismisses the picker. Main thread only.
class CategoryPickerTableViewController : public platform::UITableViewController {
public:
    using CategoryIC = std::shared_ptr<CategoryInteractionController>;
    using SelectedBlock = std::function<void(CategoryPickerTableViewController& picker, const CategoryIC& category)>;
    using MultipleSelectedBlock =
        std::function<void(CategoryPickerTableViewController& picker, const std::vector<CategoryIC>& categories)>;

    static std::shared_ptr<CategoryPickerTableViewController> pickerController();

    void viewDidLoad() override;

    void setCategoryPickerTitle(const std::string& title) { setTitle(title); }
    void setCurrentCatIC(CategoryIC category) { currentCatIC_ = std::move(category); }
    void setSelectedBlock(SelectedBlock block) { selectedBlock_ = std::move(block); }
    void setMultipleSelectedBlock(MultipleSelectedBlock block) {
        multipleSelectedBlock_ = std::move(block);
        multipleChoice_ = true;
    }
    bool isMultipleChoice() const { return multipleChoice_; }
    // Reads the categories again.
    void reloadCategories();
    const std::vector<CategoryIC>& categories() const { return categories_; }
    std::vector<CategoryIC> checkedCategories() const;
    void donePressed();

    long tableViewNumberOfRowsInSection(platform::UITableView& tableView, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    bool isCurrent(const CategoryIC& category) const;

    CategoryIC currentCatIC_;
    SelectedBlock selectedBlock_;
    MultipleSelectedBlock multipleSelectedBlock_;
    bool multipleChoice_ = false;
    std::vector<CategoryIC> categories_;
    std::vector<bool> checked_;
};

}  // namespace kestrin
