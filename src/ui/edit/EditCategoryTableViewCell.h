#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UILabel;
}

namespace kestrin {

// The item editor's category row: a caption and the name of the category
// that will receive the new item. Main thread only.
class EditCategoryTableViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "categoryCell";

    explicit EditCategoryTableViewCell(
        platform::UITableViewCellStyle style = platform::UITableViewCellStyle::Default,
        std::optional<std::string> reuseIdentifier = std::nullopt);

    const std::shared_ptr<platform::UILabel>& fieldTitle() const { return fieldTitle_; }
    const std::shared_ptr<platform::UILabel>& categoryNameLabel() const { return categoryNameLabel_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::UILabel> fieldTitle_;
    std::shared_ptr<platform::UILabel> categoryNameLabel_;
};

}  // namespace kestrin
