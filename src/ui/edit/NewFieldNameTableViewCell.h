#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UITextField;
}

namespace kestrin {

// The name row of the new-field screen: one text field across the row.
class NewFieldNameTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "NewFieldNameCell";

    explicit NewFieldNameTableViewCell(platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default,
                                       std::optional<std::string> reuseIdentifier = std::nullopt);

    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UITextField>& textField();
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::UITextField> textField_;
};

}  // namespace kestrin
