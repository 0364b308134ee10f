#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/log/DDLogger.h"

namespace spdlog::sinks {
template <typename ConsoleMutex>
class ansicolor_sink;
}
namespace spdlog::details {
struct console_mutex;
}

namespace platform {

// A foreground colour of console lines.
struct DDColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The console output: one line per message on the standard error stream.
// With colours on, a line whose flag has a colour is wrapped in terminal
// colour codes, and only when the stream is a colour terminal.
class DDTTYLogger : public DDLogger {
public:
    // Writes to the process's standard error stream.
    DDTTYLogger();
    // Writes to the given stream, which must outlive the logger. A stream
    // treated as a terminal gets colour codes even when it is not one (tests).
    explicit DDTTYLogger(std::FILE* stream, bool treatAsTerminal = false);
    ~DDTTYLogger() override;
    DDTTYLogger(const DDTTYLogger&) = delete;
    DDTTYLogger& operator=(const DDTTYLogger&) = delete;

    // Colours are off until turned on.
    void setColorsEnabled(bool enabled);
    bool colorsEnabled() const;
    // The colour of the lines of one flag; flags without one stay uncoloured.
    void setForegroundColor(DDColor color, DDLogFlag flag);

    void logMessage(const DDLogMessage& message) override;
    void flush() override;

private:
    using Sink = spdlog::sinks::ansicolor_sink<spdlog::details::console_mutex>;

    void applyColorModeLocked() KESTRIN_REQUIRES(mutex_);

    mutable Mutex mutex_;
    std::unique_ptr<Sink> sink_ KESTRIN_GUARDED_BY(mutex_);
    // Which of the sink's levels have a colour; shared with the sink's line
    // formatter, and only touched under mutex_.
    std::shared_ptr<std::array<bool, 7>> coloredLevels_ KESTRIN_GUARDED_BY(mutex_);
    const bool treatAsTerminal_;
    bool colorsEnabled_ KESTRIN_GUARDED_BY(mutex_) = false;
};

}  // namespace platform
