#pragma once

#include <filesystem>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"

// The errors of key handling: domain "ZMErrorDomain", one message text under
// the user-info key "errorMessage". The messages are the system's own texts,
// spaces included; stored reports and support mails quote them.
namespace kestrin::Encryption {

inline constexpr const char* ZMErrorDomain = "ZMErrorDomain";
inline constexpr const char* kErrorMessageKey = "errorMessage";

// Codes (two errors share 11; 20 follows 14).
enum ZMErrorCode : long {
    ZMErrorNoEncryptionKeyAvailableNeedRestart = 1,
    ZMErrorUserNeedToAuthenticate = 2,
    ZMErrorNoEncryptionKeyAvailableForDevice = 3,
    ZMErrorNotAuthenticatedNeedRestart = 4,
    ZMErrorDocumentFileIsMissing = 5,
    ZMErrorDataKeyUserNotAuthenticated = 6,
    ZMErrorDataKeyCannotSaveEmptyDataKey = 7,
    ZMErrorSavingDataKey = 8,
    ZMErrorSavingDataKeyFatal = 9,
    ZMErrorKeyConflictingForDevice = 10,
    ZMErrorDataKeyEncryptionChangeWithNoMasterKey = 11,
    ZMErrorKeyNotReadableForDevice = 11,
    ZMErrorAddKeyDataKeyEmpty = 12,
    ZMErrorAddKeyDeviceIDEmpty = 13,
    ZMErrorDataKeyMissingInDefaultContext = 14,
    ZMErrorInsertingKeyInAnEmptyDataKeyStorage = 20,
};

// An item of this installation's own device has no data key in memory.
platform::Error errorNoEncryptionKeyAvailableNeedRestart();
// An item of another device lacks its key in a synchronised store.
platform::Error errorUserNeedToAuthenticate();
// An item of another device lacks its key in a local store; the message names
// the device and the item's creation date (first line localised).
platform::Error errorNoEncryptionKeyAvailableForDevice(const std::string& deviceID, const platform::Date& created);
// An item is opened while the vault is not authenticated.
platform::Error errorNotAuthenticatedNeedRestart();
platform::Error errorDocumentFileIsMissing();
// A key file is saved or merged without a master key.
platform::Error errorDataKeyUserNotAuthenticated();
// A key file is saved from no keys.
platform::Error errorDataKeyCannotSaveEmptyDataKey();
// Writing the key file at `path` failed; the previous file is kept.
platform::Error errorSavingDataKey(const std::filesystem::path& path);
// Writing failed and the previous key file could not be put back.
platform::Error errorSavingDataKeyFatal();
// The device already has a different key in the key file.
platform::Error errorKeyConflictingForDevice(const std::string& deviceID);
// A key file is re-encrypted without an old master key.
platform::Error errorDataKeyEncryptionChangeWithNoMasterKey();
// An incoming key of a merge is missing for the device.
platform::Error errorKeyNotReadableForDevice(const std::string& deviceID);
platform::Error errorAddKeyDataKeyEmpty();
platform::Error errorAddKeyDeviceIDEmpty();
platform::Error errorDataKeyMissingInDefaultContext();
// A key is added to a key file that yields no keys.
platform::Error errorInsertingKeyInAnEmptyDataKeyStorage();

// The date as the platform writes a date by default: "2001-01-01 00:00:00 +0000".
std::string defaultDateDescription(const platform::Date& date);

}  // namespace kestrin::Encryption
