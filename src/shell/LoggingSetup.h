#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/DDFileLogger.h"
#include "platform/log/DDTTYLogger.h"

namespace kestrin {

// The log outputs of the app, set up once at start-up, file first.

inline constexpr std::uint64_t kLogMaximumFileSize = 1048576;
inline constexpr double kLogRollingFrequency = 86400;
inline constexpr std::size_t kLogMaximumNumberOfLogFiles = 1;

// Adds the file output in the device's log folder: files of at most 1 MiB,
// rolled daily, one rolled file kept. The current file is rolled at once, so
// every launch starts a new file. Answers the output, kept by the app.
std::shared_ptr<platform::DDFileLogger> initLogging();

// The most characters of log a crash report carries: the newest ones.
inline constexpr std::size_t kCrashReportLogCharacters = 5242880;

// The log attached to a crash report: the files given (oldest first) joined
// as UTF-8 text, cut to its last `limit` characters; nothing when it is empty.
// A file that cannot be read is left out.
std::optional<std::string> crashReportLog(const std::vector<std::filesystem::path>& files,
                                          std::size_t limit = kCrashReportLogCharacters);

// Whether this is a store build, which logs to the file only: a release build
// (NDEBUG) or one configured with KESTRIN_STORE_BUILD.
bool isStoreBuild();

// Outside a store build, adds the console output with PSDDFormatter lines and
// colours on (red errors, orange warnings, green information) and answers it;
// in a store build adds nothing and answers empty.
std::shared_ptr<platform::DDTTYLogger> addConsoleLogging(bool storeBuild = isStoreBuild());

}  // namespace kestrin
