#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/CGGeometry.h"
#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIViewController.h"

namespace platform {
class UIView;
}

namespace kestrin {

class MultipleItemViewController;

// The seam between the item container and the child that draws its items
// (the list rows, the card grid). The child is a view controller that also
// implements this interface; the container makes it from the storyboard
// ("ItemListViewController" for a list mode, "ItemCollectionViewController"
// for a thumbnail mode), calls setParentController, places its view and
// drives it only through these calls.
//
// The child owns no data: it reads the container's dataModel (sections and
// items), currentDisplayMode, doubleProtectedManager and selection, and hands
// every tap and action back to the container (didSelectItemAtIndexPath,
// setChecked..., the action tests and the batch actions). The link back is
// weak: the container owns the child. Main thread only.
class MultipleItemViewControllerProtocol {
public:
    using IndexPath = platform::NSIndexPath;
    using Completion = std::function<void()>;

    virtual ~MultipleItemViewControllerProtocol() = default;

    // The controller itself (the object that adopts this interface).
    virtual std::shared_ptr<platform::UIViewController> childViewController() = 0;

    // Redraw everything from the parent's dataModel (every refreshUI); in
    // editing mode, show the parent's selectedIndexes as selected.
    virtual void refreshData() = 0;
    // Redraw those items.
    virtual void reloadItemAtIndexPaths(const std::vector<IndexPath>& paths) = 0;
    // Bring that item into view; nothing for none.
    virtual void scrollAtIndexPathAnimated(const std::optional<IndexPath>& path, bool animated) = 0;
    // The child's own select action (editing follows the sender's state).
    virtual void selectButtonPressed(const platform::UISender& sender) = 0;
    // Animate the removal of the items and whole sections (the parent's model
    // is already rebuilt without them), then call the completion.
    virtual void removeItemsAtIndexPathsAndSections(const std::vector<IndexPath>& paths,
                                                    const std::set<size_t>& sections, Completion completion) = 0;
    virtual void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths, Completion completion) = 0;
    virtual void insertSectionAtIndexSet(const std::set<size_t>& sections, Completion completion) = 0;
    // The scroll offset, and scrolling to one.
    virtual platform::CGPoint currentOffset() = 0;
    virtual void setScrollingOffset(platform::CGPoint offset) = 0;
    // The view and the delegate to register for pressure-touch previews.
    virtual std::shared_ptr<platform::UIView> sourceViewForForceTouchRegistration() = 0;
    virtual std::shared_ptr<platform::UIViewController> controllerDelegateForForceTouchRegistration() = 0;
    // Follows the container's selection mode.
    virtual void setChildEditing(bool editing) = 0;

    std::shared_ptr<MultipleItemViewController> parentController() const { return parentController_.lock(); }
    void setParentController(const std::shared_ptr<MultipleItemViewController>& parent) { parentController_ = parent; }

private:
    std::weak_ptr<MultipleItemViewController> parentController_;
};

}  // namespace kestrin
