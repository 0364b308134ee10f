#pragma once

#include "platform/uikit/UIImageView.h"

namespace kestrin {

// An image view with rounded corners (its layer's corner radius; the picture is clipped to it).
class RoundedCornersImageView : public platform::UIImageView {
public:
    using platform::UIImageView::UIImageView;

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

private:
    double cornerRadius_ = 0;
};

}  // namespace kestrin
