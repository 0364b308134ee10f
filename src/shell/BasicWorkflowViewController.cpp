/*
 * Gives the workflow's table screens their shared look and serves their table from cells built in
 * advance. Loading sets up the background, row sizing, navigation bar and translation; appearing
 * then adjusts the bar on small screens and clears the selection. Rows come from staticCells_,
 * which a subclass fills, and pass through one method that dresses every cell. When a segue fires,
 * the installer in model_ is handed to the destination, so the whole chain of screens shares a
 * single object.
 */
#include "shell/BasicWorkflowViewController.h"

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "shell/ConnectingToExternalStorageController.h"
#include "shell/ContextInstallerManager.h"
#include "shell/ThumbnailsGenerationInWorklowController.h"
#include "shell/WorkflowAppearance.h"
#include "ui/common/UIView+UTIL.h"

namespace kestrin {

BasicWorkflowViewController::BasicWorkflowViewController() : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}
BasicWorkflowViewController::~BasicWorkflowViewController() = default;

void BasicWorkflowViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto table = tableView();
    // No image is set here, so the background colour is what shows until one is given through
    // textureView().
    textureView_ = std::make_shared<platform::UIImageView>(table->bounds());
    textureView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    textureView_->setBackgroundColor(WorkflowAppearance::backgroundColor());
    table->setBackgroundView(textureView_);
    // Automatic height and an estimate work together: the table uses 100 points for rows it has
    // not measured yet, then sizes each from its content.
    table->setRowHeight(platform::UITableViewAutomaticDimension);
    table->setEstimatedRowHeight(kEstimatedRowHeight);
    if (auto navigation = navigationController()) WorkflowAppearance::makeBarTransparent(*navigation->navigationBar(), true);
    // UIKit takes the next screen's back button text from this title, so the blank leaves that
    // button without words.
    setTitle(std::string(" "));
    if (auto header = table->tableHeaderView()) header->setBackgroundColor(WorkflowAppearance::cellBackgroundColor());
    UTIL::translateViewWithTable(view(), std::string(kStringTable));
}

void BasicWorkflowViewController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    if (!WorkflowAppearance::isSmallScreen()) return;
    auto navigation = navigationController();
    if (!navigation) return;
    // The bar's hidden state belongs to the navigation controller and outlives this screen. A
    // screen that follows one answering Hidden must answer Shown to get the bar back; Unchanged
    // inherits whatever is there.
    switch (navigationBarOnSmallScreen()) {
        case SmallScreenBar::Hidden: navigation->setNavigationBarHidden(true, animated); break;
        case SmallScreenBar::Shown: navigation->setNavigationBarHidden(false, animated); break;
        case SmallScreenBar::Unchanged: break;
    }
}

void BasicWorkflowViewController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    auto table = tableView();
    // No row may be selected, hence the optional. Deselecting after the appearance lets the user
    // see which row they came back from fade out.
    if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
}

void BasicWorkflowViewController::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    handModelTo(segue.destinationViewController(), model_);
}

// Static so that screens outside this class hierarchy can use it too. The last two types are not
// derived from this class, so each needs its own cast; a null destination fails all three and
// nothing happens.
void BasicWorkflowViewController::handModelTo(const std::shared_ptr<platform::UIViewController>& destination,
                                              const std::shared_ptr<ContextInstallerManager>& model) {
    if (auto next = std::dynamic_pointer_cast<BasicWorkflowViewController>(destination))
        next->setModel(model);
    else if (auto last = std::dynamic_pointer_cast<ThumbnailsGenerationInWorklowController>(destination))
        last->setModel(model);
    else if (auto connecting = std::dynamic_pointer_cast<ConnectingToExternalStorageController>(destination))
        connecting->setModel(model);
}

long BasicWorkflowViewController::numberOfSectionsInTableView(platform::UITableView&) {
    // Without static cells the table still reports one section, whose row count below is 0.
    return staticCells_.empty() ? 1 : static_cast<long>(staticCells_.size());
}

long BasicWorkflowViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    // For two sections of 2 and 1 cells, section 0 gives 2, section 1 gives 1, and section 2 or -1
    // gives 0.
    if (section < 0 || static_cast<std::size_t>(section) >= staticCells_.size()) return 0;
    return static_cast<long>(staticCells_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<platform::UITableViewCell> BasicWorkflowViewController::staticCell(
    const platform::NSIndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.row < 0) return nullptr;
    const auto section = static_cast<std::size_t>(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (section >= staticCells_.size() || row >= staticCells_[section].size()) return nullptr;
    return staticCells_[section][row];
}

std::shared_ptr<platform::UITableViewCell> BasicWorkflowViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    return tableViewCellForRowAtIndexPathAndIdentifier(tableView, indexPath, std::nullopt);
}

std::shared_ptr<platform::UITableViewCell> BasicWorkflowViewController::tableViewCellForRowAtIndexPathAndIdentifier(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath,
    const std::optional<std::string>& identifier) {
    std::shared_ptr<platform::UITableViewCell> cell;
    if (identifier) cell = tableView.dequeueReusableCellWithIdentifier(*identifier);
    // The static cell is tried only without an identifier. A failed dequeue goes straight to a new
    // cell, created with that identifier so that it can be reused later.
    if (!cell && !identifier) cell = staticCell(indexPath);
    if (!cell) cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, identifier);
    // Applied on every request, so reused, static and new cells all end up looking the same.
    cell->setBackgroundColor(WorkflowAppearance::cellBackgroundColor());
    cell->textLabel()->setBackgroundColor(platform::UIColor::clearColor());
    UTIL::translateViewWithTable(cell, std::string(kStringTable));
    return cell;
}

std::shared_ptr<platform::UITableViewCell> BasicWorkflowViewController::makeTextCell(const std::string& text) {
    auto cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, std::nullopt);
    cell->textLabel()->setText(text);
    // Zero means no line limit: long text wraps, and the automatic row height grows with it.
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setFont(WorkflowAppearance::bodyFont());
    return cell;
}

platform::UIInterfaceOrientationMask BasicWorkflowViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskPortrait;
}

}  // namespace kestrin
