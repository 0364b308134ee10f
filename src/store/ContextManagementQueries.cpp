// ContextManagement: fetches and counts in one store and across the stores
// the user sees. Every query that spans stores walks userAvailableFileContext,
// so the decoy state decides what it sees.
#include <algorithm>

#include "crypto/DataKeyFactory.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSThread.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin {

namespace {

// Only logs, so the fetch goes ahead either way. The function name and line come from the caller
// through __func__ and __LINE__, while __FILE__ expands here and names this file.
void warnOffMainThread(const char* operation, int line) {
    if (!platform::NSThread::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  operation, line);
}

// Narrows fetched objects to T. An object that is not a T is dropped without a log entry, so the
// result may be shorter than the fetch: three objects of which one is another type give two.
template <class T>
std::vector<std::shared_ptr<T>> cast(const std::vector<std::shared_ptr<platform::NSManagedObject>>& objects) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(objects.size());
    for (const auto& object : objects)
        if (auto typed = std::dynamic_pointer_cast<T>(object)) out.push_back(std::move(typed));
    return out;
}

// Builds the fetch shared by the lists and the counts. A null predicate is left unset, so the
// fetch is not filtered and covers the whole entity. Without sort descriptors the order of the
// result is unspecified.
platform::NSFetchRequest request(const char* entity, const ContextManagement::Predicate& predicate,
                                 std::vector<platform::NSSortDescriptor> sort = {}) {
    platform::NSFetchRequest fetch(entity);
    if (predicate) fetch.setPredicate(predicate);
    fetch.setSortDescriptors(std::move(sort));
    return fetch;
}

// Both halves are needed: a category flagged as protected but without a stored password, or with
// an empty one, counts as unprotected. An unset flag reads as false.
bool isProtectedWithPassword(const CATEGORY& category) {
    const auto password = category.ENC_PASSWORD();
    return category.IS_MASTER_CODE_PROTECTED().value_or(false) && password && !password->empty();
}

}  // namespace

// ---- One store ----

std::optional<std::vector<std::shared_ptr<CATEGORY>>> ContextManagement::categoryInManagedContext(
    const std::shared_ptr<platform::NSManagedObjectContext>& context, const Predicate& predicate) {
    platform::assertMainQueue();
    // A missing context gives an empty list, whereas a failed fetch gives nullopt. Callers rely on
    // the difference to tell "nothing there" from "could not look".
    if (!context) return std::vector<std::shared_ptr<CATEGORY>>{};
    warnOffMainThread(__func__, __LINE__);
    platform::Error error;
    // ORDER decides the sequence, and categoryId settles ties, so two categories with the same
    // ORDER keep their relative place from one fetch to the next.
    auto found = context->executeFetchRequest(
        request(CATEGORY::kEntityName, predicate, {{"ORDER", true}, {"categoryId", true}}), &error);
    if (!found) {
        DDLogError("Error retrieving Categories : {}", error.localizedDescription());
        return std::nullopt;
    }
    return cast<CATEGORY>(*found);
}

// Same contract as the managed-context version: a store whose moc is null yields an empty list,
// not an error.
std::optional<std::vector<std::shared_ptr<CATEGORY>>> ContextManagement::categoryInContextFile(
    const ContextObject& store, const Predicate& predicate) {
    platform::assertMainQueue();
    return categoryInManagedContext(store.moc(), predicate);
}

namespace {

// What a list row and the first search read of every item: its identifier,
// sealed title and the device that sealed it, its category, template and
// card; and of the rows shown, their file name, favourite mark, layout and
// icon. The orders are the lists' sort keys.
const std::vector<std::string>& itemListAttributes() {
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned. A list row that starts to read another attribute needs it added here, because
    // the partial fetch asks for these alone.
    static const std::vector<std::string> names{
        "ITEM_ID", "ENC_ITEM_NAME", "ENCRYPT_DEVICE", "CAT_NAME",    "CONFIG_TYPENAME", "HAS_CUSTOM_BACKGROUND",
        "ORDER",   "ALL_ORDER",     "FAV_ORDER",      "IS_FAVORITE", "ENC_FILE_NAME",   "XIB_NAME",
        "defaultIcon"};
    return names;
}

// Common end of the item fetches. It takes a finished request, so callers can adjust it first, as
// itemListInContext does with its partial attributes. Null context gives an empty list, failure
// gives nullopt after logging.
std::optional<std::vector<std::shared_ptr<ITEM>>> fetchItems(
    const std::shared_ptr<platform::NSManagedObjectContext>& context, platform::NSFetchRequest fetch) {
    if (!context) return std::vector<std::shared_ptr<ITEM>>{};
    platform::Error error;
    auto found = context->executeFetchRequest(fetch, &error);
    if (!found) {
        DDLogError("Error retrieving Items : {}", error.localizedDescription());
        return std::nullopt;
    }
    return cast<ITEM>(*found);
}

}  // namespace

// Full item fetch on which both itemInContext overloads rest. The null check comes ahead of the
// warning, so a call without a context returns quietly.
std::optional<std::vector<std::shared_ptr<ITEM>>> ContextManagement::itemInManagedObject(
    const std::shared_ptr<platform::NSManagedObjectContext>& context, const Predicate& predicate,
    const std::vector<platform::NSSortDescriptor>& sortDescriptors) {
    platform::assertMainQueue();
    if (!context) return std::vector<std::shared_ptr<ITEM>>{};
    warnOffMainThread(__func__, __LINE__);
    return fetchItems(context, request(ITEM::kEntityName, predicate, sortDescriptors));
}

// Lighter fetch for lists. It calls fetchItems directly and not itemInManagedObject, because the
// attribute restriction has to be set on the request before it is executed.
std::optional<std::vector<std::shared_ptr<ITEM>>> ContextManagement::itemListInContext(
    const ContextObject& store, const Predicate& predicate,
    const std::optional<platform::NSSortDescriptor>& sortOrder) {
    platform::assertMainQueue();
    warnOffMainThread(__func__, __LINE__);
    std::vector<platform::NSSortDescriptor> sort;
    if (sortOrder) sort.push_back(*sortOrder);
    auto fetch = request(ITEM::kEntityName, predicate, std::move(sort));
    fetch.setPartialAttributes(itemListAttributes());
    return fetchItems(store.moc(), std::move(fetch));
}

// Takes any number of sort keys. Callers that want no sorting pass an explicitly typed empty
// vector, since a bare {} would not say which of the two overloads is meant.
std::optional<std::vector<std::shared_ptr<ITEM>>> ContextManagement::itemInContext(
    const ContextObject& store, const Predicate& predicate,
    const std::vector<platform::NSSortDescriptor>& sortDescriptors) {
    platform::assertMainQueue();
    return itemInManagedObject(store.moc(), predicate, sortDescriptors);
}

// Single-key form: an absent sort order becomes an empty key list and so an unsorted fetch.
std::optional<std::vector<std::shared_ptr<ITEM>>> ContextManagement::itemInContext(
    const ContextObject& store, const Predicate& predicate,
    const std::optional<platform::NSSortDescriptor>& sortOrder) {
    platform::assertMainQueue();
    std::vector<platform::NSSortDescriptor> sort;
    if (sortOrder) sort.push_back(*sortOrder);
    return itemInManagedObject(store.moc(), predicate, sort);
}

std::shared_ptr<ITEM> ContextManagement::itemInContextWithItemID(const ContextObject& store,
                                                                 const std::string& itemID) {
    platform::assertMainQueue();
    // The typed empty vector selects the vector overload. Order does not matter here, as a result
    // is accepted only when it holds exactly one item.
    auto found = itemInContext(store, platform::NSPredicate::predicateWithFormat("ITEM_ID==%@", {itemID}),
                               std::vector<platform::NSSortDescriptor>{});
    // A duplicated identifier is found by no lookup.
    if (!found || found->size() != 1) return nullptr;
    return found->front();
}

// ---- Counts ----

size_t ContextManagement::itemCountInManagedContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                    const Predicate& predicate) {
    platform::assertMainQueue();
    // No context and a failed count both come back as 0, so a caller cannot take 0 as proof that
    // the store has no matching items. The same holds for the category count below.
    if (!context) return 0;
    platform::Error error;
    auto count = context->countForFetchRequest(request(ITEM::kEntityName, predicate), &error);
    if (!count) {
        DDLogError("Error retrieving Items : {}", error.localizedDescription());
        return 0;
    }
    return *count;
}

// Differs from the item count in that a missing context is logged as an error before 0 is
// returned.
size_t ContextManagement::categoryCountInManagedContext(
    const std::shared_ptr<platform::NSManagedObjectContext>& context, const Predicate& predicate) {
    platform::assertMainQueue();
    if (!context) {
        DDLogError("moc cannot be null");
        return 0;
    }
    platform::Error error;
    auto count = context->countForFetchRequest(request(CATEGORY::kEntityName, predicate), &error);
    if (!count) {
        DDLogError("Error retrieving Categories : {}", error.localizedDescription());
        return 0;
    }
    return *count;
}

size_t ContextManagement::itemCountInContext(const ContextObject& store, const Predicate& predicate) {
    platform::assertMainQueue();
    return itemCountInManagedContext(store.moc(), predicate);
}

// Adds up the counts of the visible stores without loading the items. A store that fails to count
// adds 0 and the others still count: 4, a failure and 3 give 7.
size_t ContextManagement::itemCountInUserAvailableContextWithPredicate(const Predicate& predicate) const {
    platform::assertMainQueue();
    size_t total = 0;
    for (const auto& store : userAvailableFileContext()) total += itemCountInContext(*store, predicate);
    return total;
}

size_t ContextManagement::categoryCountInContext(const ContextObject& store, const Predicate& predicate) {
    platform::assertMainQueue();
    return categoryCountInManagedContext(store.moc(), predicate);
}

// Category counterpart of the item total, with the same rule that a failing store lowers the sum
// but does not stop it.
size_t ContextManagement::categoryCountInUserAvailableContextWithPredicate(const Predicate& predicate) const {
    platform::assertMainQueue();
    size_t total = 0;
    for (const auto& store : userAvailableFileContext()) total += categoryCountInContext(*store, predicate);
    return total;
}

// ---- Across the user-available stores ----

std::shared_ptr<ITEM> ContextManagement::itemWithItemID(const std::string& itemID) const {
    platform::assertMainQueue();
    // Stores are asked in turn and the first match wins. An identifier found twice in one store is
    // no match there, but the search goes on: twice in the first store and once in the second
    // returns the second store's item.
    for (const auto& store : userAvailableFileContext())
        if (auto item = itemInContextWithItemID(*store, itemID)) return item;
    return nullptr;
}

// Searches the category lists the stores hand out through catICs, not a fetch by predicate. A
// category with an unset identifier never equals the one searched for.
std::shared_ptr<CATEGORY> ContextManagement::catWithID(const std::string& categoryID) const {
    platform::assertMainQueue();
    for (const auto& store : userAvailableFileContext())
        for (const auto& category : store->catICs())
            if (category->categoryId() == categoryID) return category;
    return nullptr;
}

// Items come grouped by store, in the order of the stores, and unsorted within each group.
std::vector<std::shared_ptr<ITEM>> ContextManagement::getAllItems() const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ITEM>> out;
    for (const auto& store : userAvailableFileContext()) {
        auto items = itemInContext(*store, nullptr, std::vector<platform::NSSortDescriptor>{});
        // A store whose fetch failed is skipped, so one unreadable store does not hide the items
        // of the others. The caller gets no sign that the list is partial.
        if (items) out.insert(out.end(), items->begin(), items->end());
    }
    return out;
}

// Joins the catICs lists store by store. Nothing is deduplicated, so the same identifier in two
// stores appears twice.
std::vector<std::shared_ptr<CATEGORY>> ContextManagement::getAllCategories() const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<CATEGORY>> out;
    for (const auto& store : userAvailableFileContext()) {
        auto categories = store->catICs();
        out.insert(out.end(), categories.begin(), categories.end());
    }
    return out;
}

// Filters getAllCategories and so keeps its order. Smart views are not singled out here, in
// contrast to getAllNonProtectedItems.
std::vector<std::shared_ptr<CATEGORY>> ContextManagement::getAllNonProtectedCategories() const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<CATEGORY>> out;
    for (const auto& category : getAllCategories())
        if (!isProtectedWithPassword(*category)) out.push_back(category);
    return out;
}

// Works from categories to items, one fetch for each category that qualifies. An item whose
// CAT_NAME matches no listed category is therefore not returned.
std::vector<std::shared_ptr<ITEM>> ContextManagement::getAllNonProtectedItems() const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ITEM>> out;
    for (const auto& store : userAvailableFileContext()) {
        for (const auto& category : store->catICs()) {
            // A protected category is left out before its items are fetched, so they are never
            // loaded by this method. Smart views are skipped as well.
            if (isProtectedWithPassword(*category) || category->is_smartview().value_or(false)) continue;
            // Despite its name, CAT_NAME holds the category's identifier, which is what links an
            // item to its category.
            auto items = itemInContext(*store,
                                       platform::NSPredicate::predicateWithFormat(
                                           "CAT_NAME==%@", {category->categoryId().value_or(std::string())}),
                                       std::vector<platform::NSSortDescriptor>{});
            if (items) out.insert(out.end(), items->begin(), items->end());
        }
    }
    return out;
}

std::vector<std::shared_ptr<CATEGORY>> ContextManagement::getAllSmartViews() const {
    platform::assertMainQueue();
    auto store = availableSmartViews();
    if (!store) return {};
    // This is a copy, so sorting it leaves the store's own list as it was.
    auto views = store->catICs();
    // An unset ORDER sorts as 0, and the stable sort keeps equal values in their incoming
    // sequence: views with ORDER 2, unset and 0 come out as unset, 0, 2.
    std::stable_sort(views.begin(), views.end(),
                     [](const auto& a, const auto& b) { return a->ORDER().value_or(0) < b->ORDER().value_or(0); });
    return views;
}

// Keeps the order of catICs, without the ORDER sort that getAllSmartViews applies. An unset
// smartview_type does not match.
std::vector<std::shared_ptr<CATEGORY>> ContextManagement::getAllCustomCategories() const {
    platform::assertMainQueue();
    auto store = availableSmartViews();
    if (!store) return {};
    std::vector<std::shared_ptr<CATEGORY>> out;
    for (const auto& view : store->catICs())
        if (view->smartview_type() == 6) out.push_back(view);
    return out;
}

// Password-protected categories are dealt with inside webItemsInContext, so this only has to join
// the results.
std::vector<std::shared_ptr<ITEM>> ContextManagement::getAllWebItems() const {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<ITEM>> out;
    for (const auto& store : userAvailableFileContext()) {
        auto items = webItemsInContext(*store);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

std::vector<std::shared_ptr<ITEM>> ContextManagement::webItemsInContext(const ContextObject& store) const {
    platform::assertMainQueue();
    // Both conditions must hold: the item uses the Login layout and its category is among the
    // identifiers the store reports as not protected. Filtering in the query keeps other items
    // from being loaded.
    auto predicate = platform::NSPredicate::predicateWithFormat("(XIB_NAME == %@) AND (CAT_NAME IN %@)",
                                                                {std::string("Login"), store.notProtectedCatIDs()});
    auto items = itemInContext(store, predicate, std::vector<platform::NSSortDescriptor>{});
    return items ? std::move(*items) : std::vector<std::shared_ptr<ITEM>>{};
}

// Checks that a data key can be found for each device named by the store's items, and stops at the
// first one without.
bool ContextManagement::areAllItemsPairedInContext(const ContextObject& store) const {
    platform::assertMainQueue();
    auto items = itemInContext(store, nullptr, std::vector<platform::NSSortDescriptor>{});
    if (!items) return true;
    for (const auto& item : *items) {
        // An item with no device recorded needs no key and cannot make the result false. With
        // items from device A, no device and device B, and a key for A alone, the third item
        // decides.
        auto device = item->ENCRYPT_DEVICE();
        if (device && !dataKeys_->getDataKeyForDevice(*device)) return false;
    }
    return true;
}

}  // namespace kestrin
