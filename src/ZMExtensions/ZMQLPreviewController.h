#pragma once

#include "platform/uikit/QLPreviewController.h"

namespace zm {

// The document preview screen with a white backdrop: when its view loads, a
// plain white view the size of the view at that moment goes below everything
// else, so the area around a previewed document is white. The backdrop keeps
// that first size (a later rotation does not resize it).
class ZMQLPreviewController : public platform::QLPreviewController {
public:
    void viewDidLoad() override;
};

}  // namespace zm
