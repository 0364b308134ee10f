/*
 * Creates the built-in smart views as committed records and finds the favourites view again. The
 * public create methods differ only in the values they pass to create, which fills in a new record
 * and saves it. It does not look for an existing view, so callers have to avoid asking twice for
 * the same one.
 */
#include "items/SmartViewFactory.h"

#include <optional>
#include <string>

#include "items/CategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/Vault.h"

namespace kestrin {

using CIC = CategoryInteractionController;

std::shared_ptr<CIC> SmartViewFactory::create(const std::optional<std::string>& identifier,
                                              const std::string& nameKey, const std::string& icon, int32_t kind,
                                              const std::string& searchText, double order) const {
    auto store = vault_->stores()->availableSmartViews();
    if (!store || !store->moc()) return nullptr;
    auto view = CIC::CatICNewinMoc(store->moc(), order, vault_);
    if (!view) return nullptr;
    auto record = view->cat();
    // Only the favourites and all-cards views pass a fixed identifier; for the others the record's
    // id is left as CatICNewinMoc made it.
    if (identifier) record->setcategoryId(*identifier);
    view->setName(platform::NSLocalizedString(nameKey));
    view->setDescription("");
    view->setIcon(icon);
    record->setis_smartview(true);
    record->setsmartview_type(kind);
    record->setsearch_text(searchText);
    // The commit comes after the last field is set, so the view is saved complete.
    if (!view->commitChangesWithChangeNotification(false)) return nullptr;
    return view;
}

std::shared_ptr<CIC> SmartViewFactory::createSmartViewFavorite() const {
    platform::assertMainQueue();
    return create("FAVORITECAT", "Favorites", "IconCategory_Favorites.png", CIC::kFavoriteCat, "favorite:yes", 0.0);
}
std::shared_ptr<CIC> SmartViewFactory::createSmartViewAll() const {
    platform::assertMainQueue();
    return create("ALLCARDS", "All", "IconCategory_Box.png", CIC::kAllCards, "*", 1.0);
}
std::shared_ptr<CIC> SmartViewFactory::createSmartViewPDF() const {
    platform::assertMainQueue();
    // The PDF, scanned-card and picture views share the kind kSearchView and are told apart by
    // their search text.
    return create(std::nullopt, "PDFs", "IconCategory_BlueNotePad.png", CIC::kSearchView, "kind:pdf", 2.0);
}
std::shared_ptr<CIC> SmartViewFactory::createSmartViewScancard() const {
    platform::assertMainQueue();
    return create(std::nullopt, "Scanned cards", "IconCategory_Camera.png", CIC::kSearchView, "kind:scancard", 3.0);
}
std::shared_ptr<CIC> SmartViewFactory::createSmartViewImages() const {
    platform::assertMainQueue();
    return create(std::nullopt, "Pictures", "IconCategory_Photos.png", CIC::kSearchView, "kind:picture", 3.0);
}

std::shared_ptr<CIC> SmartViewFactory::favoritesSmartView() const {
    platform::assertMainQueue();
    auto store = vault_->stores()->availableSmartViews();
    if (!store) return nullptr;
    for (const auto& record : store->catICs()) {
        auto view = CIC::CategoryInteractionControllerWithCat(record, vault_);
        // The match is on the kind, not on the "FAVORITECAT" identifier, and the first match in
        // the store's sequence wins.
        if (view->smartViewType() == CIC::kFavoriteCat) return view;
    }
    return nullptr;
}

}  // namespace kestrin
