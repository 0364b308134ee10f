/*
 * Holds the formatter an output may be given and turns messages into lines with it, or with a
 * default date form.
 */
#include "platform/log/DDLogger.h"

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSDateFormatter.h"

namespace platform {

void DDLogger::setLogFormatter(std::shared_ptr<const DDLogFormatter> formatter) {
    MutexLock lock(formatterMutex_);
    formatter_ = std::move(formatter);
}

std::shared_ptr<const DDLogFormatter> DDLogger::logFormatter() const {
    MutexLock lock(formatterMutex_);
    return formatter_;
}

std::string DDLogger::lineForMessage(const DDLogMessage& message) const {
    // The local shared pointer keeps the formatter alive if another thread replaces it meanwhile,
    // and the mutex is already released while it formats.
    if (const auto formatter = logFormatter()) return formatter->formatLogMessage(message);
    // Only read after its creation, so one formatter serves every thread.
    static const NSDateFormatter dateFormatter("yyyy/MM/dd HH:mm:ss:SSS");
    return dateFormatter.stringFromDate(message.timestamp) + "  " + message.message;
}

}  // namespace platform
