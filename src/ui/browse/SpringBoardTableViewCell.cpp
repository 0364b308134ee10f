/*
 * Builds a row of pictures and carries a tap from a picture to the row's own delegate. Tags tie
 * the two ends together: prototype gives picture i the tag i + 1, cellForIndex finds a picture by
 * that tag, and the tap handler turns the tag back into an index. Pictures are found by walking
 * the content view, so no separate list has to be kept in step.
 */
#include "ui/browse/SpringBoardTableViewCell.h"

#include "ui/browse/SpringBoardCell.h"

namespace kestrin {

std::shared_ptr<SpringBoardTableViewCell> SpringBoardTableViewCell::prototype(const std::string& reuseIdentifier,
                                                                              long count, double width) {
    auto row = std::make_shared<SpringBoardTableViewCell>(platform::UITableViewCellStyle::Default, reuseIdentifier);
    // With a width of 320 and 4 pictures, side is 80: picture 1 starts at x = 84 and is 72 wide,
    // leaving 8 points between neighbours. A count of 0 gives a row without pictures, as high as
    // it is wide.
    const double side = count > 0 ? width / double(count) : width;
    row->setFrame({{0, 0}, {width, side}});
    auto content = row->contentView();
    content->setFrame(row->bounds());
    for (long i = 0; i < count; ++i) {
        auto picture = std::make_shared<SpringBoardCell>(platform::CGRect{{side * double(i) + 4, 4}, {side - 8, side - 8}});
        picture->setTag(i + 1);
        picture->setUserInteractionEnabled(true);
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        content->addSubview(picture);
    }
    // Must follow the loop, since it sets the delegate on the pictures it finds.
    row->awakeFromNib();
    return row;
}

void SpringBoardTableViewCell::awakeFromNib() {
    platform::UITableViewCell::awakeFromNib();
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    auto self = sharedAs<SpringBoardTableViewCell>();
    for (const auto& view : contentView()->subviews()) {
        if (auto picture = std::dynamic_pointer_cast<SpringBoardCell>(view)) picture->setDelegate(self);
    }
}

std::shared_ptr<SpringBoardCell> SpringBoardTableViewCell::cellForIndex(long index) {
    // Index -1 would otherwise look for tag 0, the default tag of a UIKit view.
    if (index < 0) return nullptr;
    for (const auto& view : contentView()->subviews()) {
        auto picture = std::dynamic_pointer_cast<SpringBoardCell>(view);
        if (picture && picture->tag() == index + 1) return picture;
    }
    return nullptr;
}

void SpringBoardTableViewCell::setSelectionStyleAtIndex(int style, long index) {
    if (auto picture = cellForIndex(index)) picture->activateSelectionWithStyle(style);
}

void SpringBoardTableViewCell::clearSelection() {
    for (const auto& view : contentView()->subviews()) {
        if (auto picture = std::dynamic_pointer_cast<SpringBoardCell>(view)) picture->clearSelection();
    }
}

void SpringBoardTableViewCell::SpringBoardCellWasSelected(SpringBoardCell& cell) {
    if (auto delegate = selectionDelegate_.lock()) delegate->SpringBoardTableViewCellSelectedCellAtIndex(*this, cell.tag() - 1);
}

}  // namespace kestrin
