#pragma once

#include <memory>

namespace platform {
class UILabel;
class UIVisualEffect;
}  // namespace platform

// Labels that show through a blur effect. Main thread only.
namespace appearance {

// The tag of the effect view a label carries.
inline constexpr long kVibrancyEffectViewTag = 13244124;

// A new white label with the label's bounds, text, font, alignment and
// background colour, resizing with its parent.
std::shared_ptr<platform::UILabel> fakeUILabel(const std::shared_ptr<platform::UILabel>& label);
// Removes an earlier effect view and turns the text white; with `on`, the
// label's own text becomes clear and an effect view of the effect, tagged,
// filling the label and holding a fakeUILabel, is laid over it.
void setVibrancyOn(const std::shared_ptr<platform::UILabel>& label, bool on,
                   const std::shared_ptr<platform::UIVisualEffect>& effect);
// setVibrancyOn with the app's dark blur effect.
void setVibrancyOn(const std::shared_ptr<platform::UILabel>& label, bool on);

}  // namespace appearance
