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

    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UILabel>& fieldTitle() {
        installSubviews();
        return fieldTitle_;
    }
    // Made on first use (the cell must be owned by a shared pointer).
    const std::shared_ptr<platform::UILabel>& categoryNameLabel() {
        installSubviews();
        return categoryNameLabel_;
    }

    void layoutSubviews() override;

private:
    // Puts the caption and value views into the content view, once.
    void installSubviews();
    bool subviewsInstalled_ = false;
    std::shared_ptr<platform::UILabel> fieldTitle_;
    std::shared_ptr<platform::UILabel> categoryNameLabel_;
};

}  // namespace kestrin
