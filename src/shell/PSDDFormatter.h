#pragma once

#include <string>

#include "platform/foundation/NSDateFormatter.h"
#include "platform/log/DDLogFormatter.h"

namespace kestrin {

// YES exactly when the environment variable "XcodeColors" exists and is "YES"
// (case-sensitive); read afresh on every call.
bool IsXcodeColorsEnabled();

// The line form of the console output:
// "<date>(<thread>) <level> <message> <<line>>" with the date as
// "yyyy-MM-dd HH:mm:ss:SSS" in local time, and colour codes for errors and
// warnings when IsXcodeColorsEnabled(). Safe to call from any thread.
class PSDDFormatter : public platform::DDLogFormatter {
public:
    PSDDFormatter();

    std::string formatLogMessage(const platform::DDLogMessage& message) const override;

private:
    // Only read after construction, so concurrent formatting is safe.
    const platform::NSDateFormatter dateFormatter_;
};

}  // namespace kestrin
