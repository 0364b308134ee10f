/*
 * Takes hold of the split view when its embed segue is prepared, and sets it up there: wide-screen
 * traits, hidden master, button and delegate. The split view and its master are kept as shared
 * members, which later trait changes use to reapply the display mode and inform the category list.
 * As delegate, the container also decides which mode the display-mode button leads to.
 */
#include "shell/CustomSplitViewContainer.h"

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UITraitCollection.h"
#include "platform/uikit/UIView.h"
#include "ui/browse/CategoryListViewController.h"
#include "ui/browse/MultipleItemViewController.h"

namespace kestrin {

using Mode = platform::UISplitViewControllerDisplayMode;

void CustomSplitViewContainer::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    setDefinesPresentationContext(true);
    setExtendedLayoutIncludesOpaqueBars(true);
}

void CustomSplitViewContainer::prepareForSegue(platform::UIStoryboardSegue& segue, const platform::UISender&) {
    // Segues to anything but a split view are left alone.
    auto split = std::dynamic_pointer_cast<platform::UISplitViewController>(segue.destinationViewController());
    if (!split) return;
    split_ = split;
    // The split view always lays its columns out as on a wide screen.
    setOverrideTraitCollection(platform::UITraitCollection::traitCollectionWithHorizontalSizeClass(
                                   platform::UIUserInterfaceSizeClass::Regular),
                               split);
    split->setPreferredDisplayMode(Mode::PrimaryHidden);
    split->minimumPrimaryColumnWidth = kMinimumMasterWidth;
    split->presentsWithGesture = true;
    const auto& columns = split->viewControllers();
    if (!columns.empty()) {
        // A column may be wrapped in a navigation controller or stand bare; the master is the
        // screen on top in the first case and the column itself in the second.
        auto first = std::dynamic_pointer_cast<platform::UINavigationController>(columns.front());
        master_ = first ? first->topViewController() : columns.front();
        auto last = std::dynamic_pointer_cast<platform::UINavigationController>(columns.back());
        if (auto detail = last ? last->topViewController() : nullptr) {
            detail->navigationItem()->setLeftBarButtonItem(split->displayModeButtonItem());
            // The master must already be resolved at this point, as it is handed on to the detail.
            if (auto items = std::dynamic_pointer_cast<MultipleItemViewController>(detail))
                items->setSplitRootController(master_);
        }
    }
    // shared_from_this needs the container to be owned by a shared_ptr, so it cannot live on the
    // stack.
    split->setDelegate(std::dynamic_pointer_cast<CustomSplitViewContainer>(shared_from_this()));
}

void CustomSplitViewContainer::traitCollectionDidChange(const platform::UITraitCollection&) {
    // Traits can change before the embed segue has run, when there is no split view yet.
    if (!split_) return;
    const bool allVisible = isOrientationSupportingAllVisible();
    split_->setPreferredDisplayMode(allVisible ? Mode::AllVisible : Mode::PrimaryHidden);
    if (auto list = std::dynamic_pointer_cast<CategoryListViewController>(master_))
        list->rootViewControllerWillBeDisplayedAsOverlay(!allVisible);
}

Mode CustomSplitViewContainer::targetDisplayModeForActionInSplitViewController(platform::UISplitViewController& split) {
    // The button toggles between hidden and overlay: hidden leads to overlay, and overlay back to
    // hidden. Being side by side also leads to hidden, and Automatic leaves other modes to the
    // split view.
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
