/*
 * Keeps time as the system clock plus an atomic offset, so advance shifts later results of now
 * without touching the system's time. format and parse do not use that offset: they convert
 * between seconds and text through gmtime_r and its inverse timegm, so the machine's time zone
 * plays no part.
 */
#include "backend-server/BackendServerClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace kestrin::backend {

double BackendServerClock::now() const {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() + offset_.load();
}

void BackendServerClock::advance(double seconds) {
    double current = offset_.load();
    // A failed exchange loads the newest offset into current, so the sum is worked out anew and no
    // advance is lost: from 10, adding 5 and 3 at once ends at 18.
    while (!offset_.compare_exchange_weak(current, current + seconds)) {
    }
}

std::string BackendServerClock::format(double seconds) {
    // Unlike a cast, floor also rounds down before 1970: -0.5 becomes second -1 plus 500
    // milliseconds.
    const double whole = std::floor(seconds);
    const auto time = static_cast<std::time_t>(whole);
    const int millis = static_cast<int>(std::lround((seconds - whole) * 1000.0)) % 1000;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text;
}

std::optional<double> BackendServerClock::parse(const std::string& text) {
    // "YYYY-MM-DDTHH:MM:SSZ" or with ".mmm" before the "Z".
    if (text.size() != 20 && text.size() != 24) return std::nullopt;
    const std::string pattern = text.size() == 20 ? "dddd-dd-ddTdd:dd:ddZ" : "dddd-dd-ddTdd:dd:dd.dddZ";
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // Once each character fits the pattern, stoi below sees digits only and cannot throw.
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) return std::nullopt;
    }
    auto number = [&text](size_t at, size_t length) { return std::stoi(text.substr(at, length)); };
    std::tm parts{};
    parts.tm_year = number(0, 4) - 1900;
    parts.tm_mon = number(5, 2) - 1;
    parts.tm_mday = number(8, 2);
    parts.tm_hour = number(11, 2);
    parts.tm_min = number(14, 2);
    parts.tm_sec = number(17, 2);
    // Second 60 is let through, as in a leap second; timegm counts it as the first second of the
    // next minute.
    if (parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 ||
        parts.tm_sec > 60) {
        return std::nullopt;
    }
    const double millis = text.size() == 24 ? number(20, 3) / 1000.0 : 0.0;
    return static_cast<double>(timegm(&parts)) + millis;
}

}  // namespace kestrin::backend
