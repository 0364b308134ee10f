/*
 * Lists stores in a table and reports the tapped one to a delegate held weakly. The rows come from
 * one list read when the view loads, and row numbers index straight into it. The tick follows the
 * context set beforehand, not the tap.
 */
#include "ui/category/ContextPickerController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "ui/category/ContextPickerControllerDelegate.h"

namespace kestrin {

void ContextPickerController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    tableView()->registerClass<platform::UITableViewCell>(kCellIdentifier);
    // Read once, so a store added later does not appear while this screen stays loaded.
    contentData_ = ContextManagement::sharedInstance()->userAvailableOnSynchFileContext();
    setTitle(platform::NSLocalizedString("Synchronization"));
}

// Compares names, not objects. With a remote store "Work" shown, the row named "Work" is ticked;
// with no current context, or one that is not remote, the default store's row is.
bool ContextPickerController::isStoreTicked(const ContextObject& store) const {
    if (currentContext_ && currentContext_->isConnectedToRemoteServer()) return store.name() == currentContext_->name();
    return store.name() == ContextManagement::kDefaultContextName;
}

long ContextPickerController::tableViewNumberOfRowsInSection(platform::UITableView&, long) {
    return static_cast<long>(contentData_.size());
}

std::shared_ptr<platform::UITableViewCell> ContextPickerController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    // A row outside the list gets a blank cell instead of an index past the end.
    if (path.row < 0 || path.row >= static_cast<long>(contentData_.size())) return cell;
    const auto& store = contentData_[static_cast<size_t>(path.row)];
    cell->textLabel()->setText(store->displayName());
    cell->textLabel()->setFont(customBody());
    cell->setAccessoryType(isStoreTicked(*store) ? platform::UITableViewCellAccessoryType::Checkmark
                                                 : platform::UITableViewCellAccessoryType::None);
    return cell;
}

void ContextPickerController::tableViewDidSelectRowAtIndexPath(platform::UITableView&,
                                                               const platform::NSIndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<long>(contentData_.size())) return;
    // Copies the shared pointer, so the store outlives the call even if the delegate drops this
    // picker.
    const auto store = contentData_[static_cast<size_t>(path.row)];
    if (auto d = delegate_.lock()) d->ContextPickerControllerDidSelectContext(*this, store);
}

}  // namespace kestrin
