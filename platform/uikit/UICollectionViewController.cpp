/*
 * Builds a collection view around the controller's layout and makes the controller its data source
 * and delegate. Before the view appears, it can also clear the selection.
 */
#include "platform/uikit/UICollectionViewController.h"

#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIScreen.h"

namespace platform {

// A null layout is replaced by a flow layout with its default settings.
UICollectionViewController::UICollectionViewController(std::shared_ptr<UICollectionViewLayout> layout)
    : layout_(layout ? std::move(layout) : std::make_shared<UICollectionViewFlowLayout>()) {}

std::shared_ptr<UICollectionView> UICollectionViewController::collectionView() {
    // Null when the controller's view is some other kind of view.
    return std::dynamic_pointer_cast<UICollectionView>(view());
}

void UICollectionViewController::loadView() {
    auto view = std::make_shared<UICollectionView>(UIScreen::mainScreen()->bounds(), layout_);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Needs a shared pointer to own the controller already, so loadView cannot run from a
    // constructor.
    auto self = shared_from_this();
    view->setCollectionViewLayout(layout_);
    view->setDataSource(std::dynamic_pointer_cast<UICollectionViewDataSource>(self));
    view->setDelegate(std::dynamic_pointer_cast<UICollectionViewDelegate>(self));
    setView(view);
}

void UICollectionViewController::viewWillAppear(bool) {
    auto view = collectionView();
    if (!view) return;
    view->numberOfSections();
    if (clearsSelectionOnViewWillAppear) {
        // The selected paths come back as a copy, so deselecting inside the loop does not disturb
        // the iteration.
        for (const auto& ip : view->indexPathsForSelectedItems()) view->deselectItemAtIndexPath(ip, false);
    }
}

}  // namespace platform
