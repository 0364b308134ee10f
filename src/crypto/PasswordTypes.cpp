#include "crypto/PasswordTypes.h"

#include "crypto/DataKeyFactory.h"
#include "crypto/DeviceIdentifier.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"

namespace kestrin {

std::optional<std::string> PasswordTypes::normalized(const std::optional<std::string>& type) {
    if (type && *type == kWheel) return std::string(kLongPassword);
    return type;
}

std::optional<std::string> PasswordTypes::mainPasswordType() {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    if (auto stored = defaults->stringForKey(kPasswordTypeKey)) return normalized(stored);
    // Lost user defaults do not lose the type of a vault in place: the copy
    // beside its key file keeps it, and the default is set back to it.
    if (!platform::NSFileManager::fileExistsAtPath(DataKeyFactory::mainKeyFilePath())) return std::nullopt;
    auto kept = DeviceIdentifier::keptPasswordType();
    if (!kept) return std::nullopt;
    DDLogWarn("The passcode type of the user defaults was missing: set back to the kept copy");
    defaults->setObject(platform::Value(*kept), kPasswordTypeKey);
    defaults->synchronize();
    return normalized(kept);
}

}  // namespace kestrin
