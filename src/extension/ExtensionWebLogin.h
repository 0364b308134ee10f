#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"

namespace kestrin::extension {

// One web login that the app exported, as the extension holds it once the
// passcode opened the keys: its title, login and address decrypted once (the
// list searches and draws them without decrypting again), its password still
// encrypted (decrypted only when the login is handed back), the two form
// field names and the thumbnail path in clear. The decrypted texts are wiped
// when the login is destroyed.
class ExtensionWebLogin {
public:
    ExtensionWebLogin() = default;
    ExtensionWebLogin(const ExtensionWebLogin& other) = default;
    ExtensionWebLogin& operator=(const ExtensionWebLogin& other) = default;
    ExtensionWebLogin(ExtensionWebLogin&& other) noexcept = default;
    ExtensionWebLogin& operator=(ExtensionWebLogin&& other) noexcept = default;
    ~ExtensionWebLogin();

    std::string identifier;
    std::optional<std::string> deviceID;
    std::optional<std::string> title;
    std::optional<std::string> login;
    std::optional<std::string> url;
    std::optional<platform::Bytes> encryptedPassword;
    std::optional<std::string> loginName;
    std::optional<std::string> passwordName;
    std::optional<std::string> thumbnailPath;
};

}  // namespace kestrin::extension
