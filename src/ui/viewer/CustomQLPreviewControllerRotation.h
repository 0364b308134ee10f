#pragma once

#include "platform/uikit/QLPreviewController.h"

namespace kestrin {

// The document preview screen turning with the device to every orientation,
// upside down included (also on a phone).
class CustomQLPreviewControllerRotation : public platform::QLPreviewController {
public:
    bool shouldAutorotate() override { return true; }
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override {
        return platform::UIInterfaceOrientationMaskAll;
    }
};

}  // namespace kestrin
