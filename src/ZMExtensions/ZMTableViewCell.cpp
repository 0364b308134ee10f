/*
 * Shows a row in a table cell and reports segment changes back to that row's block. needRefresh
 * and setup are separate steps: the first compares and remembers the row's identity, the second
 * fills the cell without touching that memory. Setting up segments stores the row's block, which
 * tabIndexChanged later calls when the user picks a segment.
 */
#include "ZMExtensions/ZMTableViewCell.h"

#include "ZMExtensions/ZMRowObject.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/uikit/UISegmentedControl.h"

namespace zm {

using platform::UITableViewCellAccessoryType;
using platform::UITableViewCellSelectionStyle;

ZMTableViewCell::ZMTableViewCell(platform::UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {}

void ZMTableViewCell::awakeFromNib() {
    platform::assertMainQueue();
    UITableViewCell::awakeFromNib();
    // The cell must already be owned by a shared pointer here; inside the constructor
    // weak_from_this would still be empty.
    makeAdjustableCellManager(std::static_pointer_cast<ZMTableViewCell>(weak_from_this().lock()));
}

void ZMTableViewCell::setup(const std::shared_ptr<ZMRowObject>& row,
                            const std::shared_ptr<platform::UIViewController>& controller) {
    platform::assertMainQueue();
    // Done before the null check, so a call without a row still changes the parent controller.
    setParentController(controller);
    if (!row) return;
    fillOutlets(*row);

    const bool selectable = static_cast<bool>(row->selectionBlock) ||
                            row->cellDisclosureIndicator == UITableViewCellAccessoryType::DisclosureIndicator;
    setSelectionStyle(selectable ? UITableViewCellSelectionStyle::Default : UITableViewCellSelectionStyle::None);

    if (row->cellDisclosureIndicator) setAccessoryType(*row->cellDisclosureIndicator);
    setupSegments(*row);
}

void ZMTableViewCell::setupSegments(const ZMRowObject& row) {
    // Control, titles and index are all needed; if one is missing, the earlier segments and the
    // earlier block stay in place.
    if (!segmentedControl_ || !row.multipleTitle || !row.currentIndex) return;
    auto& control = *segmentedControl_;
    control.setTintColor(platform::UIColor::colorWithRed(0, 69.0 / 255, 111.0 / 255, 1));
    control.removeAllSegments();
    for (const auto& title : *row.multipleTitle) {
        // Inserting at the current count appends, which keeps the titles in order.
        control.insertSegmentWithTitle(title, control.numberOfSegments(), false);
        control.setSelectedSegmentIndex(static_cast<long>(*row.currentIndex));
    }
    // Removed, then added: registered exactly once however often the cell is set up.
    const std::weak_ptr<void> self = weak_from_this();
    control.removeTarget(self, kTabIndexChangedSelector, platform::UIControlEventValueChanged);
    // The action runs only while the cell (its target) lives, so `this` is valid in it.
    control.addTarget(
        self, kTabIndexChangedSelector,
        [this](platform::UIControl& sender) { tabIndexChanged(static_cast<platform::UISegmentedControl&>(sender)); },
        platform::UIControlEventValueChanged);
    // Replaces the previous row's block even when the new one is empty, so a reused cell does not
    // report to the old row.
    segmentedChangedBlock_ = row.segmentedChangedBlock;
}

void ZMTableViewCell::tabIndexChanged(platform::UISegmentedControl& sender) {
    platform::assertMainQueue();
    if (segmentedChangedBlock_) segmentedChangedBlock_(sender.selectedSegmentIndex());
}

bool ZMTableViewCell::needRefresh(const std::shared_ptr<ZMRowObject>& row) {
    platform::assertMainQueue();
    if (!row) return false;
    // Identities are compared, not contents: a row whose fields changed since it was accepted
    // still answers false.
    if (currentRow_ && currentRow_->rowId == row->rowId) return false;
    // Remembered before any setup happens, so a caller that gets true should call setup; asking
    // again with the same row gives false.
    currentRow_ = row;
    return true;
}

}  // namespace zm
