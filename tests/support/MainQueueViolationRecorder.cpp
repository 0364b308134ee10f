/*
 * Installs a process-wide handler that appends each violation to a list under a mutex, and removes
 * it on destruction. Readers work on copies, so they do not hold up a reporting thread.
 */
#include "tests/support/MainQueueViolationRecorder.h"

#include <algorithm>
#include <thread>

namespace kestrin::test {

MainQueueViolationRecorder::MainQueueViolationRecorder() {
    // The handler holds this object's address, so the recorder must stay in place while installed.
    platform::setMainQueueViolationHandler([this](const platform::MainQueueViolation& violation) {
        std::lock_guard lock(mutex_);
        violations_.push_back(violation);
    });
}

MainQueueViolationRecorder::~MainQueueViolationRecorder() { platform::setMainQueueViolationHandler(nullptr); }

std::vector<platform::MainQueueViolation> MainQueueViolationRecorder::violations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

std::vector<std::string> MainQueueViolationRecorder::functions() const {
    std::vector<std::string> names;
    // violations takes the lock itself; holding it here as well would deadlock, as the mutex is
    // not recursive.
    for (const auto& violation : violations()) names.push_back(violation.function);
    return names;
}

bool MainQueueViolationRecorder::reported(const std::string& name) const {
    const auto names = functions();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& function) { return function.find(name) != std::string::npos; });
}

void MainQueueViolationRecorder::clear() {
    std::lock_guard lock(mutex_);
    violations_.clear();
}

// After the join, violations reported by the work itself are already recorded. An exception
// leaving the work would end the process.
void MainQueueViolationRecorder::runOnWorker(const std::function<void()>& work) { std::thread(work).join(); }

}  // namespace kestrin::test
