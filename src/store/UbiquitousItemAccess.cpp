/*
 * Holds the process-wide access pointer behind one mutex, both created on first use.
 */
#include "store/UbiquitousItemAccess.h"

#include <mutex>

namespace kestrin {

namespace {

std::mutex& accessMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UbiquitousItemAccess>& accessSlot() {
    static std::shared_ptr<UbiquitousItemAccess> access;
    return access;
}

}  // namespace

void UbiquitousItemAccess::registerAccess(std::shared_ptr<UbiquitousItemAccess> access) {
    std::lock_guard lock(accessMutex());
    accessSlot() = std::move(access);
}

std::shared_ptr<UbiquitousItemAccess> UbiquitousItemAccess::registered() {
    std::lock_guard lock(accessMutex());
    // The copy is made under the lock, so the caller's access stays alive even if another one is
    // registered meanwhile.
    return accessSlot();
}

}  // namespace kestrin
