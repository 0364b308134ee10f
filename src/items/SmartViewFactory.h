#pragma once

#include <memory>

namespace kestrin {

class CategoryInteractionController;

// The built-in smart views, stored as categories of the smart-views store
// ("FileContextSmartViews"): each one is a saved search. Main thread.
class SmartViewFactory {
public:
    // Each creates its view in the smart-views store and commits it; null
    // when that store is not open or the commit failed.
    static std::shared_ptr<CategoryInteractionController> createSmartViewFavorite();
    static std::shared_ptr<CategoryInteractionController> createSmartViewAll();
    static std::shared_ptr<CategoryInteractionController> createSmartViewPDF();
    static std::shared_ptr<CategoryInteractionController> createSmartViewScancard();
    static std::shared_ptr<CategoryInteractionController> createSmartViewImages();
    // The first view of the smart-views store of kind 3; null when there is none.
    static std::shared_ptr<CategoryInteractionController> favoritesSmartView();
};

}  // namespace kestrin
