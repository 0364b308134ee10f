#pragma once

#include <optional>
#include <string>

#include "crypto/SecureBytes.h"
#include "platform/foundation/Value.h"

namespace kestrin {
class ContextKey;
}

// The file form of a per-device key record ("<device id>.plist" in the
// store's "contextKeys" folder) and the recovery of the record's data key
// with a passcode, which is how a device reads what another device wrote.
namespace kestrin::FileRepresentation {

// Iteration counts accepted from a record: anything else counts as missing.
inline constexpr int64_t kMinIterationCount = 1;
inline constexpr int64_t kMaxIterationCount = 10000000;

// "device_UUID", "device_description", "device_type",
// "device_userInterfaceIdiom", "enc_key", "iter_cnt", "lastUpdated" and
// "salt", each only when the record has a value; never "passwordType".
platform::Value toDictionary(const ContextKey& contextKey);

// The record's clear data key when the passcode opens it, else nothing. The
// store master key is derived from the passcode and the record's salt with
// the record's iteration count; a record without a valid count uses the count
// of its own passcode type, or of `passwordType` when it names none. A record
// without salt is opened with the legacy iCloud derivation. The passcode
// matches when the result is UTF-8 text.
std::optional<SecureBytes> dataKeyWithPassword(const ContextKey& contextKey, const std::optional<std::string>& password,
                                               const std::string& passwordType);
// The same for a record-file dictionary.
std::optional<SecureBytes> dataKeyWithPassword(const platform::Value& keyInfo,
                                               const std::optional<std::string>& password,
                                               const std::string& passwordType);

// A count read from a file: kept when within the accepted range, else nothing.
std::optional<int64_t> acceptedIterationCount(const platform::Value& value);

}  // namespace kestrin::FileRepresentation
