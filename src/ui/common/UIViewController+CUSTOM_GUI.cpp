/*
 * Passes the controller's view to the view-tree translation in UTIL; a null controller is ignored.
 */
#include "ui/common/UIViewController+CUSTOM_GUI.h"

#include "platform/uikit/UIViewController.h"
#include "ui/common/UIView+UTIL.h"

namespace CUSTOM_GUI {

void translateAllTextInLabelAndButton(const std::shared_ptr<platform::UIViewController>& controller) {
    if (controller) UTIL::translateView(controller->view());
}

}  // namespace CUSTOM_GUI
