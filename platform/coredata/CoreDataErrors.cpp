/*
 * Builds errors in NSCocoaErrorDomain; a SQLite failure with context "open" and message "disk
 * full" reads "open: disk full", its numeric result code stored beside it.
 */
#include "platform/coredata/CoreDataErrors.h"

namespace platform {

Error coreDataError(long code, const std::string& description) {
    return Error::withDescription(NSCocoaErrorDomain, code, description);
}

Error sqliteError(long code, int sqliteCode, const std::string& context, const std::string& message) {
    Value info;
    info.set(NSLocalizedDescriptionKey, context + ": " + message);
    info.set(NSSQLiteErrorDomain, Value(static_cast<long long>(sqliteCode)));
    return Error(NSCocoaErrorDomain, code, std::move(info));
}

}  // namespace platform
