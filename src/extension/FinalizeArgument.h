#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace kestrin::extension {

// What the extension hands back to the page's script: {"fields": [...]}, the
// login entry first ({"name", "value", "type": "text"}) when the login is
// known, then the password entry ({..., "type": "password"}) when the
// password is known; "name" only when the form field's name is known.
class FinalizeArgument {
public:
    static constexpr const char* kFieldsKey = "fields";

    static platform::Value make(const std::optional<std::string>& login, const std::optional<std::string>& loginName,
                                const std::optional<std::string>& password,
                                const std::optional<std::string>& passwordName);
    // The argument as JSON text, as the page's script takes it.
    static std::string json(const platform::Value& argument);
};

}  // namespace kestrin::extension
