#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

class CKRecord;

// The errors of the cloud record service: domain "CKErrorDomain" with the
// platform's codes.
inline constexpr const char* CKErrorDomain = "CKErrorDomain";

enum CKErrorCode : long {
    CKErrorInternalError = 1,
    CKErrorNetworkUnavailable = 3,
    CKErrorNetworkFailure = 4,
    CKErrorNotAuthenticated = 9,
    CKErrorUnknownItem = 11,
    CKErrorInvalidArguments = 12,
    CKErrorServerRecordChanged = 14,
    CKErrorChangeTokenExpired = 21,
    CKErrorQuotaExceeded = 25,
    CKErrorZoneNotFound = 26,
    CKErrorLimitExceeded = 27,
};

// The user-info key of a stale-change-tag error that holds the server's
// record (its fields as the service stores them; assets are left out).
inline constexpr const char* CKRecordChangedErrorServerRecordKey = "ServerRecord";
// The user-info key of an error of a service whose own database is damaged
// (true); such an error is never an answer about the zone's content.
inline constexpr const char* CKErrorServiceDamagedKey = "ServiceDamaged";

// Building and reading the service's errors.
class CKError {
public:
    static Error make(long code, const std::string& description);
    // A stale-change-tag error carrying the server's record.
    static Error serverRecordChanged(const CKRecord& serverRecord);
    // The server record a stale-change-tag error carries, or null.
    static std::shared_ptr<CKRecord> serverRecord(const Error& error);
    // The service's own database cannot be read (code 1, marked with
    // CKErrorServiceDamagedKey).
    static Error serviceDamaged(const std::string& description);
    static bool isServiceDamaged(const std::optional<Error>& error);
    static bool is(const std::optional<Error>& error, long code) {
        return error && error->domain == CKErrorDomain && error->code == code;
    }
};

}  // namespace platform
