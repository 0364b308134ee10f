#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/log/DDLogger.h"

namespace spdlog::sinks {
template <typename Mutex>
class rotating_file_sink;
}
namespace spdlog::details {
struct null_mutex;
}

namespace platform {

// The file output: lines go to "<logsDirectory>/<fileName>" ("kestrin.log"),
// which is rolled when a line would take it past the maximum size, on the
// first line written once it is older than the rolling frequency, and on
// request. Rolling renames it to "kestrin.1.log" (older rolled files move up
// one number; those past the maximum number are deleted) and starts an empty
// file. A file's age counts from when this logger opened or started it, on the
// platform clock, so tests can move time by hand. Every line is flushed at
// once, so the files hold everything logged before a crash.
class DDFileLogger : public DDLogger {
public:
    static constexpr std::uint64_t kDefaultMaximumFileSize = 1024 * 1024;
    static constexpr double kDefaultRollingFrequency = 60 * 60 * 24;
    static constexpr std::size_t kDefaultMaximumNumberOfLogFiles = 5;
    static constexpr const char* kDefaultFileName = "kestrin.log";

    // Logs into the device's log folder, Library/Caches/Logs.
    DDFileLogger();
    // Logs into the given folder, created on the first write when missing.
    explicit DDFileLogger(std::filesystem::path logsDirectory,
                          std::string fileName = kDefaultFileName);
    ~DDFileLogger() override;
    DDFileLogger(const DDFileLogger&) = delete;
    DDFileLogger& operator=(const DDFileLogger&) = delete;

    // Library/Caches/Logs in the current device folder.
    static std::filesystem::path defaultLogsDirectory();

    // A size of 0 turns size rolling off.
    void setMaximumFileSize(std::uint64_t bytes);
    std::uint64_t maximumFileSize() const;
    // A frequency of 0 or less turns time rolling off.
    void setRollingFrequency(double seconds);
    double rollingFrequency() const;
    // How many rolled files are kept besides the current one (at least 1).
    void setMaximumNumberOfLogFiles(std::size_t count);
    std::size_t maximumNumberOfLogFiles() const;

    // Rolls the current file now when it holds anything; the next line starts
    // a new file.
    void rollLogFile();

    void logMessage(const DDLogMessage& message) override;
    void flush() override;

    const std::filesystem::path& logsDirectory() const { return logsDirectory_; }
    // The file being written.
    std::filesystem::path currentLogFilePath() const;
    // The log files that exist, oldest first (rolled files, then the current one).
    std::vector<std::filesystem::path> sortedLogFilePaths() const;

private:
    using Sink = spdlog::sinks::rotating_file_sink<spdlog::details::null_mutex>;

    // Opens the current file, rolling it first when a roll was requested;
    // answers false and reports once on standard error when it cannot.
    bool openLocked() KESTRIN_REQUIRES(mutex_);
    void reportFailureLocked(const char* what) KESTRIN_REQUIRES(mutex_);
    std::filesystem::path archivePath(std::size_t index) const;

    const std::filesystem::path logsDirectory_;
    const std::string fileName_;

    mutable Mutex mutex_;
    std::unique_ptr<Sink> sink_ KESTRIN_GUARDED_BY(mutex_);
    std::uint64_t maximumFileSize_ KESTRIN_GUARDED_BY(mutex_) = kDefaultMaximumFileSize;
    double rollingFrequency_ KESTRIN_GUARDED_BY(mutex_) = kDefaultRollingFrequency;
    std::size_t maximumNumberOfLogFiles_ KESTRIN_GUARDED_BY(mutex_) = kDefaultMaximumNumberOfLogFiles;
    double openedAt_ KESTRIN_GUARDED_BY(mutex_) = 0;
    bool rollRequested_ KESTRIN_GUARDED_BY(mutex_) = false;
    bool hasOpened_ KESTRIN_GUARDED_BY(mutex_) = false;
    bool failureReported_ KESTRIN_GUARDED_BY(mutex_) = false;
};

}  // namespace platform
