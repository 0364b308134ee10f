/*
 * Swaps a button's normal background picture for a stretchable version of itself, and does nothing
 * when the button is null.
 */
#include "ui/common/UIButton+CUSTOM_GUI.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"

namespace CUSTOM_GUI {

void makeStrechable(const std::shared_ptr<platform::UIButton>& button) {
    if (!button) return;
    if (auto image = button->backgroundImageForState(platform::UIControlStateNormal))
        button->setBackgroundImage(image->stretchableImageWithLeftCapWidth(65, 22), platform::UIControlStateNormal);
}

}  // namespace CUSTOM_GUI
