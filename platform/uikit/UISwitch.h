#pragma once

#include <optional>

#include "platform/uikit/UIControl.h"

namespace platform {

// An on/off switch; a tap flips it and sends ValueChanged.
class UISwitch : public UIControl {
public:
    UISwitch();
    explicit UISwitch(const CGRect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    void setOn(bool on, bool) { on_ = on; }
    std::optional<UIColor> onTintColor;
    std::optional<UIColor> thumbTintColor;

    CGSize intrinsicContentSize() const override { return {51, 31}; }

protected:
    void didTapInside(CGPoint point) override;

private:
    bool on_ = false;
};

}  // namespace platform
