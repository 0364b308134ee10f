#pragma once

#include <atomic>
#include <string>
#include <optional>

namespace kestrin::backend {

// The server's clock: the system's time, moved on by whatever a controller
// advanced it by. Times are seconds since 1970 (UTC); their text is ISO 8601
// with milliseconds ("2026-12-16T15:22:20.000Z"). Thread-safe.
class BackendServerClock {
public:
    double now() const;
    void advance(double seconds);

    static std::string format(double seconds);
    // The seconds of a text written by format (a "Z" time, milliseconds
    // optional); nullopt for any other text.
    static std::optional<double> parse(const std::string& text);

private:
    std::atomic<double> offset_{0};
};

}  // namespace kestrin::backend
