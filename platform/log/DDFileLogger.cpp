#include "platform/log/DDFileLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>

#include <spdlog/details/log_msg.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {

DDFileLogger::DDFileLogger() : DDFileLogger(defaultLogsDirectory()) {}

DDFileLogger::DDFileLogger(std::filesystem::path logsDirectory, std::string fileName)
    : logsDirectory_(std::move(logsDirectory)), fileName_(std::move(fileName)) {}

DDFileLogger::~DDFileLogger() = default;

std::filesystem::path DDFileLogger::defaultLogsDirectory() {
    return DeviceFolder::caches() / "Logs";
}

void DDFileLogger::setMaximumFileSize(std::uint64_t bytes) {
    MutexLock lock(mutex_);
    maximumFileSize_ = bytes;
    // The size and the number of files are fixed when the file is opened:
    // reopen it (same file, same age) on the next line.
    if (sink_) sink_.reset();
}

std::uint64_t DDFileLogger::maximumFileSize() const {
    MutexLock lock(mutex_);
    return maximumFileSize_;
}

void DDFileLogger::setRollingFrequency(double seconds) {
    MutexLock lock(mutex_);
    rollingFrequency_ = seconds;
}

double DDFileLogger::rollingFrequency() const {
    MutexLock lock(mutex_);
    return rollingFrequency_;
}

void DDFileLogger::setMaximumNumberOfLogFiles(std::size_t count) {
    MutexLock lock(mutex_);
    maximumNumberOfLogFiles_ = std::max<std::size_t>(count, 1);
    if (sink_) sink_.reset();
}

std::size_t DDFileLogger::maximumNumberOfLogFiles() const {
    MutexLock lock(mutex_);
    return maximumNumberOfLogFiles_;
}

void DDFileLogger::rollLogFile() {
    MutexLock lock(mutex_);
    rollRequested_ = true;
    openLocked();
}

void DDFileLogger::logMessage(const DDLogMessage& message) {
    const std::string line = lineForMessage(message);
    MutexLock lock(mutex_);
    const bool tooOld = hasOpened_ && rollingFrequency_ > 0 &&
                        Clock::now() - openedAt_ >= rollingFrequency_;
    if (tooOld) rollRequested_ = true;
    if ((!sink_ || rollRequested_) && !openLocked()) return;
    try {
        sink_->log(spdlog::details::log_msg(spdlog::string_view_t(), spdlog::level::info, line));
        sink_->flush();
    } catch (const std::exception& error) {
        reportFailureLocked(error.what());
    }
}

void DDFileLogger::flush() {
    MutexLock lock(mutex_);
    if (!sink_) return;
    try {
        sink_->flush();
    } catch (const std::exception& error) {
        reportFailureLocked(error.what());
    }
}

std::filesystem::path DDFileLogger::currentLogFilePath() const {
    return logsDirectory_ / fileName_;
}

std::filesystem::path DDFileLogger::archivePath(std::size_t index) const {
    return Sink::calc_filename(currentLogFilePath().string(), index);
}

std::vector<std::filesystem::path> DDFileLogger::sortedLogFilePaths() const {
    std::size_t archives;
    {
        MutexLock lock(mutex_);
        archives = maximumNumberOfLogFiles_;
    }
    std::vector<std::filesystem::path> paths;
    std::error_code ignored;
    for (std::size_t index = archives; index > 0; --index) {
        auto path = archivePath(index);
        if (std::filesystem::is_regular_file(path, ignored)) paths.push_back(std::move(path));
    }
    auto current = currentLogFilePath();
    if (std::filesystem::is_regular_file(current, ignored)) paths.push_back(std::move(current));
    return paths;
}

bool DDFileLogger::openLocked() {
    mutex_.assertHeld();
    const bool roll = rollRequested_;
    const bool keepAge = sink_ == nullptr && hasOpened_ && !roll;
    sink_.reset();
    rollRequested_ = false;

    spdlog::file_event_handlers handlers;
    // Called on every (re)open of the current file, among them the rolls by
    // size inside the sink: a new file starts a new age.
    // Log files are owner-only whatever the umask: a new file is made 0600
    // before the sink opens it, and an older one is narrowed when opened.
    handlers.before_open = [](const spdlog::filename_t& name) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    };
    handlers.after_open = [this](const spdlog::filename_t&, std::FILE* file) KESTRIN_REQUIRES(mutex_) {
        if (file) ::fchmod(::fileno(file), 0600);
        openedAt_ = Clock::now();
    };
    const double previousAge = openedAt_;
    const std::size_t maximumSize = maximumFileSize_ == 0
                                        ? std::numeric_limits<std::size_t>::max()
                                        : static_cast<std::size_t>(maximumFileSize_);
    // The log folder is made here, owner-only, before the sink would make it
    // with the umask's mode.
    NSFileManager::createDirectoryAtPath(logsDirectory_);
    try {
        sink_ = std::make_unique<Sink>(currentLogFilePath().string(), maximumSize,
                                       maximumNumberOfLogFiles_, roll, handlers);
        sink_->set_pattern("%v");
    } catch (const std::exception& error) {
        sink_.reset();
        reportFailureLocked(error.what());
        return false;
    }
    // Reopening after a change of settings continues the same file.
    if (keepAge) openedAt_ = previousAge;
    hasOpened_ = true;
    return true;
}

void DDFileLogger::reportFailureLocked(const char* what) {
    mutex_.assertHeld();
    if (failureReported_) return;
    failureReported_ = true;
    // Not through DDLog: this output is inside a logging call.
    std::fprintf(stderr, "The log file %s cannot be written: %s\n",
                 currentLogFilePath().c_str(), what);
}

}  // namespace platform
