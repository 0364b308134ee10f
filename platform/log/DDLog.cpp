/*
 * Keeps one process-wide list of outputs behind a single mutex and passes each message to them in
 * the order they were added. The logging thread builds the entry first, then holds the mutex while
 * the outputs write, so a slow output holds up other logging threads. The mutex is not recursive:
 * an output must not call back into this class while it writes or flushes.
 */
#include "platform/log/DDLog.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

struct LogState {
    // Held while a message goes to the outputs, so that outputs see one
    // message at a time and in the same order.
    std::mutex mutex;
    std::vector<std::shared_ptr<DDLogger>> loggers;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds a ready list.
    static LogState s;
    return s;
}

}  // namespace

void DDLog::addLogger(std::shared_ptr<DDLogger> logger) {
    if (!logger) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.loggers.begin(), s.loggers.end(), logger) != s.loggers.end()) return;
    s.loggers.push_back(std::move(logger));
}

void DDLog::removeLogger(const std::shared_ptr<DDLogger>& logger) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const auto found = std::find(s.loggers.begin(), s.loggers.end(), logger);
    if (found == s.loggers.end()) return;
    (*found)->flush();
    s.loggers.erase(found);
}

void DDLog::removeAllLoggers() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& logger : s.loggers) logger->flush();
    s.loggers.clear();
}

std::vector<std::shared_ptr<DDLogger>> DDLog::allLoggers() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.loggers;
}

void DDLog::log(DDLogFlag flag, int line, std::string message) {
    DDLogMessage entry;
    entry.flag = flag;
    entry.message = std::move(message);
    entry.line = line;
    // Stamped before the lock is taken, so when threads compete, entries can reach the outputs
    // slightly out of time order.
    entry.timestamp = Date::now();
    entry.threadID = currentThreadID();

    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& logger : s.loggers) logger->logMessage(entry);
}

void DDLog::flushLog() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& logger : s.loggers) logger->flush();
}

std::string DDLog::currentThreadID() {
    return std::to_string(static_cast<long long>(gettid()));
}

}  // namespace platform
