/*
 * Keeps one mutex-guarded total of promised bytes: reserving adds to it and hands out a move-only
 * token, whose release subtracts the same amount once.
 */
#include "backup/http/UploadSpaceReservations.h"
#include "platform/foundation/MutexLock.h"

namespace kestrin {

UploadSpaceReservations::Reservation::Reservation(Reservation&& other) noexcept
    : owner_(std::move(other.owner_)), bytes_(other.bytes_) {
    other.bytes_ = 0;
}

UploadSpaceReservations::Reservation& UploadSpaceReservations::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        // The bytes held so far go back first, or they would stay counted for good.
        release();
        owner_ = std::move(other.owner_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

void UploadSpaceReservations::Reservation::release() {
    if (owner_) owner_->giveBack(bytes_);
    owner_.reset();
    bytes_ = 0;
}

std::optional<UploadSpaceReservations::Reservation> UploadSpaceReservations::reserve(std::uint64_t bytes,
                                                                                     std::uint64_t available) {
    platform::MutexLock lock(mutex_);
    // Subtracting instead of adding avoids overflow, and the first test keeps the subtraction from
    // wrapping when free space has dropped below the total. With 100 available and 70 reserved, 30
    // fits and 31 does not.
    if (reserved_ > available || bytes > available - reserved_) return std::nullopt;
    reserved_ += bytes;
    return Reservation(shared_from_this(), bytes);
}

void UploadSpaceReservations::giveBack(std::uint64_t bytes) {
    platform::MutexLock lock(mutex_);
    reserved_ -= bytes;
}

}  // namespace kestrin
