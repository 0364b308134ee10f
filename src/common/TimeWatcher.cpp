/*
 * Measures elapsed time from two marks, the start and the previous log.
 */
#include "common/TimeWatcher.h"

#include <cstdio>
#include <utility>

TimeWatcher::TimeWatcher(std::string context)
    : startTime_(platform::Date::now()), lastLogTime_(startTime_), context_(std::move(context)) {}

std::shared_ptr<TimeWatcher> TimeWatcher::timeWatcherInContext(const std::string&) { return nullptr; }

void TimeWatcher::logTimeSinceLastLogWithStep(const std::string& step) {
    // One clock reading serves both differences and the next mark, so no time is lost between
    // steps: logs at 2 and 5 seconds give 2-2, then 5-3.
    const platform::Date now = platform::Date::now();
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%f-%f", now.timeIntervalSinceDate(startTime_),
                  now.timeIntervalSinceDate(lastLogTime_));
    const std::string line = context_ + ": " + step + ": " + seconds + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    lastLogTime_ = now;
}
