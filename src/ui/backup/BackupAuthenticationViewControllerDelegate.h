#pragma once

#include <string>

namespace kestrin {

class BackupAuthenticationViewController;

// Hears what was typed for a backup file. Both operations are optional.
class BackupAuthenticationViewControllerDelegate {
public:
    virtual ~BackupAuthenticationViewControllerDelegate() = default;
    // A complete entry: the code typed, or for a TriPin screen its 81
    // candidate codes joined by ",". The screen stays; the delegate closes it
    // or calls resetController() for another try.
    virtual void backupAuthenticationControllerUserDidEnterBackupPasswordWithPasswordTypeForFilePath(
        BackupAuthenticationViewController& /*controller*/, const std::string& /*entry*/,
        const std::string& /*passwordType*/, const std::string& /*filePath*/) {}
    virtual void userDidCancelBackupAuthentication() {}
};

}  // namespace kestrin
