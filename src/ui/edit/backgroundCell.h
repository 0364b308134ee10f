#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UIButton;
class UIImage;
class UIImageView;
}  // namespace platform

namespace kestrin {

class backgroundCellDelegate;

// One row of the background chooser: two slots side by side, each a card
// picture (aspect fit, rounded like a standard card), a button over it that
// carries the selection mark, and a decoration shown while the slot holds a
// background. Made from the nib "backgroundCell" (reuse identifier
// "customCell"). Main thread only.
class backgroundCell : public platform::UITableViewCell {
public:
    static constexpr const char* kNibName = "backgroundCell";
    static constexpr const char* kReuseIdentifier = "customCell";
    static constexpr const char* kSelectedMarkImage = "SpringBoardSelectedItem";
    static constexpr int64_t kNoItem = -1;

    // Registers the nib "backgroundCell" (one top-level view: a new cell).
    static void registerNib();

    // The slot size: the item thumbnail size of this device class.
    static platform::CGSize itemSizeForTotalWidth(double totalWidth);
    static double itemWidthForTotalWidth(double totalWidth);
    // The space left and right of and between the two slots (may be negative
    // for a width narrower than two slots).
    static double marginForTotalWidth(double totalWidth);
    // Slot height plus one margin.
    static double rowHeightForTotalWidth(double totalWidth);
    // The picture frame of slot 0 or 1 in a row of that width.
    static platform::CGRect slotFrameForTotalWidth(double totalWidth, int column);

    explicit backgroundCell(std::optional<std::string> reuseIdentifier = std::string(kReuseIdentifier));

    // Empties both slots: buttons hidden without image, pictures cleared,
    // decorations hidden, orders and section -1.
    void resetLayout();
    // Shows `image` in slot `column` (0 or 1) for background `order` of
    // `section`, marked when `selected`; another column changes only the section.
    void setItemInSection(int64_t section, int64_t order, long column, const std::shared_ptr<platform::UIImage>& image,
                          bool selected);
    // Sets or clears the untinted mark of the slot showing `order` when the
    // cell shows `section`; otherwise nothing.
    void selectForItem(bool selected, int64_t order, int64_t section);
    // Clears both marks.
    void deselectAllCell();
    // The slot buttons' actions: mark the slot and tell the delegate.
    void cell1IsSelected();
    void cell2IsSelected();

    int64_t section() const { return section_; }
    int64_t itemOrder1() const { return itemOrder1_; }
    int64_t itemOrder2() const { return itemOrder2_; }
    // Held weakly: the chooser outlives its rows only while it shows them.
    void setDelegate(const std::weak_ptr<backgroundCellDelegate>& delegate) { delegate_ = delegate; }

    const std::shared_ptr<platform::UIImageView>& cellPlaceHolder1() const { return placeHolders_[0]; }
    const std::shared_ptr<platform::UIImageView>& cellPlaceHolder2() const { return placeHolders_[1]; }
    const std::shared_ptr<platform::UIButton>& cellButton1() const { return buttons_[0]; }
    const std::shared_ptr<platform::UIButton>& cellButton2() const { return buttons_[1]; }
    const std::shared_ptr<platform::UIImageView>& cellAddLayout1() const { return decorations_[0]; }
    const std::shared_ptr<platform::UIImageView>& cellAddLayout2() const { return decorations_[1]; }

    void layoutSubviews() override;

private:
    void buildSlots();
    void slotTapped(int column);
    int64_t orderOfColumn(int column) const { return column == 0 ? itemOrder1_ : itemOrder2_; }

    std::shared_ptr<platform::UIImageView> placeHolders_[2];
    std::shared_ptr<platform::UIButton> buttons_[2];
    std::shared_ptr<platform::UIImageView> decorations_[2];
    int64_t section_ = kNoItem;
    int64_t itemOrder1_ = kNoItem;
    int64_t itemOrder2_ = kNoItem;
    std::weak_ptr<backgroundCellDelegate> delegate_;
    bool built_ = false;
};

}  // namespace kestrin
