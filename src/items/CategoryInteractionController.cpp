/*
 * Gives one category, or one pseudo view without a record, its identity, its stores and the
 * queries that find its items. Most answers start from smartViewType: the kind selects the
 * identifier, the name, the predicate and the sort key. To list items or find the highest order
 * value, listOfContext names the stores, queryPredicateInContext builds a predicate for each
 * store, and the results are gathered store after store. Items refer to their category by
 * identifier, through CAT_NAME, so a category's categoryId is what ties its items to it. Record
 * changes made here stay in the context until something else commits them.
 */
#include "items/CategoryInteractionController.h"

#include <cmath>

#include "crypto/CryptoHelper.h"
#include "items/CategoryPresentation.h"
#include "items/ItemInterationController.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin {

std::shared_ptr<CategoryInteractionController> CategoryInteractionController::CategoryInteractionControllerWithCat(
    const std::shared_ptr<CATEGORY>& category, const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    return category ? std::make_shared<CategoryInteractionController>(vault, category) : nullptr;
}

std::shared_ptr<CategoryInteractionController> CategoryInteractionController::CategoryInteractionControllerSmartView(
    int32_t kind, const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    return std::make_shared<CategoryInteractionController>(vault, nullptr, kind);
}

std::shared_ptr<CategoryInteractionController> CategoryInteractionController::CategoryInteractionControllerWithCatCatID(
    const std::shared_ptr<CATEGORY>& category, const std::string& catID, const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    if (category) return CategoryInteractionControllerWithCat(category, vault);
    // An unknown identifier gives kind 0 without a record: isSmartView answers YES for it, while
    // catID and localizedName have nothing to return.
    return CategoryInteractionControllerSmartView(smartViewFromDescription(catID), vault);
}

int32_t CategoryInteractionController::smartViewFromDescription(const std::string& identifier) {
    platform::assertMainQueue();
    if (identifier == "ALLCAT") return kAllCat;
    if (identifier == "ALLCARDS") return kAllCards;
    if (identifier == "FAVORITECAT") return kFavoriteCat;
    if (identifier == "CONFLICTCAT") return kConflictCat;
    if (identifier == "NOCATSELECTED") return kNoCatSelected;
    return kCategory;
}

std::shared_ptr<CategoryInteractionController> CategoryInteractionController::CatICNewinMoc(
    const std::shared_ptr<platform::NSManagedObjectContext>& moc, double order, const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    if (!moc) return nullptr;
    auto record = std::dynamic_pointer_cast<CATEGORY>(moc->insertNewObjectForEntityForName(CATEGORY::kEntityName));
    if (!record) return nullptr;
    // Set first and never left empty by design of the queries: items are matched by CAT_NAME
    // against this identifier, so two categories sharing one would show the same items.
    record->setcategoryId(CryptoHelper::getUUID());
    record->setCUSTOM_STANDARD(std::string("C"));
    auto categoryIC = CategoryInteractionControllerWithCat(record, vault);
    categoryIC->setIcon("IconCategory_Box.png");
    record->setIS_MASTER_CODE_PROTECTED(false);
    categoryIC->setName(platform::NSLocalizedString("New Category"));
    categoryIC->setBackgroundForiPad("Home_BK_Landscape_ItemsBg.png");
    categoryIC->setBackgroundForiPhone("iPhone");
    categoryIC->setLongDescriptionText("");
    categoryIC->setDescription("");
    categoryIC->setCatOrder(order);
    // Comes after the setters so the finished category is marked as changed; NO says that its
    // content, the items, is not concerned.
    categoryIC->changesOccuredImpactingCatContent(false);
    return categoryIC;
}

std::shared_ptr<CategoryInteractionController>
CategoryInteractionController::createCategoryInteractionControllerFromDictInContext(
    const platform::Value& form, const std::shared_ptr<ContextObject>& store, const std::shared_ptr<Vault>& vault) {
    platform::assertMainQueue();
    if (!store || !store->moc()) return nullptr;
    auto categoryIC = CategoryInteractionControllerWithCat(
        File_Representation::createCATEGORYFromDictionary(form, store->moc()), vault);
    // The controller is null when the form produced no record, so there is nothing to mark.
    if (categoryIC) categoryIC->changesOccuredImpactingCatContent(true);
    return categoryIC;
}

// The initialisers test cat_, not the category parameter, which has already been moved from. This
// relies on cat_ being declared before smartViewType_ and lastItemCount_ in the class. With a
// record the given kind is ignored, and the count starts at -1, meaning not counted yet; without
// one it starts at 0.
CategoryInteractionController::CategoryInteractionController(std::shared_ptr<Vault> vault,
                                                             std::shared_ptr<CATEGORY> category, int32_t kind)
    : vault_(std::move(vault)),
      cat_(std::move(category)),
      smartViewType_(cat_ ? kCategory : kind),
      lastItemCount_(cat_ ? -1 : 0) {
    registerNotification();
}

void CategoryInteractionController::registerNotification() {
    // The token lives and dies with this controller, so the block never
    // outlives it; list cells showing counts refresh on each item change.
    itemChangeToken_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        FileChanges::kChangeOnItem, nullptr, [this](const platform::NSNotification&) {
            // The three keys derive from the same count, so observers of each are told together.
            // The handler does not look at which item changed.
            triggerChangeValueForKey("itemCountDescription");
            triggerChangeValueForKey("itemCount");
            triggerChangeValueForKey("isCategoryEmpty");
        });
}

std::string CategoryInteractionController::smartViewDescription() const {
    platform::assertMainQueue();
    // The range test needs kinds 1 to 5 to stay contiguous in the enum. Kinds 0 and 6 are kept out
    // because catID would return the record's own identifier for them.
    const int32_t kind = smartViewType();
    return kind >= kAllCat && kind <= kNoCatSelected ? catID().value_or("") : "";
}

bool CategoryInteractionController::isConfigCategory() const {
    platform::assertMainQueue();
    // The store is recognised by its name. A pseudo view or a deleted record has no store and
    // answers NO.
    auto store = context();
    return store && store->name() == "FileContextConfig";
}

std::string CategoryInteractionController::description() const {
    platform::assertMainQueue();
    return "CatIC : " + localizedName().value_or("(null)") + " " + catID().value_or("(null)");
}

int32_t CategoryInteractionController::smartViewType() const {
    platform::assertMainQueue();
    // The record is read each time, so a changed smartview_type takes effect at once; a record
    // without the attribute counts as kind 0.
    return cat_ ? static_cast<int32_t>(cat_->smartview_type().value_or(0)) : smartViewType_;
}

// Not the same as a kind other than 0: a controller without a record is a smart view even with
// kind 0, and a record follows its is_smartview flag rather than its smartview_type.
bool CategoryInteractionController::isSmartView() const { return !cat_ || cat_->is_smartview().value_or(false); }

std::optional<std::string> CategoryInteractionController::catID() const {
    platform::assertMainQueue();
    switch (smartViewType()) {
        case kAllCat:
            return "ALLCAT";
        case kAllCards:
            return "ALLCARDS";
        case kFavoriteCat:
            return "FAVORITECAT";
        case kConflictCat:
            return "CONFLICTCAT";
        case kNoCatSelected:
            return "NOCATSELECTED";
        default:
            return cat_ ? cat_->categoryId() : std::nullopt;
    }
}

std::shared_ptr<ContextObject> CategoryInteractionController::context() const {
    platform::assertMainQueue();
    if (!cat_) return nullptr;
    // A deleted record has lost its context, so the store lookup is skipped and the answer is
    // null.
    auto moc = cat_->managedObjectContext();
    return moc ? vault_->stores()->contextForManagedObjectContext(moc) : nullptr;
}

std::vector<std::shared_ptr<ContextObject>> CategoryInteractionController::listOfContext() const {
    platform::assertMainQueue();
    // Tested before the record's own store: a smart-view record lives in one store but gathers
    // items from the user's stores.
    if (isSmartView()) return vault_->stores()->userAvailableFileContext();
    if (auto store = context()) return {store};
    return {};
}

bool CategoryInteractionController::informationIsNotAvailable() const { return cat_ && !cat_->managedObjectContext(); }

bool CategoryInteractionController::isEqual(const CategoryInteractionController& other) const {
    platform::assertMainQueue();
    if (smartViewType() != other.smartViewType()) return false;
    // Records are compared by address, so separate controllers over one record are equal, and so
    // are two kind 0 controllers without a record.
    if (smartViewType() == kCategory) return cat_ == other.cat_;
    return true;
}

bool CategoryInteractionController::isItemICInSameSectionIC(const ItemInterationController& itemIC) const {
    platform::assertMainQueue();
    if (!cat_) return false;
    auto item = itemIC.dbItem();
    if (!item) return false;
    auto own = cat_->managedObjectContext();
    // The null test matters: without it, a deleted category and a deleted item would both have no
    // context and count as being in the same section.
    return own && own == item->managedObjectContext();
}

std::shared_ptr<ITEM> CategoryInteractionController::itemForObject(const ItemObject& object) {
    if (const auto* item = std::get_if<std::shared_ptr<ITEM>>(&object)) return *item;
    const auto& itemIC = std::get<std::shared_ptr<ItemInterationController>>(object);
    return itemIC ? itemIC->dbItem() : nullptr;
}

bool CategoryInteractionController::isShareAccrossMultipleDevice() const {
    auto store = context();
    return store && store->shareAcrossMultipleDevice();
}

std::optional<std::string> CategoryInteractionController::syncImage() const {
    auto store = context();
    return store ? store->syncTagName() : std::nullopt;
}

std::optional<std::string> CategoryInteractionController::localizedName() const {
    platform::assertMainQueue();
    // The kind decides before the record does, so a smart-view record of kinds 1 to 5 shows the
    // localised name and not its NAME.
    switch (smartViewType()) {
        case kCategory:
        case kSearchView:
            return cat_ ? cat_->NAME() : std::nullopt;
        case kAllCat:
            return platform::NSLocalizedString("Search");
        case kAllCards:
            return platform::NSLocalizedString("All");
        case kFavoriteCat:
            return platform::NSLocalizedString("Favorites");
        case kConflictCat:
            return platform::NSLocalizedString("Conflicts");
        case kNoCatSelected:
            return platform::NSLocalizedString("No Category Selected");
        default:
            return std::nullopt;
    }
}

bool CategoryInteractionController::isDoubleProtected() const {
    platform::assertMainQueue();
    return cat_ && cat_->IS_MASTER_CODE_PROTECTED().value_or(false);
}

// Feeds the "in" predicates below. A category without an identifier is left out, since no item can
// name it.
std::vector<std::string> CategoryInteractionController::categoryIdsInContext(const ContextObject& store) const {
    platform::assertMainQueue();
    std::vector<std::string> ids;
    auto categories = ContextManagement::categoryInManagedContext(store.moc(), nullptr);
    if (!categories) return ids;
    for (const auto& category : *categories)
        if (auto id = category->categoryId()) ids.push_back(*id);
    return ids;
}

// The identifiers come from the given store, so a predicate must be built per store and not reused
// for another. Example: an item in store A with CAT_NAME "X" is in conflict when only store B
// holds category "X", because A's list lacks it.
std::shared_ptr<const platform::NSPredicate> CategoryInteractionController::queryPredicateInContext(
    const ContextObject& store) const {
    platform::assertMainQueue();
    using platform::NSPredicate;
    // A missing identifier becomes nil and not an empty string, which the predicates treat as
    // different values.
    auto idOrNil = [](const std::optional<std::string>& id) { return id ? platform::Value(*id) : platform::Value(); };
    switch (smartViewType()) {
        case kCategory:
            return NSPredicate::predicateWithFormat("CAT_NAME==%@", {idOrNil(catID())});
        case kAllCat:
        case kAllCards:
            return NSPredicate::predicateWithFormat("(CAT_NAME in %@) ", {categoryIdsInContext(store)});
        case kFavoriteCat:
            return NSPredicate::predicateWithFormat(" IS_FAVORITE='Y' AND (CAT_NAME in %@) ",
                                                    {categoryIdsInContext(store)});
        case kConflictCat:
            // An item with no CAT_NAME belongs to no category, and the nil clause names that case
            // explicitly instead of leaving it to how "in" compares nil.
            return NSPredicate::predicateWithFormat("NOT (CAT_NAME in %@) OR CAT_NAME==nil",
                                                    {categoryIdsInContext(store)});
        case kNoCatSelected:
            // Matches the empty string alone; an item whose CAT_NAME is nil falls under the
            // conflicts above.
            return NSPredicate::predicateWithFormat("CAT_NAME=''");
        case kSearchView: {
            // A search view is limited to the category named by catID_search, not by the record's
            // own categoryId.
            auto searched = cat_ ? cat_->catID_search() : std::nullopt;
            if (!searched) return nullptr;
            return NSPredicate::predicateWithFormat("CAT_NAME==%@", {platform::Value(*searched)});
        }
        default:
            return nullptr;
    }
}

platform::NSSortDescriptor CategoryInteractionController::sortDescriptor() const {
    platform::assertMainQueue();
    // Favourites keep an order of their own, so an item can stand at different places there and in
    // its category.
    return platform::NSSortDescriptor(smartViewType() == kFavoriteCat ? "FAV_ORDER" : "ORDER", true);
}

std::vector<std::shared_ptr<ITEM>> CategoryInteractionController::itemInCategory() const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ITEM>> items;
    // Must come before listOfContext: a deleted smart-view record would still be given the user's
    // stores and list items.
    if (informationIsNotAvailable()) return items;
    for (const auto& store : listOfContext()) {
        if (!store->moc()) continue;
        auto found =
            ContextManagement::itemListInContext(*store, queryPredicateInContext(*store), std::optional(sortDescriptor()));
        // Each store's items arrive sorted and are appended, not merged: orders 1 and 5 from one
        // store and 2 from the next give 1, 5, 2. A store without a result is passed over and the
        // others still count.
        if (found) items.insert(items.end(), found->begin(), found->end());
    }
    return items;
}

double CategoryInteractionController::catOrder() const { return cat_ ? cat_->ORDER().value_or(0.0) : 0.0; }

int32_t CategoryInteractionController::maxOf(const char* attribute) const {
    // The highest value of each store's matching items, unsaved items
    // included. The store's context keeps the answer and follows its writes,
    // so making many items in a row does not read every unsaved one again.
    int32_t highest = 0;
    // A deleted record answers 0, the same as a view without items.
    if (informationIsNotAvailable()) return highest;
    for (const auto& store : listOfContext()) {
        auto moc = store->moc();
        if (!moc) continue;
        platform::NSFetchRequest request(ITEM::kEntityName);
        request.setPredicate(queryPredicateInContext(*store));
        std::optional<double> value;
        // A failed request and a store with no value are both skipped, leaving the highest value
        // found so far.
        if (!moc->highestValue(request, attribute, value) || !value) continue;
        // Truncated per store, then compared: 7.9 and 12.3 give 7 and 12, so 12. Starting from 0,
        // a store whose highest is -3.5 changes nothing. The result plus 1 still lies above the
        // value it came from, as 8 does above 7.9.
        highest = std::max(highest, static_cast<int32_t>(std::trunc(*value)));
    }
    return highest;
}

// The names passed here are attributes of ITEM, and each of the three orders is measured on its
// own over the same matching items.
int32_t CategoryInteractionController::maxOrder() const { return maxOf("ORDER"); }
int32_t CategoryInteractionController::maxFavoriteOrder() const { return maxOf("FAV_ORDER"); }
int32_t CategoryInteractionController::maxAllOrder() const { return maxOf("ALL_ORDER"); }

}  // namespace kestrin
