#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/uikit/UITableViewController.h"

namespace platform {

class PHAsset;
class PHAssetPickerControllerDelegate;

// The photo-library picker of the simulated device: the library's assets as
// rows to tap, newest last, titled with their file names and dated. In single
// selection a tap finishes with that asset; in multiple selection taps tick
// and untick rows and "Done" finishes with the ticked assets in library
// order. "Cancel" reports a cancel. It never closes itself. Main thread only.
class PHAssetPickerController : public UITableViewController {
public:
    enum class MediaType { Any, Image, Video };

    PHAssetPickerController();

    void setDelegate(const std::weak_ptr<PHAssetPickerControllerDelegate>& d) { delegate_ = d; }
    void setAllowsMultipleSelection(bool allowed) { allowsMultipleSelection_ = allowed; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setMediaType(MediaType type) { mediaType_ = type; }
    MediaType mediaType() const { return mediaType_; }
    void setShowsNumberOfSelectedAssets(bool shows) { showsNumberOfSelectedAssets_ = shows; }
    bool showsNumberOfSelectedAssets() const { return showsNumberOfSelectedAssets_; }
    void setNumberOfColumnsInPortrait(long columns) { columnsInPortrait_ = columns; }
    void setNumberOfColumnsInLandscape(long columns) { columnsInLandscape_ = columns; }
    long numberOfColumnsInPortrait() const { return columnsInPortrait_; }
    long numberOfColumnsInLandscape() const { return columnsInLandscape_; }

    // The assets listed (read when the view loads).
    const std::vector<std::shared_ptr<PHAsset>>& assets() const { return assets_; }
    std::vector<std::shared_ptr<PHAsset>> selectedAssets() const;
    void done();
    void cancel();

    void viewDidLoad() override;
    long tableViewNumberOfRowsInSection(UITableView&, long) override { return static_cast<long>(assets_.size()); }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void updateTitle();

    std::weak_ptr<PHAssetPickerControllerDelegate> delegate_;
    bool allowsMultipleSelection_ = true;
    MediaType mediaType_ = MediaType::Any;
    bool showsNumberOfSelectedAssets_ = false;
    long columnsInPortrait_ = 4;
    long columnsInLandscape_ = 7;
    std::vector<std::shared_ptr<PHAsset>> assets_;
    std::set<std::size_t> selected_;
};

}  // namespace platform
