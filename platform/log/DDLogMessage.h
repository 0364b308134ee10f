#pragma once

#include <string>

#include "platform/foundation/Date.h"

namespace platform {

// The level of one message. Components log with exactly one of these flags.
enum DDLogFlag : unsigned {
    DDLogFlagError = 1,
    DDLogFlagWarning = 2,
    DDLogFlagInfo = 4,
    DDLogFlagDebug = 8,
    DDLogFlagVerbose = 16,
};

// One log message as the outputs receive it. The logging call fills every
// field on the calling thread, so the time stamp and the thread are those of
// the code that logged.
struct DDLogMessage {
    DDLogFlag flag = DDLogFlagInfo;
    std::string message;
    // The source line of the logging call.
    int line = 0;
    Date timestamp;
    // The kernel's identifier of the logging thread, in decimal (the number
    // that debuggers and `top -H` show).
    std::string threadID;
};

}  // namespace platform
