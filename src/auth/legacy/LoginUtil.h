#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "crypto/SecureBytes.h"

namespace kestrin {

// The credential store of earlier versions, kept only to be read and removed:
// the passcode, its login type, security questions with their answers and
// per-device data keys as keychain items of the service "Kestrin.Ipad.Security",
// with the registered devices in the standard default "RegisteredDeviceID".
// The passcode, questions and answers were sealed with the legacy text cipher
// under the fixed question key, so nothing here writes that form again: the
// current passcode lives in the key files. Class operations; keychain failures
// read as missing items and are never reported. Secrets are never logged.
class LoginUtil {
public:
    static constexpr const char* kServiceName = "Kestrin.Ipad.Security";
    static constexpr const char* kPasswordAccount = "Kestrin4DigitPass";
    static constexpr const char* kTypeAccount = "KestrinType";
    static constexpr const char* kQuestionPrefix = "KestrinSecuQuestion";
    static constexpr const char* kAnswerPrefix = "KestrinSecuAnswer";
    static constexpr const char* kRegisteredDevicesKey = "RegisteredDeviceID";

    static std::string getServiceName() { return kServiceName; }
    // The account of question or answer n ("KestrinSecuQuestion_1").
    static std::string questionAccount(int64_t n);
    static std::string answerAccount(int64_t n);

    // The stored passcode, unsealed; empty when missing or unreadable.
    static std::string DEPRECATED_getPassword();
    // The stored login type as it was written; empty when missing.
    static std::string DEPRECATED_getPasswordType();
    // Question or answer n, unsealed; nothing when the item is missing or unreadable.
    static std::optional<std::string> DEPRECATED_getSecurityQuestionNumber(int64_t n);
    static std::optional<std::string> DEPRECATED_getSecurityAnswerNumber(int64_t n);
    // The stored (still sealed) key text of a device; nothing when missing.
    static std::optional<std::string> DEPRECATED_getKeyForDeviceId(const std::string& deviceId);
    // Every registered device whose key text unseals to non-empty text under
    // the master key text; the others are logged by identifier and skipped.
    // Empty without "RegisteredDeviceID". The caller owns the keys.
    static std::map<std::string, SecureBytes> DEPRECATED_GetDataKeysWithMasterKey(const std::string& masterKey);
    // Removes "RegisteredDeviceID"; the device-key items stay.
    static void DEPRECATED_RemoveDataKeys();
    // Deletes the passcode, type and questions and answers 1 and 2; device
    // keys and the defaults stay.
    static void DEPRECATED_removePasswordAssociatedInformation();
};

}  // namespace kestrin
