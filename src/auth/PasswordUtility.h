#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class ContextObject;

// The check of a code against the vault's key file, without logging in.
// There is no stored hash: a code is right exactly when the master key derived
// from it (with the given type) reads at least one data key from the key
// file. Class operations; no side effect.
class PasswordUtility {
public:
    // The current check; when it fails and the current key file awaits its
    // upgrade, the legacy check. The store is not consulted.
    static bool isPasswordGood(const std::optional<std::string>& password, const std::optional<std::string>& passwordType,
                               const std::shared_ptr<ContextObject>& store = nullptr);
    // The current check, always against the main key file "keys".
    static bool isPasswordGoodNewGeneration(const std::optional<std::string>& password,
                                            const std::optional<std::string>& passwordType);
    // The legacy check against "fakekeys" while the decoy vault is in use, else "keys".
    static bool DEPRECATED_isPasswordGood(const std::optional<std::string>& password);
};

}  // namespace kestrin
