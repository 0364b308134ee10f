#include "shell/ClearColorSplitViewController.h"

#include "common/SystemVersionManager.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

void ClearColorSplitViewController::viewDidLoad() {
    platform::UISplitViewController::viewDidLoad();
    if (!SystemVersionManager::isIpad()) return;
    // The split view of the toolkit draws no background of its own under its
    // columns (its subviews are the columns themselves, which must stay
    // visible): a clear view is all it takes for the door's background to
    // show through.
    view()->setBackgroundColor(platform::UIColor::clearColor());
}

}  // namespace kestrin
