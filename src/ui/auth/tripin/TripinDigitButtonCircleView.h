#pragma once

#include "platform/uikit/UIButton.h"

namespace kestrin {

// A round choice button of the TriPin set-up overlay: clear, darkened (black
// at alpha 0.3) while touched; corner radius half its width. Main thread.
class TripinDigitButtonCircleView : public platform::UIButton {
public:
    explicit TripinDigitButtonCircleView(const platform::CGRect& frame);

    void awakeFromNib() override;
    void setCornerRadius(double radius);
    void setHighlighted(bool highlighted) override;
};

}  // namespace kestrin
