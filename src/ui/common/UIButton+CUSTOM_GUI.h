#pragma once

#include <memory>

namespace platform {
class UIButton;
}

namespace CUSTOM_GUI {

// The button's normal background picture becomes stretchable with a left
// cap of 65 and a top cap of 22 points; nothing without a picture.
void makeStrechable(const std::shared_ptr<platform::UIButton>& button);

}  // namespace CUSTOM_GUI
