#pragma once

#include <string>

namespace kestrin {

// The installer of a first installation, as the import store of a restore
// made during it knows it: the restore hands it the passcode that opened the
// backup, so that it becomes the passcode of the new vault.
class FirstInstallationInstaller {
public:
    virtual ~FirstInstallationInstaller() = default;
    // Whether the passcode that opens the backup becomes the vault's
    // passcode: no passcode is set up yet. A passcode chosen earlier is kept.
    virtual bool adoptsBackupPasscode() const = 0;
    // Sets the main passcode of the new vault with its type and the security
    // texts, and unlocks with it (the master key is then in memory). Does
    // nothing when a passcode is set up already: that one is kept, and the
    // backup's keys join the vault it opens.
    virtual void setPasswordWithTypeQuestion1Answer1Question2Answer2(const std::string& passcode,
                                                                     const std::string& passwordType,
                                                                     const std::string& question1,
                                                                     const std::string& answer1,
                                                                     const std::string& question2,
                                                                     const std::string& answer2) = 0;
};

}  // namespace kestrin
