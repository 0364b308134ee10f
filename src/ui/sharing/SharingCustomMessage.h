#pragma once

#include <memory>

#include "platform/uikit/UITableViewCell.h"

namespace platform {
class UITextView;
}  // namespace platform

namespace kestrin {

// The message row of the sending form: a text view filling the row.
class SharingCustomMessage : public platform::UITableViewCell {
public:
    static constexpr double kHeight = 120;

    SharingCustomMessage();
    // A new row with its text view.
    static std::shared_ptr<SharingCustomMessage> loadFromNib();

    std::shared_ptr<platform::UITextView> message;

private:
    void build();
};

}  // namespace kestrin
