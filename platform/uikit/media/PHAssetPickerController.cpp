/*
 * Lists the media library's assets in a table and reports which ones the user picked. viewDidLoad
 * fetches and filters the assets, and selected_ then holds indices into that list, which drive the
 * checkmarks, the title and the result. With single selection a tap finishes at once; with
 * multiple selection taps toggle rows until Done is pressed. The delegate is held weakly and
 * receives either the picked assets or a cancel.
 */
#include "platform/uikit/media/PHAssetPickerController.h"

#include "platform/foundation/NSDateFormatter.h"
#include "platform/media/PHAsset.h"
#include "platform/uikit/media/PHAssetPickerControllerDelegate.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {

namespace {
constexpr const char* kCellIdentifier = "asset";
}  // namespace

PHAssetPickerController::PHAssetPickerController() : UITableViewController(UITableViewStyle::Plain) {}

// The media type and the multiple selection flag are read here, so changing them once the view has
// loaded affects neither the list nor the Done button.
void PHAssetPickerController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    assets_.clear();
    for (auto& asset : PHAsset::fetchAssets()) {
        const bool wanted = mediaType_ == MediaType::Any ||
                            (mediaType_ == MediaType::Image && asset->mediaType() == PHAssetMediaType::Image) ||
                            (mediaType_ == MediaType::Video && asset->mediaType() == PHAssetMediaType::Video);
        if (wanted) assets_.push_back(asset);
    }
    // Both bar buttons capture the controller weakly, since it owns them through its navigation
    // item and a strong capture could keep it alive.
    std::weak_ptr<PHAssetPickerController> weak = sharedAs<PHAssetPickerController>();
    auto cancelItem = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Cancel);
    cancelItem->setTargetAction(weak, "cancel", [weak](UIBarButtonItem&) {
        if (auto me = weak.lock()) me->cancel();
    });
    navigationItem()->setLeftBarButtonItem(cancelItem);
    if (allowsMultipleSelection_) {
        auto doneItem = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Done);
        doneItem->setTargetAction(weak, "done", [weak](UIBarButtonItem&) {
            if (auto me = weak.lock()) me->done();
        });
        navigationItem()->setRightBarButtonItem(doneItem);
    }
    updateTitle();
}

void PHAssetPickerController::updateTitle() {
    // Without a selection the title falls back to "Photos" even when counting is on.
    if (showsNumberOfSelectedAssets_ && !selected_.empty())
        setTitle(std::to_string(selected_.size()) + (selected_.size() == 1 ? " Photo Selected" : " Photos Selected"));
    else
        setTitle(std::string("Photos"));
}

std::shared_ptr<UITableViewCell> PHAssetPickerController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                         const NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Subtitle, kCellIdentifier);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= assets_.size()) return cell;
    const auto& asset = assets_[static_cast<std::size_t>(path.row)];
    cell->textLabel()->setText(asset->file().filename().string());
    NSDateFormatter formatter;
    formatter.setDateStyle(NSDateFormatter::Style::Medium);
    formatter.setTimeStyle(NSDateFormatter::Style::Short);
    cell->detailTextLabel()->setText(formatter.stringFromDate(asset->creationDate()));
    // Set in both cases, because a recycled cell may still carry the checkmark of the row it
    // showed before.
    cell->setAccessoryType(selected_.count(static_cast<std::size_t>(path.row)) ? UITableViewCellAccessoryType::Checkmark
                                                                              : UITableViewCellAccessoryType::None);
    return cell;
}

void PHAssetPickerController::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= assets_.size()) return;
    const auto index = static_cast<std::size_t>(path.row);
    // The index replaces any earlier selection, so done reports exactly this one asset.
    if (!allowsMultipleSelection_) {
        selected_ = {index};
        done();
        return;
    }
    // erase returns 0 when the index was not selected, and only then is it inserted: a first tap
    // on row 3 selects it, a second one clears it.
    if (!selected_.erase(index)) selected_.insert(index);
    updateTitle();
    // The checkmarks are set only while cells are built, so the table has to ask for them again.
    tableView.reloadData();
}

std::vector<std::shared_ptr<PHAsset>> PHAssetPickerController::selectedAssets() const {
    std::vector<std::shared_ptr<PHAsset>> picked;
    // The indices are not checked here. They stay valid because a tap is checked against assets_
    // before its index is stored.
    for (auto index : selected_) picked.push_back(assets_[index]);
    return picked;
}

// Pressing Done with nothing selected reports an empty list, not a cancel.
void PHAssetPickerController::done() {
    if (auto delegate = delegate_.lock()) delegate->assetPickerControllerDidFinishPickingAssets(*this, selectedAssets());
}

void PHAssetPickerController::cancel() {
    if (auto delegate = delegate_.lock()) delegate->assetPickerControllerDidCancel(*this);
}

}  // namespace platform
