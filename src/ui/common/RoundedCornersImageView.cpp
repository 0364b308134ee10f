#include "ui/common/RoundedCornersImageView.h"

#include "platform/uikit/CALayer.h"

namespace kestrin {

void RoundedCornersImageView::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    layer()->cornerRadius = radius;
    // Corners show only when the picture is clipped to them.
    setClipsToBounds(radius > 0);
}

}  // namespace kestrin
