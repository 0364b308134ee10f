#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class CategoryInteractionController;
class Vault;

// The built-in smart views, stored as categories of the smart-views store
// ("FileContextSmartViews") of the vault it is made with: each one is a saved
// search. Main thread.
class SmartViewFactory {
public:
    // `vault` is never null.
    explicit SmartViewFactory(std::shared_ptr<Vault> vault) : vault_(std::move(vault)) {}

    // Each creates its view in the smart-views store and commits it; null
    // when that store is not open or the commit failed.
    std::shared_ptr<CategoryInteractionController> createSmartViewFavorite() const;
    std::shared_ptr<CategoryInteractionController> createSmartViewAll() const;
    std::shared_ptr<CategoryInteractionController> createSmartViewPDF() const;
    std::shared_ptr<CategoryInteractionController> createSmartViewScancard() const;
    std::shared_ptr<CategoryInteractionController> createSmartViewImages() const;
    // The first view of the smart-views store of kind 3; null when there is none.
    std::shared_ptr<CategoryInteractionController> favoritesSmartView() const;

private:
    std::shared_ptr<CategoryInteractionController> create(const std::optional<std::string>& identifier,
                                                          const std::string& nameKey, const std::string& icon,
                                                          int32_t kind, const std::string& searchText,
                                                          double order) const;

    std::shared_ptr<Vault> vault_;
};

}  // namespace kestrin
