#include "shell/CustomSplitViewContainer.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UIView.h"

namespace kestrin {

using Mode = platform::UISplitViewControllerDisplayMode;

void CustomSplitViewContainer::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    setDefinesPresentationContext(true);
    setExtendedLayoutIncludesOpaqueBars(true);
}

void CustomSplitViewContainer::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    auto split = std::dynamic_pointer_cast<platform::UISplitViewController>(segue.destinationViewController());
    if (!split) return;
    split_ = split;
    split->setPreferredDisplayMode(Mode::PrimaryHidden);
    split->minimumPrimaryColumnWidth = kMinimumMasterWidth;
    split->presentsWithGesture = true;
    const auto& columns = split->viewControllers();
    if (!columns.empty()) {
        auto first = std::dynamic_pointer_cast<platform::UINavigationController>(columns.front());
        master_ = first ? first->topViewController() : columns.front();
        auto last = std::dynamic_pointer_cast<platform::UINavigationController>(columns.back());
        if (auto detail = last ? last->topViewController() : nullptr) {
            detail->navigationItem()->setLeftBarButtonItem(split->displayModeButtonItem());
        }
    }
    split->setDelegate(std::dynamic_pointer_cast<CustomSplitViewContainer>(shared_from_this()));
}

void CustomSplitViewContainer::traitCollectionDidChange(const platform::UITraitCollection&) {
    if (split_ && !isOrientationSupportingAllVisible()) split_->setPreferredDisplayMode(Mode::PrimaryHidden);
}

Mode CustomSplitViewContainer::targetDisplayModeForActionInSplitViewController(platform::UISplitViewController& split) {
    switch (split.displayMode()) {
        case Mode::AllVisible:
            return Mode::PrimaryHidden;
        case Mode::PrimaryHidden:
            return Mode::PrimaryOverlay;
        case Mode::PrimaryOverlay:
            return Mode::PrimaryHidden;
        default:
            return Mode::Automatic;
    }
}

}  // namespace kestrin
