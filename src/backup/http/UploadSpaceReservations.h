#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

// The declared sizes of the uploads under way on one site, so that uploads
// received side by side are checked against the free space together: each
// is accepted only when it fits beside those already accepted. A
// reservation holds its bytes until it is released or destroyed (the upload
// ended or failed). Any thread; held by shared_ptr, which the reservations
// keep alive.
class UploadSpaceReservations : public std::enable_shared_from_this<UploadSpaceReservations> {
public:
    class Reservation {
    public:
        Reservation() = default;
        ~Reservation() { release(); }
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

        // Gives the bytes back; later calls do nothing.
        void release();

    private:
        friend class UploadSpaceReservations;
        Reservation(std::shared_ptr<UploadSpaceReservations> owner, std::uint64_t bytes)
            : owner_(std::move(owner)), bytes_(bytes) {}
        std::shared_ptr<UploadSpaceReservations> owner_;
        std::uint64_t bytes_ = 0;
    };

    // `bytes` reserved when they fit in `available` (the space uploads may
    // take now) beside the bytes reserved already; nullopt otherwise.
    std::optional<Reservation> reserve(std::uint64_t bytes, std::uint64_t available);

private:
    void giveBack(std::uint64_t bytes);

    platform::Mutex mutex_;
    std::uint64_t reserved_ KESTRIN_GUARDED_BY(mutex_) = 0;
};

}  // namespace kestrin
