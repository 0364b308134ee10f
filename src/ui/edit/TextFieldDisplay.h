#pragma once

#include <memory>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"

namespace kestrin {

class ITEM_FIELD;

// One field definition in the template structure editor: its name, its type
// and its order number. Main thread only.
class TextFieldDisplay : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "TextFieldDisplay";
    static constexpr double kHeight = 50;

    static std::shared_ptr<TextFieldDisplay> create();
    TextFieldDisplay();

    const std::shared_ptr<platform::UILabel>& label() const { return label_; }
    const std::shared_ptr<platform::UILabel>& content() const { return content_; }
    const std::shared_ptr<platform::UILabel>& order() const { return order_; }
    const std::shared_ptr<platform::UITextField>& textField() const { return textField_; }
    // The field shown; the labels are filled from it.
    const std::shared_ptr<ITEM_FIELD>& field() const { return field_; }
    void setField(std::shared_ptr<ITEM_FIELD> field);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::UILabel> label_;
    std::shared_ptr<platform::UILabel> content_;
    std::shared_ptr<platform::UILabel> order_;
    std::shared_ptr<platform::UITextField> textField_;
    std::shared_ptr<ITEM_FIELD> field_;
};

}  // namespace kestrin
