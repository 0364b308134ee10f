#pragma once

#include <string>

namespace kestrin {

// The installer of a first installation, as the import store of a restore
// made during it knows it: the restore hands it the passcode that opened the
// backup, so that it becomes the passcode of the new vault.
class FirstInstallationInstaller {
public:
    virtual ~FirstInstallationInstaller() = default;
    // Sets the main passcode of the new vault with its type and the security
    // texts, and unlocks with it (the master key is then in memory).
    virtual void setPasswordWithTypeQuestion1Answer1Question2Answer2(const std::string& passcode,
                                                                     const std::string& passwordType,
                                                                     const std::string& question1,
                                                                     const std::string& answer1,
                                                                     const std::string& question2,
                                                                     const std::string& answer2) = 0;
};

}  // namespace kestrin
