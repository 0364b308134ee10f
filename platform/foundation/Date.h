#pragma once

#include <compare>

namespace platform {

// A point in time, counted in seconds since 1970-01-01 00:00:00 UTC.
// Dates compare by their instant; sub-second precision is kept.
class Date {
public:
    Date() = default;
    static Date now();
    static Date fromTimeIntervalSince1970(double seconds) { return Date(seconds); }
    // Seconds since 2001-01-01 00:00:00 UTC, the reference of property-list dates.
    static Date fromTimeIntervalSinceReferenceDate(double seconds) {
        return Date(seconds + kReferenceDateOffset);
    }
    static Date distantPast() { return Date(-62135769600.0); }
    static Date distantFuture() { return Date(64092211200.0); }

    double timeIntervalSince1970() const { return seconds_; }
    double timeIntervalSinceReferenceDate() const { return seconds_ - kReferenceDateOffset; }
    double timeIntervalSinceDate(const Date& other) const { return seconds_ - other.seconds_; }
    double timeIntervalSinceNow() const { return seconds_ - now().seconds_; }
    Date dateByAddingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    auto operator<=>(const Date&) const = default;

    static constexpr double kReferenceDateOffset = 978307200.0;

private:
    explicit Date(double seconds) : seconds_(seconds) {}
    double seconds_ = 0;
};

}  // namespace platform
