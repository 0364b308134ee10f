#include "backend-server/BackendStoreQuota.h"
#include "platform/foundation/MutexLock.h"

namespace kestrin::backend {

bool BackendStoreQuota::fits(std::uint64_t bytes) {
    const std::uint64_t used = store_.storedBytes();
    // Written so that nothing overflows: used + reserved_ + bytes <= maxBytes_.
    return bytes <= maxBytes_ && used <= maxBytes_ - bytes && reserved_ <= maxBytes_ - bytes - used;
}

std::optional<BackendStoreQuota::Reservation> BackendStoreQuota::reserve(std::uint64_t bytes) {
    platform::MutexLock lock(mutex_);
    if (!fits(bytes)) {
        // Files past their life may not have been swept yet: only live ones count.
        store_.sweepExpiredFiles();
        if (!fits(bytes)) return std::nullopt;
    }
    reserved_ += bytes;
    return Reservation(this, bytes);
}

void BackendStoreQuota::release(std::uint64_t bytes) {
    platform::MutexLock lock(mutex_);
    reserved_ -= bytes;
}

}  // namespace kestrin::backend
