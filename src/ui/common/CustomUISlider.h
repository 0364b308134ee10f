#pragma once

#include <memory>

#include "platform/uikit/UISlider.h"
#include "ui/common/CustomUISliderDelegate.h"

namespace kestrin {

// A slider that reports the start of a drag (before the slider tracks it),
// every value change, and the end of the drag (before the slider's own end,
// also when the touch is cancelled): one start and one end per drag. It
// listens to its own value changes once awoken from its layout (awakeFromNib,
// which code that makes one calls too). Main thread.
class CustomUISlider : public platform::UISlider {
public:
    using platform::UISlider::UISlider;

    // Registers the slider for its own value changes (the layout's awakening).
    void awakeFromNib() override;
    // Held weakly.
    void setDelegate(const std::shared_ptr<CustomUISliderDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<CustomUISliderDelegate> delegate() const { return delegate_.lock(); }

    void valueChanged();
    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;

private:
    std::weak_ptr<CustomUISliderDelegate> delegate_;
    bool registered_ = false;
};

}  // namespace kestrin
