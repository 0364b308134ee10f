#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Date.h"

// Times the steps of a long operation and writes one console line per step.
class TimeWatcher {
public:
    // Starts the watch now; `context` prefixes every line.
    explicit TimeWatcher(std::string context);

    // The shared way callers ask for a watcher: it answers none, so their step
    // logs print nothing (callers test the pointer before logging).
    static std::shared_ptr<TimeWatcher> timeWatcherInContext(const std::string& context);

    // Writes "<context>: <step>: <seconds since start>-<seconds since the last
    // log>" to the console (stderr), then counts the next step from now.
    void logTimeSinceLastLogWithStep(const std::string& step);

    const platform::Date& startTime() const { return startTime_; }
    const platform::Date& lastLogTime() const { return lastLogTime_; }
    const std::string& context() const { return context_; }

private:
    platform::Date startTime_;
    platform::Date lastLogTime_;
    std::string context_;
};
