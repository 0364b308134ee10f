#pragma once

#include "platform/uikit/UIButton.h"

namespace kestrin {

// A button that also hands every touch that begins, moves or ends to its next
// responder, so that the view under it still sees the touch.
class customButton : public platform::UIButton {
public:
    using platform::UIButton::UIButton;

    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
};

}  // namespace kestrin
