/*
 * Declares a controller that supplies its own collection view with data and answers its delegate
 * calls. As it stands it shows one section without items; a subclass overrides the data source
 * methods to add content.
 */
#pragma once

#include <memory>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewDataSource.h"
#include "platform/uikit/UICollectionViewDelegate.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

class UICollectionViewLayout;

// A controller whose view is a collection view of which it is the data source
// and the delegate (with the flow layout's questions).
class UICollectionViewController : public UIViewController,
                                   public UICollectionViewDataSource,
                                   public UICollectionViewDelegateFlowLayout {
public:
    // The layout may be null; a flow layout then takes its place.
    explicit UICollectionViewController(std::shared_ptr<UICollectionViewLayout> layout);

    std::shared_ptr<UICollectionView> collectionView();
    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
    bool clearsSelectionOnViewWillAppear = true;

    // A subclass that returns more than zero here must also override the cell method below, whose
    // default is null.
    long collectionViewNumberOfItemsInSection(UICollectionView&, long) override { return 0; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView&,
                                                                               const NSIndexPath&) override {
        return nullptr;
    }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    // Held from construction because loadView needs it; a layout set later directly on the view
    // does not change this one.
    std::shared_ptr<UICollectionViewLayout> layout_;
};

}  // namespace platform
