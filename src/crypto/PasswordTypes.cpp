#include "crypto/PasswordTypes.h"

#include "platform/foundation/NSUserDefaults.h"

namespace kestrin {

std::optional<std::string> PasswordTypes::normalized(const std::optional<std::string>& type) {
    if (type && *type == kWheel) return std::string(kLongPassword);
    return type;
}

std::optional<std::string> PasswordTypes::mainPasswordType() {
    return normalized(platform::NSUserDefaults::standardUserDefaults()->stringForKey(kPasswordTypeKey));
}

}  // namespace kestrin
