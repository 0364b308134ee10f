#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/PropertyObservable.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/NSSortDescriptor.h"

namespace kestrin {

class CATEGORY;
class ContextObject;
class ITEM;

// The business object of one category: a CATEGORY record of a user store (or
// of the smart-views store), or a pseudo view known only by its kind (every
// item, the favourites, the items in conflict, the items outside every
// category, the search over all categories). Its identity, the stores and
// query of its items, and the order values items are placed by. Several
// controllers may wrap the same record; compare them with isEqual. Main thread.
class CategoryInteractionController : public PropertyObservable {
public:
    // The kind of a view (SmartViewType).
    enum SmartViewType : int32_t {
        kCategory = 0,
        kAllCat = 1,         // "ALLCAT": the search over all categories
        kAllCards = 2,       // "ALLCARDS"
        kFavoriteCat = 3,    // "FAVORITECAT"
        kConflictCat = 4,    // "CONFLICTCAT"
        kNoCatSelected = 5,  // "NOCATSELECTED"
        kSearchView = 6,     // a stored search view
    };

    // A controller over the record; null for none.
    static std::shared_ptr<CategoryInteractionController> CategoryInteractionControllerWithCat(
        const std::shared_ptr<CATEGORY>& category);
    // A pseudo view of the kind.
    static std::shared_ptr<CategoryInteractionController> CategoryInteractionControllerSmartView(int32_t kind);

    explicit CategoryInteractionController(std::shared_ptr<CATEGORY> category, int32_t kind = kCategory);

    // ---- Identity ----
    const std::shared_ptr<CATEGORY>& cat() const { return cat_; }
    const std::shared_ptr<CATEGORY>& coreDataCategory() const { return cat_; }
    // The record's smartview_type when there is a record, else the kind.
    int32_t smartViewType() const;
    // No record, or a record marked as a smart view.
    bool isSmartView() const;
    // Kinds 0 and 6: the record's categoryId; kinds 1 to 5: the kind's identifier.
    std::optional<std::string> catID() const;
    // The store holding the record, or null.
    std::shared_ptr<ContextObject> context() const;
    // A smart view: every user-available store; otherwise the record's store (none when not found).
    std::vector<std::shared_ptr<ContextObject>> listOfContext() const;
    // The record no longer belongs to a context (deleted); a pseudo view answers NO.
    bool informationIsNotAvailable() const;
    // Same kind; for kind 0 also the same record.
    bool isEqual(const CategoryInteractionController& other) const;
    // Kinds 0 and 6: the record's NAME; the localised name of a pseudo view's kind.
    std::optional<std::string> localizedName() const;
    // IS_MASTER_CODE_PROTECTED as a boolean (NO when absent).
    bool isDoubleProtected() const;

    // ---- Item queries ----
    // The categoryId of every category of the store.
    std::vector<std::string> categoryIdsInContext(const ContextObject& store) const;
    // The kind's predicate on ITEM for that store; null for a search view
    // without category and for an unknown kind.
    std::shared_ptr<const platform::NSPredicate> queryPredicateInContext(const ContextObject& store) const;
    // Ascending FAV_ORDER for the favourites, ascending ORDER otherwise.
    platform::NSSortDescriptor sortDescriptor() const;
    // The items, store after store, each store's in sort order.
    std::vector<std::shared_ptr<ITEM>> itemInCategory() const;

    // ---- Order values ----
    double catOrder() const;
    // The highest ORDER, FAV_ORDER, ALL_ORDER of the view's items, fraction
    // dropped, starting from 0.
    int32_t maxOrder() const;
    int32_t maxFavoriteOrder() const;
    int32_t maxAllOrder() const;

private:
    int32_t maxOf(const char* attribute) const;

    std::shared_ptr<CATEGORY> cat_;
    int32_t smartViewType_;
};

}  // namespace kestrin
