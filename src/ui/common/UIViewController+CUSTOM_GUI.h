#pragma once

#include <memory>

namespace platform {
class UIViewController;
}

namespace CUSTOM_GUI {

// Localises every text of the controller's view (see UTIL::translateView).
void translateAllTextInLabelAndButton(const std::shared_ptr<platform::UIViewController>& controller);

}  // namespace CUSTOM_GUI
