#pragma once

#include <string>

#include "platform/log/DDLogMessage.h"

namespace platform {

// Turns one log message into one line of text (without the line end).
// An output calls its formatter from whatever thread logs, so a formatter
// must not depend on mutable state of its own.
class DDLogFormatter {
public:
    virtual ~DDLogFormatter() = default;
    virtual std::string formatLogMessage(const DDLogMessage& message) const = 0;
};

}  // namespace platform
