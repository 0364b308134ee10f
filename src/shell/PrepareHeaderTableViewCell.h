#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UILabel;
}

namespace kestrin {

// The header cell of the passcode-type list: one label asking the user to
// pick a type. Main thread.
class PrepareHeaderTableViewCell : public platform::UITableViewCell {
public:
    explicit PrepareHeaderTableViewCell(std::optional<std::string> reuseIdentifier);

    std::shared_ptr<platform::UILabel> selectLabel() const { return selectLabel_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::UILabel> selectLabel_;
};

}  // namespace kestrin
