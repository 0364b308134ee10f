#include "platform/foundation/PropertyListScalarText.h"

#include <time.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Property-list dates count from 2001-01-01, this many seconds after 1970.
constexpr int64_t kReferenceDateSince1970 = 978307200;

// The library prints a real with 17 significant digits in the C locale's
// form ("%.17g"); a zero of either sign is "0.0".
std::string realText(double real) {
    if (real == 0.0) return "0.0";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, real, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

// The library adds the microseconds to the seconds, truncates the sum towards
// zero and prints that second in UTC.
std::optional<std::string> dateText(const Date& date) {
    const auto parts = PropertyListScalarText::dateParts(date);
    const double kept = static_cast<double>(parts.seconds) + static_cast<double>(parts.micros) / 1000000;
    const time_t since1970 = static_cast<time_t>(static_cast<int64_t>(kept) + kReferenceDateSince1970);
    struct tm broken {};
    if (!gmtime_r(&since1970, &broken)) return std::nullopt;
    char buffer[32];
    const size_t length = strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &broken);
    if (length == 0) return std::nullopt;
    return std::string(buffer, length);
}

}  // namespace

PropertyListScalarText::DateParts PropertyListScalarText::dateParts(const Date& date) {
    const double since2001 = date.timeIntervalSinceReferenceDate();
    double whole = std::floor(since2001);
    auto micros = static_cast<int32_t>(std::llround((since2001 - whole) * 1e6));
    if (micros >= 1000000) {
        whole += 1;
        micros -= 1000000;
    }
    const double clamped =
        std::fmax(std::fmin(whole, std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::min());
    return {static_cast<int32_t>(clamped), micros};
}

std::optional<std::string> PropertyListScalarText::element(const Value& value) {
    if (value.type() == Value::Type::Real) {
        const double real = *value.real();
        if (!std::isfinite(real)) return std::nullopt;
        return "<real>" + realText(real) + "</real>";
    }
    if (const Date* date = value.date()) {
        auto text = dateText(*date);
        if (!text) return std::nullopt;
        return "<date>" + *text + "</date>";
    }
    return std::nullopt;
}

}  // namespace platform
