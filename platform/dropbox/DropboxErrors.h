#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// The errors of the cloud-storage client, in one domain. The codes that the
// app tests keep the service's values.
inline constexpr const char* kDropboxErrorDomain = "dropbox";
inline constexpr long kDropboxErrorNotFound = -10001;      // the path does not exist
inline constexpr long kDropboxErrorExists = -10002;        // something is at the path already
inline constexpr long kDropboxErrorAlreadyOpen = -10003;   // the file is open already in this client
inline constexpr long kDropboxErrorNotAFolder = -10004;    // a folder operation on a file, or the reverse
inline constexpr long kDropboxErrorBadPath = -10005;       // a path that is not absolute or names ".."
inline constexpr long kDropboxErrorClosed = -10006;        // the open file was closed
inline constexpr long kDropboxErrorNetwork = -11002;       // the device's network is off
inline constexpr long kDropboxErrorUnauthorized = -11003;  // the credential is not (or no longer) valid
inline constexpr long kDropboxErrorQuota = -11006;         // the account's space is full
inline constexpr long kDropboxErrorService = -11007;       // the service's store failed

// An error of the domain with a readable description.
Error dropboxError(long code, const std::string& description);

}  // namespace platform
