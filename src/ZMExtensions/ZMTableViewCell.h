#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZMExtensions/ZMCellOutlets.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UISegmentedControl;
}

namespace zm {

class ZMRowObject;

// The selector name under which the cell registers its segment action.
inline constexpr const char* kTabIndexChangedSelector = "tabIndexChanged:";

// The table cell of the declarative list model: it fills its outlets from a
// row. Outlets are set by whoever builds the cell (a nib factory); missing
// ones are skipped. Values a row lacks (progress, accessory, segments) leave
// what the cell showed before, so a reused cell keeps them. Main thread only.
class ZMTableViewCell : public platform::UITableViewCell, public ZMCellOutlets {
public:
    explicit ZMTableViewCell(platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default,
                             std::optional<std::string> reuseIdentifier = std::nullopt);

    // After the outlets are connected: makes the adjustable cell manager, with
    // this cell as its delegate. Cells made in code have none.
    void awakeFromNib() override;
    // Fills the cell from the row: texts and image (absent values clear them),
    // selection style (default with a selection block or a disclosure
    // indicator, else none), and, only where the row has them, progress,
    // accessory and segments. Reads the row only; keeps no reference to it.
    virtual void setup(const std::shared_ptr<ZMRowObject>& row,
                       const std::shared_ptr<platform::UIViewController>& controller);
    // The segmented control's action: calls the segment block with the selected index.
    virtual void tabIndexChanged(platform::UISegmentedControl& sender);
    // Whether the cell must be set up for this row: false when the last row it
    // accepted has the same identity (that row is kept), else true and the row
    // is remembered.
    virtual bool needRefresh(const std::shared_ptr<ZMRowObject>& row);

    std::shared_ptr<platform::UISegmentedControl> zmSegmentedControl() const { return segmentedControl_; }
    void setZmSegmentedControl(std::shared_ptr<platform::UISegmentedControl> control) {
        segmentedControl_ = std::move(control);
    }
    const std::function<void(long)>& segmentedChangedBlock() const { return segmentedChangedBlock_; }
    void setSegmentedChangedBlock(std::function<void(long)> block) { segmentedChangedBlock_ = std::move(block); }
    // The row last accepted by needRefresh.
    std::shared_ptr<ZMRowObject> currentAssociatedRow() const { return currentRow_; }

private:
    void setupSegments(const ZMRowObject& row);

    std::shared_ptr<platform::UISegmentedControl> segmentedControl_;
    std::function<void(long)> segmentedChangedBlock_;
    std::shared_ptr<ZMRowObject> currentRow_;
};

}  // namespace zm
