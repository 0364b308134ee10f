#pragma once

#include <memory>

namespace platform {
class UIAlertController;
class UILabel;
}  // namespace platform

namespace kestrin::MessageLabel {

// The label that shows the alert's message (the label of its view tree whose
// text is the message), or null.
std::shared_ptr<platform::UILabel> messageLabel(platform::UIAlertController& alert);

}  // namespace kestrin::MessageLabel
