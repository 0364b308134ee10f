#include "ui/browse/BrowseStoryboards.h"

#include "media/CustomQuickLookController.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/browse/DetailViewSectionModel.h"
#include "ui/browse/FavoriteMultipleSelectorController.h"
#include "ui/browse/ItemListViewController.h"
#include "ui/browse/MultipleItemViewController.h"
#include "ui/edit/ItemDetailTableViewController.h"

namespace kestrin {

void BrowseStoryboards::registerStoryboards() {
    using platform::UIStoryboard;
    const char* main = "KestrinMainStoryboard";
    UIStoryboard::registerScene(main, MultipleItemViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<MultipleItemViewController>(); });
    UIStoryboard::registerScene(main, ItemListViewController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<ItemListViewController>(); });
    UIStoryboard::registerScene(FavoriteMultipleSelectorController::kStoryboardName,
                                FavoriteMultipleSelectorController::kStoryboardIdentifier,
                                [](UIStoryboard&) { return std::make_shared<FavoriteMultipleSelectorController>(); });
    ItemDetailTableViewController::registerStoryboard();
    CustomQuickLookController::registerStoryboard();
    DetailViewSectionModel::registerAsDetailSectionBuilder();
}

}  // namespace kestrin
