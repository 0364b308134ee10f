#pragma once

#include "platform/uikit/UIView.h"

namespace kestrin {

// The view behind the card camera's live picture. It keeps the orientation
// the picture is shown in (interface-orientation numbers) and turns it into
// the capture connection's video orientation at each layout. Main thread only.
class VideoPreview : public platform::UIView {
public:
    // The capture video orientation (1 portrait, 2 upside down, 3 landscape
    // right, 4 landscape left) of an interface orientation: 4 gives 3, 3
    // gives 4, 1 gives 1, anything else 2.
    static int videoOrientationForInterfaceOrientation(int orientation);

    int deviceOrientation() const { return deviceOrientation_; }
    void setDeviceOrientation(int orientation) {
        deviceOrientation_ = orientation;
        setNeedsLayout();
    }
    // The orientation the last layout gave the preview's connection; 0 before any layout.
    int videoOrientation() const { return videoOrientation_; }

    void layoutSubviews() override;

private:
    int deviceOrientation_ = 1;
    int videoOrientation_ = 0;
};

}  // namespace kestrin
