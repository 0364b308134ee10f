/*
 * Writes log lines to a console stream through a colour-capable spdlog sink. Each flag maps to a
 * sink level, and that level selects both the colour code held by the sink and an entry in a table
 * shared with the line formatter. The formatter marks a line for colouring only when its entry is
 * set, while the sink's colour mode decides whether codes are written at all. Colours can
 * therefore be set before or after they are enabled.
 */
#include "platform/log/DDTTYLogger.h"

#include <cmath>
#include <exception>
#include <string>

#include <fmt/format.h>
#include <spdlog/details/console_globals.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/ansicolor_sink.h>

#include "platform/foundation/MutexLock.h"

namespace platform {
namespace {

static_assert(spdlog::level::n_levels == 7, "coloredLevels_ holds one entry per level");

// Gives the five flags five different levels, so each keeps its own colour; verbose takes the
// default branch.
spdlog::level::level_enum levelForFlag(DDLogFlag flag) {
    switch (flag) {
        case DDLogFlagError: return spdlog::level::err;
        case DDLogFlagWarning: return spdlog::level::warn;
        case DDLogFlagInfo: return spdlog::level::info;
        case DDLogFlagDebug: return spdlog::level::debug;
        default: return spdlog::level::trace;
    }
}

// The nearest colour of the 256-colour terminal palette: terminals that show
// colours at all show these, unlike 24-bit colours.
std::string terminalForegroundCode(DDColor color) {
    const auto step = [](std::uint8_t value) {
        return static_cast<int>(std::lround(value * 5 / 255.0));
    };
    // The palette's 6x6x6 colour cube starts at index 16, with red weighing 36, green 6 and blue
    // 1. For example, red 255, green 128, blue 0 gives steps 5, 3 and 0, so 16 + 180 + 18 = 214.
    const int index = 16 + 36 * step(color.red) + 6 * step(color.green) + step(color.blue);
    return fmt::format("\033[38;5;{}m", index);
}

// Writes the line as it is, and marks it as the colour range only when its
// level has a colour, so that uncoloured lines carry no codes at all.
class ConsoleLineFormatter : public spdlog::formatter {
public:
    explicit ConsoleLineFormatter(std::shared_ptr<const std::array<bool, 7>> coloredLevels)
        : coloredLevels_(std::move(coloredLevels)) {}

    void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& dest) override {
        dest.append(message.payload.data(), message.payload.data() + message.payload.size());
        // The sink colours only a non-empty range, so leaving it unset yields a plain line. The
        // range ends before the line end, which stays outside the colour codes.
        if ((*coloredLevels_)[static_cast<std::size_t>(message.level)]) {
            message.color_range_start = 0;
            message.color_range_end = message.payload.size();
        }
        dest.push_back('\n');
    }

    std::unique_ptr<spdlog::formatter> clone() const override {
        // The copy shares the same table, so it also sees colours set later.
        return std::make_unique<ConsoleLineFormatter>(coloredLevels_);
    }

private:
    std::shared_ptr<const std::array<bool, 7>> coloredLevels_;
};

}  // namespace

DDTTYLogger::DDTTYLogger() : DDTTYLogger(stderr) {}

DDTTYLogger::DDTTYLogger(std::FILE* stream, bool treatAsTerminal)
    : sink_(std::make_unique<Sink>(stream, spdlog::color_mode::never)),
      coloredLevels_(std::make_shared<std::array<bool, 7>>()),
      treatAsTerminal_(treatAsTerminal) {
    // The sink starts in mode never, matching colorsEnabled_, which is false until changed.
    sink_->set_formatter(std::make_unique<ConsoleLineFormatter>(coloredLevels_));
}

DDTTYLogger::~DDTTYLogger() = default;

void DDTTYLogger::setColorsEnabled(bool enabled) {
    MutexLock lock(mutex_);
    colorsEnabled_ = enabled;
    applyColorModeLocked();
}

bool DDTTYLogger::colorsEnabled() const {
    MutexLock lock(mutex_);
    return colorsEnabled_;
}

void DDTTYLogger::setForegroundColor(DDColor color, DDLogFlag flag) {
    MutexLock lock(mutex_);
    const auto level = levelForFlag(flag);
    sink_->set_color(level, terminalForegroundCode(color));
    (*coloredLevels_)[static_cast<std::size_t>(level)] = true;
}

void DDTTYLogger::applyColorModeLocked() {
    mutex_.assertHeld();
    if (!colorsEnabled_) {
        sink_->set_color_mode(spdlog::color_mode::never);
    } else {
        // Automatic leaves it to spdlog to check that the stream is a colour terminal; always
        // skips that check.
        sink_->set_color_mode(treatAsTerminal_ ? spdlog::color_mode::always
                                               : spdlog::color_mode::automatic);
    }
}

void DDTTYLogger::logMessage(const DDLogMessage& message) {
    // The line is made before mutex_ is taken, so a custom formatter does not run under this lock.
    const std::string line = lineForMessage(message);
    MutexLock lock(mutex_);
    try {
        sink_->log(spdlog::details::log_msg(spdlog::string_view_t(), levelForFlag(message.flag), line));
    } catch (const std::exception&) {
        // A console that cannot be written loses the line; there is nowhere to say so.
    }
}

void DDTTYLogger::flush() {
    MutexLock lock(mutex_);
    sink_->flush();
}

}  // namespace platform
