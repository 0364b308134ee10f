#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// The domain of SQLite failures; its codes are SQLite's extended result codes.
inline constexpr const char* NSSQLiteErrorDomain = "NSSQLiteErrorDomain";

// Codes of the object-persistence errors, in NSCocoaErrorDomain, with the
// platform's values.
inline constexpr long NSManagedObjectValidationError = 1550;
inline constexpr long NSValidationMissingMandatoryPropertyError = 1570;
inline constexpr long NSValidationRelationshipDeniedDeleteError = 1600;
inline constexpr long NSFormattingError = 2048;
inline constexpr long NSPersistentStoreInvalidTypeError = 134000;
inline constexpr long NSPersistentStoreSaveError = 134030;
inline constexpr long NSCoreDataError = 134060;
inline constexpr long NSPersistentStoreOperationError = 134070;
inline constexpr long NSPersistentStoreOpenError = 134080;
inline constexpr long NSPersistentStoreIncompatibleVersionHashError = 134100;
inline constexpr long NSMigrationError = 134110;

// An error of NSCocoaErrorDomain with a readable description.
Error coreDataError(long code, const std::string& description);

// An error of NSCocoaErrorDomain with `code` whose user info also carries the
// SQLite result code (under NSSQLiteErrorDomain) and SQLite's own message.
Error sqliteError(long code, int sqliteCode, const std::string& context, const std::string& message);

}  // namespace platform
