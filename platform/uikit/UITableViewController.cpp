/*
 * Runs a screen whose view is a table and acts as that table's data source and delegate. loadView
 * creates and wires the table; the other methods reach it through tableView, which yields null
 * when the view is of another kind, so they check before use.
 */
#include "platform/uikit/UITableViewController.h"

#include "platform/uikit/UIRefreshControl.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

std::shared_ptr<UITableView> UITableViewController::tableView() {
    return std::dynamic_pointer_cast<UITableView>(view());
}

void UITableViewController::setTableView(std::shared_ptr<UITableView> tableView) { setView(std::move(tableView)); }

void UITableViewController::loadView() {
    auto table = std::make_shared<UITableView>(UIScreen::mainScreen()->bounds(), style_);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // The table holds its data source and delegate weakly, so the controller can own the table
    // without a reference cycle.
    auto self = shared_from_this();
    table->setDataSource(std::dynamic_pointer_cast<UITableViewDataSource>(self));
    table->setDelegate(std::dynamic_pointer_cast<UITableViewDelegate>(self));
    setView(table);
}

void UITableViewController::viewWillAppear(bool animated) {
    auto table = tableView();
    if (!table) return;
    table->numberOfSections();  // loads the table the first time
    if (clearsSelectionOnViewWillAppear) {
        // The selected paths are returned by value, so deselecting does not change the list being
        // walked.
        for (const auto& ip : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(ip, animated);
    }
}

void UITableViewController::setEditing(bool editing, bool animated) {
    UIViewController::setEditing(editing, animated);
    if (auto table = tableView()) table->setEditing(editing, animated);
}

void UITableViewController::setRefreshControl(std::shared_ptr<UIRefreshControl> control) {
    // The old control is detached first; passing null only removes it.
    if (refreshControl_) refreshControl_->removeFromSuperview();
    refreshControl_ = std::move(control);
    if (refreshControl_) {
        if (auto table = tableView()) table->addSubview(refreshControl_);
    }
}

}  // namespace platform
