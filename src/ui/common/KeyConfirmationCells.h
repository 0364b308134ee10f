#pragma once

#include <memory>

namespace platform {
class UILabel;
class UITableViewCell;
class UITextField;
}  // namespace platform

namespace kestrin {

// The three rows of a screen that asks a key twice: "Key:" with its secure
// field, "Confirm:" with its secure field, and the key's strength. Views
// only: the screen that shows them sets their texts and colours and reacts
// to the fields. Main thread.
class KeyConfirmationCells {
public:
    static constexpr long kRowCount = 3;

    KeyConfirmationCells();
    KeyConfirmationCells(const KeyConfirmationCells&) = delete;
    KeyConfirmationCells& operator=(const KeyConfirmationCells&) = delete;

    // The row's cell (0 key, 1 confirmation, 2 strength), null past them.
    std::shared_ptr<platform::UITableViewCell> cellAtRow(long row) const;
    // Lays the fields and labels out to the width of their cells.
    void layoutToWidth(double width);

    const std::shared_ptr<platform::UITextField> keyTextField;
    const std::shared_ptr<platform::UITextField> confirmKeyTextField;
    const std::shared_ptr<platform::UILabel> keyTitleLabel;
    const std::shared_ptr<platform::UILabel> confirmKeyTitleLabel;
    const std::shared_ptr<platform::UILabel> securityLevelTitle;
    const std::shared_ptr<platform::UILabel> securityLevel;

private:
    std::shared_ptr<platform::UITableViewCell> keyCell_;
    std::shared_ptr<platform::UITableViewCell> confirmCell_;
    std::shared_ptr<platform::UITableViewCell> levelCell_;
};

}  // namespace kestrin
