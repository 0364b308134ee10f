#include "ui/edit/CategoryPickerTableViewController.h"

#include "items/CategoryInteractionController.h"
#include "items/SectionCategoryDataSource.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableViewCell.h"

namespace kestrin {

namespace {
constexpr const char* kCell = "category";
}

std::shared_ptr<CategoryPickerTableViewController> CategoryPickerTableViewController::pickerController() {
    return std::make_shared<CategoryPickerTableViewController>();
}

void CategoryPickerTableViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    tableView()->registerClass<platform::UITableViewCell>(kCell);
    reloadCategories();
    if (!multipleChoice_) return;
    std::weak_ptr<CategoryPickerTableViewController> weak =
        std::static_pointer_cast<CategoryPickerTableViewController>(shared_from_this());
    auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
    done->setTargetAction(weak, "donePressed", [weak](platform::UIBarButtonItem&) {
        if (auto me = weak.lock()) me->donePressed();
    });
    navigationItem()->setRightBarButtonItem(done);
}

void CategoryPickerTableViewController::reloadCategories() {
    categories_.clear();
    auto source = SectionCategoryDataSource::SectionCategoryDataSourceWithNoSmartViews();
    for (size_t section = 0; section < source->sectionList().size(); ++section) {
        for (const auto& category : source->categoryICsForSectionIndex(int64_t(section))) {
            if (category && !category->isSmartView()) categories_.push_back(category);
        }
    }
    checked_.assign(categories_.size(), false);
    if (isViewLoaded()) tableView()->reloadData();
}

bool CategoryPickerTableViewController::isCurrent(const CategoryIC& category) const {
    return currentCatIC_ && category && currentCatIC_->catID() == category->catID();
}

std::vector<CategoryPickerTableViewController::CategoryIC> CategoryPickerTableViewController::checkedCategories()
    const {
    std::vector<CategoryIC> result;
    for (size_t i = 0; i < categories_.size(); ++i) {
        if (checked_[i]) result.push_back(categories_[i]);
    }
    return result;
}

void CategoryPickerTableViewController::donePressed() {
    if (multipleSelectedBlock_) multipleSelectedBlock_(*this, checkedCategories());
}

long CategoryPickerTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return long(categories_.size());
}

std::shared_ptr<platform::UITableViewCell> CategoryPickerTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCell, path);
    const auto& category = categories_[size_t(path.row)];
    cell->textLabel()->setText(category->localizedName());
    const bool marked = multipleChoice_ ? bool(checked_[size_t(path.row)]) : isCurrent(category);
    cell->setAccessoryType(marked ? platform::UITableViewCellAccessoryType::Checkmark
                                  : platform::UITableViewCellAccessoryType::None);
    return cell;
}

void CategoryPickerTableViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                                         const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || size_t(path.row) >= categories_.size()) return;
    const auto category = categories_[size_t(path.row)];
    if (multipleChoice_) {
        checked_[size_t(path.row)] = !checked_[size_t(path.row)];
        tableView.reloadData();
        return;
    }
    if (isCurrent(category) || !selectedBlock_) return;
    selectedBlock_(*this, category);
}

}  // namespace kestrin
