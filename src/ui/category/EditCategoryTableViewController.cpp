/*
 * Shows one category in five fixed rows. The constructor makes the cells, viewDidLoad fills them
 * from the category, and the table is then served from the same cells by index. The values are
 * read once, at load, so a category set later does not change what the rows show.
 */
#include "ui/category/EditCategoryTableViewController.h"

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "store/ContextObject.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/category/CreateCategoryViewController.h"

namespace kestrin {

namespace {

// Value1 is the style with a detail label at the right, which viewDidLoad fills with the row's
// value.
std::shared_ptr<platform::UITableViewCell> staticRow(const char* title) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Value1);
    cell->textLabel()->setText(platform::NSLocalizedString(title));
    return cell;
}

}  // namespace

void EditCategoryTableViewController::registerStoryboard() {
    // The scene's factory makes a controller without a category; whoever instantiates it sets one
    // before the view loads.
    platform::UIStoryboard::registerScene(kMainStoryboard, kStoryboardIdentifier,
                                          [](platform::UIStoryboard&) {
                                              return std::make_shared<EditCategoryTableViewController>();
                                          });
}

EditCategoryTableViewController::EditCategoryTableViewController()
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      categoryNameCell_(staticRow("Name")),
      passwordProtectedCell_(staticRow("Protected")),
      contextCell_(staticRow("Synchronization")),
      iconCell_(staticRow("Icon")),
      colorCell_(staticRow("Color")) {
    // The protection row's accessory holds the switch made when the view loads.
    passwordProtectedCell_->setAccessoryView(std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 51, 31)));
}

// The order here is the order on screen. The row count and the cell lookup both come from this
// list, so a row added here needs no other change in them.
std::vector<std::shared_ptr<platform::UITableViewCell>> EditCategoryTableViewController::rows() const {
    return {categoryNameCell_, passwordProtectedCell_, contextCell_, iconCell_, colorCell_};
}

void EditCategoryTableViewController::viewDidLoad() {
    platform::assertMainQueue();
    platform::UITableViewController::viewDidLoad();
    // Without a category the name stays unset here, and below the switch is off and the store row
    // has no value.
    categoryNameCell_->detailTextLabel()->setText(catIC_ ? catIC_->localizedName() : std::nullopt);
    passwordProtectedCell_->detailTextLabel()->setText(std::string());
    auto accessory = passwordProtectedCell_->accessoryView();
    protectionSwitch_ = std::make_shared<platform::UISwitch>(accessory->frame());
    protectionSwitch_->setOn(catIC_ && catIC_->isDoubleProtected());
    accessory->addSubview(protectionSwitch_);
    const auto store = catIC_ ? catIC_->context() : nullptr;
    contextCell_->detailTextLabel()->setText(store ? std::optional<std::string>(store->displayName()) : std::nullopt);
}

long EditCategoryTableViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(rows().size());
}

std::shared_ptr<platform::UITableViewCell> EditCategoryTableViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView&, const platform::NSIndexPath& path) {
    const auto all = rows();
    // The negative test comes before the cast, which would turn -1 into a huge index. A path
    // outside the list gets a blank cell instead of a read past the vector.
    if (path.row < 0 || static_cast<size_t>(path.row) >= all.size()) return std::make_shared<platform::UITableViewCell>();
    // The cell itself is handed out, not a reused one, so its text and the switch's position
    // survive a reload.
    return all[static_cast<size_t>(path.row)];
}

}  // namespace kestrin
