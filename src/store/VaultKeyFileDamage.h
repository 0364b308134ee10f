#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// Tells a damaged main key file from a wrong passcode before any passcode is
// tried on it: a key file that is not a property-list dictionary with at
// least one entry cannot be opened by any passcode. Such a file is kept aside
// ("keys.damaged" beside it, never overwritten) and the damage reported; while
// a kept-aside key file stands in for a missing one, the damage is reported
// again at each check. A key file that cannot be read at the moment (an I/O
// error) is reported as such and left in place. The caller shows the error;
// nothing is counted or erased for it. Main thread.
class VaultKeyFileDamage {
public:
    // A key file as one read from disk found it.
    struct Reading {
        bool exists = false;
        // The property list read; nothing when the read failed (`error` says why).
        std::optional<platform::Value> root;
        platform::Error error;

        // The entries of a file that is a property-list dictionary; null otherwise.
        const platform::Value::Dictionary* dictionary() const { return root ? root->dictionary() : nullptr; }
    };

    // Reads the key file at `path` once.
    static Reading read(const std::filesystem::path& path);
    // The damage error (AuthenticationManagement::kDamagedKeyFileMessage, the
    // kept file in "NSFilePath"), the read error of a key file that could not
    // be read, or nothing for a sound key file or a device without a vault.
    static std::optional<platform::Error> check();
    // The same for a reading of the main key file already made.
    static std::optional<platform::Error> check(const Reading& reading);
};

}  // namespace kestrin
