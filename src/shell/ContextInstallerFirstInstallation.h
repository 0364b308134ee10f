#pragma once

#include <memory>
#include <string>

#include "store/FirstInstallationInstaller.h"

namespace kestrin {

class ContextInstallerManager;

// The workflow's installer as a restore made during the first start sees it:
// the passcode that opened the backup becomes the new vault's passcode, with
// the type of the screen it was typed on, when none is set up yet; the
// installer then remembers that the passcode came from the backup, so that
// the last step can say so. A passcode set up earlier (the key file exists)
// is kept as it is: its type is never changed apart from its key file, which
// would leave a passcode that opens nothing. Holds the installer weakly; does
// nothing once it is gone.
class ContextInstallerFirstInstallation : public FirstInstallationInstaller {
public:
    explicit ContextInstallerFirstInstallation(const std::shared_ptr<ContextInstallerManager>& installer)
        : installer_(installer) {}

    bool adoptsBackupPasscode() const override;
    void setPasswordWithTypeQuestion1Answer1Question2Answer2(const std::string& passcode,
                                                             const std::string& passwordType,
                                                             const std::string& question1, const std::string& answer1,
                                                             const std::string& question2,
                                                             const std::string& answer2) override;

private:
    std::weak_ptr<ContextInstallerManager> installer_;
};

}  // namespace kestrin
