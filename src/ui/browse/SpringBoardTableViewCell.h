#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UITableViewCell.h"
#include "ui/browse/SpringBoardCellDelegate.h"
#include "ui/browse/SpringBoardTableViewCellSelectionDelegate.h"

namespace kestrin {

class SpringBoardCell;

// One row of a springboard: its pictures are the `SpringBoardCell` subviews
// of the content view, the picture of index i tagged i + 1. A tapped picture
// tells the selection delegate its index within the row. Main thread.
class SpringBoardTableViewCell : public platform::UITableViewCell, public SpringBoardCellDelegate {
public:
    using platform::UITableViewCell::UITableViewCell;

    // A row of `count` square pictures side by side over `width` points,
    // tagged 1 to `count`, already awoken (the prototype a springboard
    // registers for its rows).
    static std::shared_ptr<SpringBoardTableViewCell> prototype(const std::string& reuseIdentifier, long count,
                                                               double width);

    // No row selection look; every picture reports to this row.
    void awakeFromNib() override;

    uint64_t rowNumber = 0;
    // Held weakly.
    std::shared_ptr<SpringBoardTableViewCellSelectionDelegate> selectionDelegate() const {
        return selectionDelegate_.lock();
    }
    void setSelectionDelegate(const std::shared_ptr<SpringBoardTableViewCellSelectionDelegate>& delegate) {
        selectionDelegate_ = delegate;
    }

    // The picture of that index within the row, or null.
    std::shared_ptr<SpringBoardCell> cellForIndex(long index);
    void setSelectionStyleAtIndex(int style, long index);
    void clearSelection();

    void SpringBoardCellWasSelected(SpringBoardCell& cell) override;

private:
    std::weak_ptr<SpringBoardTableViewCellSelectionDelegate> selectionDelegate_;
};

}  // namespace kestrin
