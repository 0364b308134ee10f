/*
 * Maps the interface orientation to a video orientation during layout, so a newly set orientation
 * reaches videoOrientation() after the next layout pass.
 */
#include "ui/viewer/VideoPreview.h"

namespace kestrin {

int VideoPreview::videoOrientationForInterfaceOrientation(int orientation) {
    switch (orientation) {
        case 4: return 3;
        case 3: return 4;
        case 1: return 1;
        default: return 2;
    }
}

void VideoPreview::layoutSubviews() {
    platform::UIView::layoutSubviews();
    videoOrientation_ = videoOrientationForInterfaceOrientation(deviceOrientation_);
}

}  // namespace kestrin
