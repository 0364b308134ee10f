#pragma once

#include <optional>
#include <string>

namespace kestrin {

// Receives the login the user picked in the web-login list: the login and the
// password in clear and their form field names, each possibly missing.
class ExtensionItemsListDelegate {
public:
    virtual ~ExtensionItemsListDelegate() = default;
    virtual void sendLoginInfoWithLogin(const std::optional<std::string>& login,
                                        const std::optional<std::string>& loginName,
                                        const std::optional<std::string>& password,
                                        const std::optional<std::string>& passwordName) = 0;
};

}  // namespace kestrin
