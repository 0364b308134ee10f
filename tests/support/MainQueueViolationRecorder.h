#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin::test {

// Records the main-queue violations reported while it lives, instead of the
// abort; its destruction restores the abort. One at a time; callable from any
// thread.
class MainQueueViolationRecorder {
public:
    MainQueueViolationRecorder();
    ~MainQueueViolationRecorder();
    MainQueueViolationRecorder(const MainQueueViolationRecorder&) = delete;
    MainQueueViolationRecorder& operator=(const MainQueueViolationRecorder&) = delete;

    // The violations so far, in the order they were reported.
    std::vector<platform::MainQueueViolation> violations() const;
    // The reporting functions' names, in order.
    std::vector<std::string> functions() const;
    // True when a reported function's name contains `name`.
    bool reported(const std::string& name) const;
    // Forgets what was recorded.
    void clear();

    // Runs `work` on a new thread (never the main one) and waits for it.
    static void runOnWorker(const std::function<void()>& work);

private:
    mutable std::mutex mutex_;
    std::vector<platform::MainQueueViolation> violations_;
};

}  // namespace kestrin::test
