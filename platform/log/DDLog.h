#pragma once

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/log/DDLogMessage.h"
#include "platform/log/DDLogger.h"

namespace platform {

// The one logger of the process: components log through it with a level flag
// and it hands each message to every output added. Safe from any thread: a
// message reaches all outputs before the next one starts, so lines of two
// threads never interleave. Never log a secret (passcode, key, decrypted
// content) through it.
class DDLog {
public:
    // Adds an output; adding the same output twice has no effect.
    static void addLogger(std::shared_ptr<DDLogger> logger);
    static void removeLogger(const std::shared_ptr<DDLogger>& logger);
    // Removes every output (tests, shutdown); each is flushed first.
    static void removeAllLoggers();
    static std::vector<std::shared_ptr<DDLogger>> allLoggers();

    // Logs one message, stamped with the current time (platform::Clock) and
    // the calling thread. Without outputs the message is dropped.
    static void log(DDLogFlag flag, int line, std::string message);
    // Flushes every output.
    static void flushLog();

    // The kernel's identifier of the calling thread, in decimal.
    static std::string currentThreadID();
};

}  // namespace platform

// Logging macros: fmt format strings, checked at compile time, e.g.
// DDLogInfo("opened {} stores", count). They record the caller's line.
#define DDLogError(...) \
    ::platform::DDLog::log(::platform::DDLogFlagError, __LINE__, ::fmt::format(__VA_ARGS__))
#define DDLogWarn(...) \
    ::platform::DDLog::log(::platform::DDLogFlagWarning, __LINE__, ::fmt::format(__VA_ARGS__))
#define DDLogInfo(...) \
    ::platform::DDLog::log(::platform::DDLogFlagInfo, __LINE__, ::fmt::format(__VA_ARGS__))
#define DDLogDebug(...) \
    ::platform::DDLog::log(::platform::DDLogFlagDebug, __LINE__, ::fmt::format(__VA_ARGS__))
#define DDLogVerbose(...) \
    ::platform::DDLog::log(::platform::DDLogFlagVerbose, __LINE__, ::fmt::format(__VA_ARGS__))
