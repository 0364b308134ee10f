/*
 * Keeps one process-wide delegate in a shared slot. The slot is built on first use, so
 * installation works even during static initialisation.
 */
#include "store/ItemFileChangeDelegate.h"

#include "common/SharedSlot.h"

namespace kestrin {

namespace {

SharedSlot<ItemFileChangeDelegate>& slot() {
    static SharedSlot<ItemFileChangeDelegate> installed;
    return installed;
}

}  // namespace

void ItemFileChangeDelegate::setShared(std::shared_ptr<ItemFileChangeDelegate> delegate) { slot().set(std::move(delegate)); }

std::shared_ptr<ItemFileChangeDelegate> ItemFileChangeDelegate::shared() { return slot().get(); }

}  // namespace kestrin
