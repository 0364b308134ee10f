#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/log/DDLogFormatter.h"
#include "platform/log/DDLogMessage.h"

namespace platform {

// One output of the logging framework (file, console). DDLog hands it one
// message at a time, never two at once, so an output needs no locking of its
// own for its writes. An output must not log from inside logMessage.
class DDLogger {
public:
    virtual ~DDLogger() = default;

    // Writes one message as one line.
    virtual void logMessage(const DDLogMessage& message) = 0;
    // Pushes buffered lines to their destination.
    virtual void flush() {}

    // The formatter that makes this output's lines; empty means the default
    // form "yyyy/MM/dd HH:mm:ss:SSS  message" in local time.
    void setLogFormatter(std::shared_ptr<const DDLogFormatter> formatter);
    std::shared_ptr<const DDLogFormatter> logFormatter() const;

protected:
    // The line for a message, without its line end: the formatter's, or the
    // default form.
    std::string lineForMessage(const DDLogMessage& message) const;

private:
    mutable Mutex formatterMutex_;
    std::shared_ptr<const DDLogFormatter> formatter_ KESTRIN_GUARDED_BY(formatterMutex_);
};

}  // namespace platform
