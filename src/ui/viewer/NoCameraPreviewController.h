#pragma once

#include <memory>

#include "platform/uikit/UIViewController.h"

namespace platform {
class UILabel;
}

namespace kestrin {

// Shown by the new-item menu instead of the camera on a device without one:
// a message and a Cancel button that pops the screen (or dismisses it when
// it is the first of its stack). Main thread only.
class NoCameraPreviewController : public platform::UIViewController {
public:
    static constexpr const char* kTitle = "No camera";
    static constexpr const char* kMessage = "This device has no camera. Import photos and documents instead.";

    void viewDidLoad() override;
    void cancelButtonPressed();
    const std::shared_ptr<platform::UILabel>& messageLabel() const { return messageLabel_; }

private:
    std::shared_ptr<platform::UILabel> messageLabel_;
};

}  // namespace kestrin
