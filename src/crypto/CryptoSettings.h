#pragma once

#include <string>

#include "crypto/SecureBytes.h"

namespace kestrin {

// The fixed values that stored data depends on, read from the bundle
// information so that a build can set them; each has a built-in default used
// when its key is absent or malformed. Every build that must read the same
// stores, backups and key files needs the same values.
class CryptoSettings {
public:
    // Info keys.
    static constexpr const char* kConfigurationKeyInfoKey = "KestrinConfigurationKey";
    static constexpr const char* kDigestConstantInfoKey = "KestrinDigestConstant";
    static constexpr const char* kLegacyBackupKeyInfoKey = "KestrinLegacyBackupKey";
    static constexpr const char* kSecurityQuestionKeyInfoKey = "KestrinSecurityQuestionKey";
    static constexpr const char* kDecoyCodeKeyInfoKey = "KestrinDecoyCodeKey";
    static constexpr const char* kBackupSaltInfoKey = "KestrinBackupSalt";
    static constexpr const char* kArchivePasswordInfoKey = "KestrinArchivePassword";

    // The 30-byte key (lower-case letters and digits) of the device name
    // "RXDJ-CTH": the configuration store's values and category passwords.
    static SecureBytes configurationKey();
    // The 36-character upper-case UUID-form text appended by the text digest.
    static std::string digestConstant();
    // The 32-character text key tried last when old backup keys are merged.
    static std::string legacyBackupKey();
    // The 35-character text (lower-case letters and digits) that keys the first
    // security question and salts the legacy iCloud master key.
    static std::string securityQuestionKey();
    // The 32-byte key (printable ASCII) under which earlier versions kept the
    // decoy code; read only, to replace that form once.
    static SecureBytes decoyCodeKey();
    // The 35-character salt of backup keys: a lower-case UUID text without its
    // last digit (groups of 8, 4, 4, 4 and 11).
    static std::string backupSalt();
    // The 128-character password (ASCII letters and digits) of every backup
    // archive and sharing package this app writes.
    static std::string archivePassword();
};

}  // namespace kestrin
