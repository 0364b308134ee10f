/*
 * Lays out one table row of two picture slots, marks the selected ones and reports taps. The slot
 * views are built once, by whichever method needs them first, and then refilled: resetLayout
 * empties the row, setItemInSection fills one slot, and selectForItem and deselectAllCell change
 * only the marks. The section and orders stored while filling are what a tap passes to the
 * delegate. Row height and slot frames come from the same static functions, so they agree for a
 * given width.
 */
#include "ui/edit/backgroundCell.h"

#include <algorithm>

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINib.h"
#include "platform/uikit/UIScrollView.h"
#include "store/EncFileManagement.h"
#include "store/ZMFileType.h"
#include "ui/edit/backgroundCellDelegate.h"

namespace kestrin {

namespace {

// If the image is missing, null is returned and the button simply shows no mark.
std::shared_ptr<platform::UIImage> markImage(bool tinted) {
    auto mark = platform::UIImage::imageNamed(backgroundCell::kSelectedMarkImage);
    if (!mark || !tinted) return mark;
    // Drawn as a template, so that the mark takes the tint colour.
    return mark->imageWithRenderingMode(platform::UIImageRenderingMode::AlwaysTemplate);
}

}  // namespace

void backgroundCell::registerNib() {
    platform::UINib::registerNib(kNibName, [](const std::shared_ptr<platform::UIResponder>&) {
        return std::vector<std::shared_ptr<platform::UIView>>{std::make_shared<backgroundCell>()};
    });
}

// The width is ignored: the slot size depends on the document type alone, and a wider row only
// gets wider margins.
platform::CGSize backgroundCell::itemSizeForTotalWidth(double) {
    return EncFileManagement::expectedSizeForDocType(FileTypeThumbnailCardSpringBoard);
}

double backgroundCell::itemWidthForTotalWidth(double totalWidth) { return itemSizeForTotalWidth(totalWidth).width; }

double backgroundCell::marginForTotalWidth(double totalWidth) {
    // Two slots leave three equal gaps: a row 320 wide with slots of 130 gives (320 - 260) / 3 =
    // 20. At a width of 200 the margin is -20 and the slots overlap.
    return (totalWidth - 2 * itemWidthForTotalWidth(totalWidth)) / 3;
}

double backgroundCell::rowHeightForTotalWidth(double totalWidth) {
    // One margin is enough because each slot starts one margin below the top of its row; the next
    // row's top margin makes the gap beneath.
    return itemSizeForTotalWidth(totalWidth).height + marginForTotalWidth(totalWidth);
}

platform::CGRect backgroundCell::slotFrameForTotalWidth(double totalWidth, int column) {
    const auto size = itemSizeForTotalWidth(totalWidth);
    const double margin = marginForTotalWidth(totalWidth);
    // With slots 130 wide and a margin of 20, column 0 starts at 20 and column 1 at 20 + 150 =
    // 170, which ends at 300 and leaves 20 on the right of a 320 row.
    return platform::CGRectMake(margin + column * (size.width + margin), margin, size.width, size.height);
}

backgroundCell::backgroundCell(std::optional<std::string> reuseIdentifier)
    : platform::UITableViewCell(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
}

// Kept out of the constructor because shared_from_this works only once a shared_ptr owns the cell.
// The methods that touch the slots call this first, and later calls return at once.
void backgroundCell::buildSlots() {
    if (built_) return;
    // Set before the work starts: resetLayout at the end calls buildSlots again, which would
    // otherwise recurse without end.
    built_ = true;
    // The cell owns its buttons and the buttons hold the tap closures, so a strong pointer in a
    // closure would keep the cell alive forever.
    std::weak_ptr<backgroundCell> weak = std::static_pointer_cast<backgroundCell>(shared_from_this());
    const double radius = EncFileManagement::expectedCornerRadiusForDocType(FileTypeThumbnailCardSpringBoard);
    auto content = contentView();
    for (int column = 0; column < 2; ++column) {
        auto picture = std::make_shared<platform::UIImageView>();
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        picture->layer()->cornerRadius = radius;
        picture->layer()->masksToBounds = true;
        auto decoration = std::make_shared<platform::UIImageView>();
        decoration->layer()->cornerRadius = radius;
        decoration->layer()->borderWidth = 1;
        decoration->layer()->borderColor = platform::UIColor::lightGrayColor();
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->addTarget(
            weak, column == 0 ? "cell1IsSelected" : "cell2IsSelected",
            [weak, column](platform::UIControl&) {
                if (auto me = weak.lock()) me->slotTapped(column);
            },
            platform::UIControlEventTouchUpInside);
        // Later subviews lie on top, so the button has to come last to receive the touches above
        // picture and decoration.
        content->addSubview(picture);
        content->addSubview(decoration);
        content->addSubview(button);
        placeHolders_[column] = picture;
        decorations_[column] = decoration;
        buttons_[column] = button;
    }
    // Taps on the slot buttons are not held back by the table's scrolling.
    for (const auto& subview : subviews()) {
        if (auto scroll = std::dynamic_pointer_cast<platform::UIScrollView>(subview)) {
            scroll->delaysContentTouches = false;
            break;
        }
    }
    resetLayout();
}

void backgroundCell::resetLayout() {
    buildSlots();
    for (int column = 0; column < 2; ++column) {
        // A hidden button takes no touches, so an empty slot cannot report a tap with order -1.
        buttons_[column]->setHidden(true);
        buttons_[column]->setImage(nullptr, platform::UIControlStateNormal);
        buttons_[column]->setBackgroundImage(nullptr, platform::UIControlStateNormal);
        placeHolders_[column]->setImage(nullptr);
        decorations_[column]->setHidden(true);
    }
    itemOrder1_ = itemOrder2_ = section_ = kNoItem;
}

void backgroundCell::setItemInSection(int64_t section, int64_t order, long column,
                                      const std::shared_ptr<platform::UIImage>& image, bool selected) {
    buildSlots();
    section_ = section;
    // The slot arrays have two elements, so any other column must stop here before it is used as
    // an index.
    if (column != 0 && column != 1) return;
    auto& button = buttons_[column];
    button->setHidden(false);
    decorations_[column]->setHidden(false);
    placeHolders_[column]->setImage(image);
    if (auto parent = button->superview()) parent->bringSubviewToFront(button);
    button->setImage(selected ? markImage(true) : nullptr, platform::UIControlStateNormal);
    (column == 0 ? itemOrder1_ : itemOrder2_) = order;
}

void backgroundCell::selectForItem(bool selected, int64_t order, int64_t section) {
    buildSlots();
    // Empty slots hold kNoItem as their order; without this test a request for -1 would put a mark
    // on them.
    if (section != section_ || order == kNoItem) return;
    for (int column = 0; column < 2; ++column) {
        // Both columns are compared, so two slots showing the same order change together.
        if (orderOfColumn(column) == order)
            buttons_[column]->setImage(selected ? markImage(false) : nullptr, platform::UIControlStateNormal);
    }
}

void backgroundCell::deselectAllCell() {
    buildSlots();
    // Only the marks go; pictures, orders and section stay, so the slots can still be tapped.
    for (auto& button : buttons_) button->setImage(nullptr, platform::UIControlStateNormal);
}

void backgroundCell::cell1IsSelected() { slotTapped(0); }

void backgroundCell::cell2IsSelected() { slotTapped(1); }

void backgroundCell::slotTapped(int column) {
    buildSlots();
    // The mark is set before the delegate is told, so a delegate that changes marks during the
    // call has the last word.
    buttons_[column]->setImage(markImage(true), platform::UIControlStateNormal);
    // The delegate may reload the table: keep the cell alive through the call.
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->backgroundCellSelectedItemInSectionForRowOrder(*this, section_, orderOfColumn(column));
}

void backgroundCell::layoutSubviews() {
    platform::UITableViewCell::layoutSubviews();
    buildSlots();
    const double width = bounds().size.width;
    for (int column = 0; column < 2; ++column) {
        // The slots are built without frames; they get them here, where the row's real width is
        // known, and again on each later layout pass.
        const auto frame = slotFrameForTotalWidth(width, column);
        placeHolders_[column]->setFrame(frame);
        decorations_[column]->setFrame(frame);
        buttons_[column]->setFrame(frame);
    }
}

}  // namespace kestrin
