#pragma once

#include <cstdint>
#include <optional>

#include "backend-server/BackendRecordStore.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin::backend {

// The bound on the store's size: what it holds (BackendRecordStore::
// storedBytes) plus the bodies in flight never passes `maxBytes`. A body is
// given room before its first byte is read, for its declared length, and
// keeps it until the store has taken it (or it failed), so that two uploads
// at once cannot pass the bound together. Thread-safe; the store must
// outlive it, and it every Reservation.
class BackendStoreQuota {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{8} * 1024 * 1024 * 1024;
    static constexpr const char* kFullMessage = "The service's storage is full. Try again later.";

    BackendStoreQuota(BackendRecordStore& store, std::uint64_t maxBytes) : store_(store), maxBytes_(maxBytes) {}
    BackendStoreQuota(const BackendStoreQuota&) = delete;
    BackendStoreQuota& operator=(const BackendStoreQuota&) = delete;

    // Room held for one body; given back when it goes. Move-only.
    class Reservation {
    public:
        Reservation(Reservation&& other) noexcept : quota_(other.quota_), bytes_(other.bytes_) { other.quota_ = nullptr; }
        Reservation& operator=(Reservation&& other) noexcept {
            if (this != &other) {
                giveBack();
                quota_ = other.quota_;
                bytes_ = other.bytes_;
                other.quota_ = nullptr;
            }
            return *this;
        }
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;
        ~Reservation() { giveBack(); }

    private:
        friend class BackendStoreQuota;
        Reservation(BackendStoreQuota* quota, std::uint64_t bytes) : quota_(quota), bytes_(bytes) {}
        void giveBack() {
            if (quota_) quota_->release(bytes_);
            quota_ = nullptr;
        }
        BackendStoreQuota* quota_;
        std::uint64_t bytes_;
    };

    // Room for a body of `bytes`; nullopt when the store's bytes, the bodies
    // in flight and these would pass the bound even once the files past
    // their end of life are swept.
    std::optional<Reservation> reserve(std::uint64_t bytes);
    std::uint64_t maxBytes() const { return maxBytes_; }

private:
    void release(std::uint64_t bytes);
    bool fits(std::uint64_t bytes) KESTRIN_REQUIRES(mutex_);

    BackendRecordStore& store_;
    const std::uint64_t maxBytes_;
    platform::Mutex mutex_;
    std::uint64_t reserved_ KESTRIN_GUARDED_BY(mutex_) = 0;
};

}  // namespace kestrin::backend
