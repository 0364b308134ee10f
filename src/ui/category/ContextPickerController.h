#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace kestrin {

class ContextObject;
class ContextPickerControllerDelegate;

// "Synchronization": the stores a category can live in (the user's stores
// linked to a remote side, and the main local store), one row each, the
// shown store ticked (the local store when the shown one is not remote). A
// tap reports the store; the delegate closes the list. Main thread only.
class ContextPickerController : public platform::UITableViewController {
public:
    static constexpr const char* kCellIdentifier = "cell";

    ContextPickerController() : platform::UITableViewController(platform::UITableViewStyle::Grouped) {}

    void setDelegate(const std::shared_ptr<ContextPickerControllerDelegate>& d) { delegate_ = d; }
    void setCurrentContext(std::shared_ptr<ContextObject> context) { currentContext_ = std::move(context); }
    const std::shared_ptr<ContextObject>& currentContext() const { return currentContext_; }
    const std::vector<std::shared_ptr<ContextObject>>& contentData() const { return contentData_; }
    // Whether the row of that store carries the checkmark.
    bool isStoreTicked(const ContextObject& store) const;

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;

private:
    std::weak_ptr<ContextPickerControllerDelegate> delegate_;
    std::shared_ptr<ContextObject> currentContext_;
    std::vector<std::shared_ptr<ContextObject>> contentData_;
};

}  // namespace kestrin
