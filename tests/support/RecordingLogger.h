/*
 * Appends each logged message's text to a list under a mutex, so that a test can search it for a
 * substring.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/DDLog.h"
#include "platform/log/DDLogger.h"

namespace kestrin::test {

// Keeps the messages logged while it is added.
class RecordingLogger : public platform::DDLogger {
public:
    void logMessage(const platform::DDLogMessage& message) override {
        std::lock_guard lock(mutex);
        messages.push_back(message.message);
    }
    bool contains(const std::string& text) {
        std::lock_guard lock(mutex);
        for (const auto& message : messages)
            if (message.find(text) != std::string::npos) return true;
        return false;
    }
    // Code that reads messages directly must hold this, but must release it before calling
    // contains, which locks it again.
    std::mutex mutex;
    std::vector<std::string> messages;
};

}  // namespace kestrin::test
