/*
 * On a tablet, sets the trailing constraint of the container view once the view has loaded; on
 * other devices, or without such a constraint, the layout stays as it was.
 */
#include "shell/MasterViewContainer.h"

#include "common/SystemVersionManager.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIView.h"
#include "ui/common/UIView+Constraints.h"

namespace kestrin {

void MasterViewContainer::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    if (!SystemVersionManager::isIpad()) return;
    if (auto trailing = Constraints::getTrailingConstraint(containerView())) trailing->setConstant(kTabletTrailingMargin);
}

}  // namespace kestrin
