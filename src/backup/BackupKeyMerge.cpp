#include "backup/BackupKeyMerge.h"

#include "crypto/MasterKeyManagement.h"
#include "crypto/NSError+Encryption.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"

namespace kestrin {

std::filesystem::path BackupKeyMerge::keyFileForContext(const ContextObject& context) {
    if (context.name() == ContextManagement::kTestContextName && context.dataKeyUniqueFile())
        return *context.dataKeyUniqueFile();
    if (context.name() == ContextManagement::kFakeContextName) return EncFileManagement::fileAppFakeKeys();
    return EncFileManagement::fileAppKeys();
}

bool BackupKeyMerge::mergeKeys(const DataKeyFactory::KeyMap& keys, const std::shared_ptr<ContextObject>& context) {
    if (!context) return false;
    return mergeKeysIntoFile(keys, keyFileForContext(*context));
}

bool BackupKeyMerge::mergeKeysIntoFile(const DataKeyFactory::KeyMap& keys, const std::filesystem::path& path) {
    if (keys.empty()) return false;
    const auto masterKey = MasterKeyManagement::sharedInstance()->masterKey();
    if (!masterKey || masterKey->empty()) return false;
    auto factory = DataKeyFactory::sharedInstance();
    platform::Error error;
    if (!factory->mergeDataKeyAtPath(path, masterKey->span(), keys, &error)) {
        const bool conflictOnly = error.domain == Encryption::ZMErrorDomain && error.code == Encryption::ZMErrorKeyConflictingForDevice;
        if (!conflictOnly) return false;
        // The other keys were merged and saved; the known device keeps its key.
        DDLogWarn("backup: a device of the backup already has another key here: {}", error.localizedDescription());
    }
    return factory->loadDataKeyAtPath(path, masterKey->span());
}

}  // namespace kestrin
