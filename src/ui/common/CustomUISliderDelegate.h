#pragma once

namespace kestrin {

class CustomUISlider;

// Told when a drag on the slider starts, ends (also when cancelled) and moves the value.
class CustomUISliderDelegate {
public:
    virtual ~CustomUISliderDelegate() = default;
    virtual void CustomUISliderStartMoving(CustomUISlider& slider) = 0;
    virtual void CustomUISliderEndMoving(CustomUISlider& slider) = 0;
    virtual void CustomUISliderMoved(CustomUISlider& slider) = 0;
};

}  // namespace kestrin
