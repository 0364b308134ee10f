/*
 * Moves unsaved changes out of a managed object context and later back into the same one. Both
 * setAside forms ask the context which changes belong to the given records, and keep what it hands
 * over together with a weak reference to it, which restore uses.
 */
#include "items/ItemSetAsideChanges.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

ItemSetAsideChanges::ItemSetAsideChanges(std::weak_ptr<platform::NSManagedObjectContext> context,
                                         platform::NSManagedObjectContext::SetAsideChanges changes)
    : context_(std::move(context)), changes_(std::move(changes)) {}

std::unique_ptr<ItemSetAsideChanges> ItemSetAsideChanges::setAside(
    const std::shared_ptr<platform::NSManagedObject>& item) {
    platform::assertMainQueue();
    auto context = item ? item->managedObjectContext() : nullptr;
    if (!context) return nullptr;
    auto changes = context->setAsideChanges(context->changesBelongingTo(item));
    if (changes.empty()) return nullptr;
    return std::make_unique<ItemSetAsideChanges>(context, std::move(changes));
}

std::unique_ptr<ItemSetAsideChanges> ItemSetAsideChanges::setAside(
    const std::vector<std::shared_ptr<platform::NSManagedObject>>& items) {
    platform::assertMainQueue();
    // The first record decides the context for the whole list; an empty list or a null first
    // record gives nullptr.
    auto context = items.empty() || !items.front() ? nullptr : items.front()->managedObjectContext();
    if (!context) return nullptr;
    auto changes = context->setAsideChanges(context->changesBelongingTo(items));
    if (changes.empty()) return nullptr;
    return std::make_unique<ItemSetAsideChanges>(context, std::move(changes));
}

void ItemSetAsideChanges::restore() {
    platform::assertMainQueue();
    auto context = context_.lock();
    if (!context) return;
    context->restoreChanges(std::move(changes_));
    // After the move the member is set to an empty set, so a second restore has nothing left to
    // put back.
    changes_ = {};
}

}  // namespace kestrin
