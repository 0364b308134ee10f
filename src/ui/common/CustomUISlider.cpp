/*
 * Reports the slider's touches and value changes to a weakly held delegate. The touch methods tell
 * the delegate first and then let the base class act, which happens even when the delegate is
 * gone.
 */
#include "ui/common/CustomUISlider.h"

namespace kestrin {

void CustomUISlider::awakeFromNib() {
    platform::UISlider::awakeFromNib();
    // A second awakening would otherwise add another handler and report each move twice.
    if (registered_) return;
    registered_ = true;
    // The slider keeps this handler, so a strong pointer in it would form a cycle and the slider
    // would never be freed.
    std::weak_ptr<CustomUISlider> weak = sharedAs<CustomUISlider>();
    addTarget(
        weak, "valueChanged",
        [weak](platform::UIControl&) {
            if (auto self = weak.lock()) self->valueChanged();
        },
        platform::UIControlEventValueChanged);
}

void CustomUISlider::valueChanged() {
    if (auto delegate = delegate_.lock()) delegate->CustomUISliderMoved(*this);
}

void CustomUISlider::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (auto delegate = delegate_.lock()) delegate->CustomUISliderStartMoving(*this);
    platform::UISlider::touchesBegan(touches, event);
}

void CustomUISlider::touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (auto delegate = delegate_.lock()) delegate->CustomUISliderEndMoving(*this);
    platform::UISlider::touchesEnded(touches, event);
}

void CustomUISlider::touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (auto delegate = delegate_.lock()) delegate->CustomUISliderEndMoving(*this);
    platform::UISlider::touchesCancelled(touches, event);
}

}  // namespace kestrin
