#pragma once

#include <functional>
#include <memory>
#include <string>

#include "crypto/MasterKeyManagement.h"

namespace kestrin {

class ContextObject;

// Brings onto this device the data keys that another device of a
// synchronised store left in the store's key records, given the passcode set
// up on that device. The passcode is never logged nor kept; each data key
// recovered is wiped once handed on. Main thread.
class ContextKeysImport {
public:
    // The master key of this device's open vault, or null while it has none.
    using VaultMasterKey = std::function<MasterKeyManagement::Key()>;

    explicit ContextKeysImport(VaultMasterKey vaultMasterKey);

    // With an open vault: every record of `store` that the passcode (of the
    // login method `passwordType`) opens joins the data keys in memory and the
    // key file is written again under the vault's master key; YES when at
    // least one record opened and the file was written.
    // Without one (a new device that has no passcode of its own yet): nothing
    // is kept; YES when at least one record opens, so that the installer
    // imports them once the passcode has become this device's.
    // NO without a store. The completion runs before the call returns.
    void importKeysMatchingPassword(const std::shared_ptr<ContextObject>& store, const std::string& password,
                                    const std::string& passwordType, const std::function<void(bool)>& completion) const;

private:
    VaultMasterKey vaultMasterKey_;
};

}  // namespace kestrin
