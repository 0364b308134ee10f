/*
 * Keeps one finder for the whole process in a function-local slot, created on first use, which
 * setShared fills and shared reads.
 */
#include "items/PasswordReuse.h"

#include "common/SharedSlot.h"

namespace kestrin {

namespace {

SharedSlot<PasswordReuse>& reuseSlot() {
    static SharedSlot<PasswordReuse> installed;
    return installed;
}

}  // namespace

void PasswordReuse::setShared(std::shared_ptr<PasswordReuse> finder) { reuseSlot().set(std::move(finder)); }

std::shared_ptr<PasswordReuse> PasswordReuse::shared() { return reuseSlot().get(); }

}  // namespace kestrin
