// Counts of a category's items and the order values categories and items are placed by.
#include <algorithm>

#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemInterationController.h"
#include "items/SearchManager.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"

namespace kestrin {

// Counts the items a category shows and works out the order values that place categories and items
// among their neighbours. A search view with a search text is counted by a search: its result
// lands in lastItemCount_ and is announced by change notifications, while itemCount answers with
// the value remembered so far. The other kinds that have a count are summed store by store on the
// spot. A category is placed by taking the value halfway between its neighbours, so their records
// need not change; items are placed through their own controllers and then saved as one batch.
ItemICList CategoryInteractionController::itemICInCategory() const { return ItemICList::withItems(itemInCategory()); }

void CategoryInteractionController::itemICInCategoryWithCompletion(
    const std::function<void(std::optional<std::vector<std::shared_ptr<ItemInterationController>>>)>& completion) {
    platform::assertMainQueue();
    std::optional<std::string> searchText = cat_ ? cat_->search_text() : std::nullopt;
    // The search holds only a weak reference, so a pending one does not keep the controller alive.
    std::weak_ptr<CategoryInteractionController> weakSelf = weak_from_this();
    if (!search_) search_ = std::make_shared<SearchManager>(vault_);
    search_->newSearchWithTermInFullresultFromIdRefreshUI(
        searchText, itemICInCategory(), this, [weakSelf, completion](auto result) {
            // Back on the main queue, because the remembered count and its observers belong there.
            platform::DispatchQueue::main()->async([weakSelf, completion, result] {
                if (auto self = weakSelf.lock(); self && result) {
                    // Set before the notifications, so that an observer reading itemCount in
                    // response gets the new number.
                    self->lastItemCount_ = static_cast<int64_t>(result->size());
                    self->triggerChangeValueForKey("itemCountDescription");
                    self->triggerChangeValueForKey("itemCount");
                    self->triggerChangeValueForKey("isCategoryEmpty");
                }
                // Runs even without a result or a living controller; itemCount needs this call to
                // clear its in-progress flag. It comes after the notifications on purpose: while
                // the flag is still set, observers that read itemCount get lastItemCount_ instead
                // of starting another search, which would notify them again.
                if (completion) completion(result);
            });
        });
}

int64_t CategoryInteractionController::itemCount() {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return 0;
    const int32_t kind = smartViewType();
    if (kind == kAllCat) return 0;
    // A search view without a search text falls through to the count by store below.
    if (kind == kSearchView && cat_ && cat_->search_text()) {
        if (itemsCountingInProgress_) return lastItemCount_;
        itemsCountingInProgress_ = true;
        std::weak_ptr<CategoryInteractionController> weakSelf = weak_from_this();
        itemICInCategoryWithCompletion([weakSelf](auto) {
            if (auto self = weakSelf.lock()) self->itemsCountingInProgress_ = false;
        });
        // The search just started cannot have reported yet, so this is the previous count; the
        // notifications bring the new one.
        return lastItemCount_;
    }
    int64_t count = 0;
    for (const auto& store : listOfContext()) {
        if (!store->moc()) continue;
        count += static_cast<int64_t>(ContextManagement::itemCountInContext(*store, queryPredicateInContext(*store)));
    }
    return count;
}

std::optional<std::string> CategoryInteractionController::itemCountDescription() {
    platform::assertMainQueue();
    if (informationIsNotAvailable()) return std::nullopt;
    const int64_t count = itemCount();
    if (count == 0) return "-";
    if (count < 0) return "...";
    return std::to_string(count);
}

void CategoryInteractionController::setCatOrder(double order) {
    platform::assertMainQueue();
    // An absent ORDER differs from every number and is therefore written, while an equal one
    // leaves the category unmarked.
    if (!cat_ || cat_->ORDER() == order) return;
    cat_->setORDER(order);
    changesOccuredImpactingCatContent(false);
}

double CategoryInteractionController::maxCategoryOrder(const Vault& vault) {
    platform::assertMainQueue();
    // Starting at 0.0 makes the result 0 without categories, or when all orders are negative.
    double highest = 0.0;
    for (const auto& store : vault.stores()->userAvailableFileContext())
        for (const auto& record : store->catICs()) highest = std::max(highest, record->ORDER().value_or(0.0));
    return highest;
}

void CategoryInteractionController::reorderWithPreviousItemICNextItem(
    const std::shared_ptr<CategoryInteractionController>& previous,
    const std::shared_ptr<CategoryInteractionController>& next) {
    platform::assertMainQueue();
    const double after = next ? next->catOrder() : maxCategoryOrder(*vault_) + 1.0;
    // At the top, halfway from 0 to the first category's order, or one below
    // it when that is 0 or less: halving towards 0 would tie with it there,
    // and categories inserted one after the other at the top would lose
    // their order.
    const double before = previous ? previous->catOrder() : (next && after <= 0.0 ? after - 1.0 : 0.0);
    // Between 2 and 3 this gives 2.5; at the end, after a highest order of 4, it gives 4.5; at the
    // top, before 1, it gives 0.5, and before 0 it gives -0.5.
    setCatOrder(before + (after - before) * 0.5);
}

void CategoryInteractionController::moveItemICsAtPosition(
    const std::vector<std::shared_ptr<ItemInterationController>>& itemICs, size_t position) {
    platform::assertMainQueue();
    const auto current = itemICInCategory();
    // The position refers to the list as it was before the move. Position 0 has no previous item,
    // and a position equal to the size has the last item as previous and no next.
    std::shared_ptr<ItemInterationController> previous = position > 0 && position <= current.size()
                                                             ? current[position - 1]
                                                             : nullptr;
    std::shared_ptr<ItemInterationController> next = position < current.size() ? current[position] : nullptr;
    std::vector<std::shared_ptr<ItemInterationController>> reordered;
    for (const auto& moved : itemICs) {
        if (!moved) continue;
        moved->reorderWithPreviousItemICNextItemInCategoryIC(previous, next, *this);
        reordered.push_back(moved);
        // Each moved item becomes the lower neighbour of the following one while next stays the
        // same, which keeps the order of the list given.
        previous = moved;
    }
    // The new orders are saved together (a smart view lists items of several
    // stores); a failure is reported by the batch.
    (void)ItemBatchCommit::commitItemsPerStore(reordered, false);
    for (const auto& moved : reordered) moved->triggerChangeValueForKey("order");
}

namespace {

// Index of the smallest ORDER among the elements' records, the last among
// equals; an element without record counts 0.0.
template <class Element>
int64_t smallestOrderIndex(const std::vector<Element>& elements) {
    platform::assertMainQueue();
    int64_t candidate = -1;
    double smallest = 0.0;
    for (size_t index = 0; index < elements.size(); ++index) {
        auto item = CategoryInteractionController::itemForObject(elements[index]);
        const double order = item ? item->ORDER().value_or(0.0) : 0.0;
        // The first element is taken whatever its order, so the initial 0.0 never competes. Orders
        // 3, 1, 1 give index 2.
        if (candidate < 0 || order <= smallest) {
            candidate = static_cast<int64_t>(index);
            smallest = order;
        }
    }
    // An empty list gives -1, so a caller that uses the result as an index must rule that out
    // first, as importItemsCopyOption does with its loop condition.
    return candidate;
}

}  // namespace

int64_t CategoryInteractionController::indexForSmallestOrderItem(const std::vector<std::shared_ptr<ITEM>>& items) {
    return smallestOrderIndex(items);
}

int64_t CategoryInteractionController::indexForSmallestOrderItem(
    const std::vector<std::shared_ptr<ItemInterationController>>& itemICs) {
    return smallestOrderIndex(itemICs);
}

}  // namespace kestrin
