#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

class DataKeyFactory;

// Key files still in the legacy form (values as Base64 text under the legacy
// text master key) are rewritten under the current master key the first
// time their passcode is typed. Until then, the legacy check decides whether
// a passcode is right.
class KeyFileUpgrade {
public:
    // YES when the key file is missing or not yet in the current form.
    static bool needUpgradeCryptoToVersion3(const std::filesystem::path& keyFile);
    // The legacy check: the legacy text master key of the passcode reads at
    // least one key from the file. NO for a missing passcode.
    static bool DEPRECATED_isPasswordGood(const std::optional<std::string>& password,
                                          const std::filesystem::path& keyFile);
    // When the legacy check accepts the passcode, re-encrypts the file under
    // the master key of the passcode and `passwordType` with the key file
    // writer of `keys` and logs the outcome with `contextName`; otherwise does
    // nothing. Answers whether it was rewritten.
    static bool upgradeCryptoManagementToVersion3(const DataKeyFactory& keys, const std::filesystem::path& keyFile,
                                                  const std::optional<std::string>& password,
                                                  const std::optional<std::string>& passwordType,
                                                  const std::string& contextName);
};

}  // namespace kestrin
