/*
 * Keeps the one installed delegate in a function-local slot, built on first use, which setShared
 * and shared both go through.
 */
#include "store/StoreStartDelegate.h"

#include "common/SharedSlot.h"

namespace kestrin {

namespace {

SharedSlot<StoreStartDelegate>& slot() {
    static SharedSlot<StoreStartDelegate> installed;
    return installed;
}

}  // namespace

void StoreStartDelegate::setShared(std::shared_ptr<StoreStartDelegate> delegate) { slot().set(std::move(delegate)); }

std::shared_ptr<StoreStartDelegate> StoreStartDelegate::shared() { return slot().get(); }

}  // namespace kestrin
