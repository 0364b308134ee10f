/*
 * Splits an interval by flooring it separately to whole hours, minutes and seconds, then
 * subtracting the larger total from the smaller one. For 3725 s the totals are 1, 62 and 3725,
 * which leaves 1, 2 and 5.
 */
#include "ZMExtensions/Double+TimeInterval.h"

#include <cmath>

namespace zm {
namespace {

// Keeps every total and product below within a signed 64-bit integer.
double bounded(double interval) {
    if (std::isnan(interval)) return 0;
    // Converting a double outside the int64_t range is undefined, so infinities must be cut here
    // too.
    constexpr double kLimit = 0x1p62;
    return interval > kLimit ? kLimit : (interval < -kLimit ? -kLimit : interval);
}

std::string padded(int64_t value) { return (value <= 9 ? "0" : "") + std::to_string(value); }

}  // namespace

int64_t hours(double interval) { return static_cast<int64_t>(std::floor(bounded(interval) / 60 / 60)); }

int64_t hourComponent(double interval) { return hours(interval) % 24; }

int64_t minutes(double interval) { return static_cast<int64_t>(std::floor(bounded(interval) / 60)); }

// For -1 s this is -1 - 60 * -1 = 59.
int64_t minuteComponent(double interval) { return minutes(interval) - 60 * hours(interval); }

int64_t seconds(double interval) { return static_cast<int64_t>(std::floor(bounded(interval))); }

int64_t secondComponent(double interval) { return seconds(interval) - 60 * minutes(interval); }

std::string getFormattedInterval(double interval) {
    return padded(hourComponent(interval)) + ":" + padded(minuteComponent(interval)) + ":" +
           padded(secondComponent(interval));
}

}  // namespace zm
