#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UIButton;
class UILabel;
}  // namespace platform

namespace kestrin {

class CategoryTableViewCell;

// Told when a row's detail button is pressed.
class CategoryTableViewCellDelegate {
public:
    virtual ~CategoryTableViewCellDelegate() = default;
    virtual void cellDetailButtonDidSelect(const std::shared_ptr<CategoryTableViewCell>& cell) = 0;
};

// A row of the category list: the category's name, its count with the
// store's icon, and a detail button that shows only while the table edits
// (on a tablet it takes the count's place). Its text turns white while the
// row is selected or highlighted. Made by `make`. Main thread.
class CategoryTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kPhoneIdentifier = "CategoryCelliPhone";
    static constexpr const char* kTabletIdentifier = "CategoryCelliPad";

    static std::shared_ptr<CategoryTableViewCell> make(const std::string& reuseIdentifier, bool tablet);
    // Use make: the parts are added once the cell is owned.
    CategoryTableViewCell(const std::string& reuseIdentifier, bool tablet);

    const std::shared_ptr<platform::UILabel>& cTextLabel() const { return cTextLabel_; }
    const std::shared_ptr<platform::UILabel>& cDetailTextLabel() const { return cDetailTextLabel_; }
    const std::shared_ptr<platform::UIButton>& detailButton() const { return detailButton_; }
    const std::optional<platform::UIColor>& currentColor() const { return currentColor_; }

    // Button alpha 1 or 0; on a tablet the count takes the opposite alpha.
    void showDetailButton(bool show);
    // White when on, black otherwise; applied to the title, the tablet's
    // count and the button's tint when it changes.
    void refreshColorSelected(bool selected);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    // Editing controls shown: the detail button shows; hidden otherwise.
    void setEditing(bool editing, bool animated) override;
    void layoutSubviews() override;

    void detailButtonPressed();
    std::weak_ptr<CategoryTableViewCellDelegate> delegate;

private:
    // The labels and the button (the views need the cell owned by a pointer).
    void build();

    bool tablet_;
    std::shared_ptr<platform::UILabel> cTextLabel_;
    std::shared_ptr<platform::UILabel> cDetailTextLabel_;
    std::shared_ptr<platform::UIButton> detailButton_;
    std::optional<platform::UIColor> currentColor_;
};

}  // namespace kestrin
