#pragma once

#include <memory>
#include <string>

#include "store/FirstInstallationInstaller.h"

namespace kestrin {

class ContextInstallerManager;

// The workflow's installer as a restore made during the first start sees it:
// the passcode that opened the backup becomes the new vault's passcode.
// Holds the installer weakly; does nothing once it is gone.
class ContextInstallerFirstInstallation : public FirstInstallationInstaller {
public:
    explicit ContextInstallerFirstInstallation(const std::shared_ptr<ContextInstallerManager>& installer)
        : installer_(installer) {}

    void setPasswordWithTypeQuestion1Answer1Question2Answer2(const std::string& passcode,
                                                             const std::string& passwordType,
                                                             const std::string& question1, const std::string& answer1,
                                                             const std::string& question2,
                                                             const std::string& answer2) override;

private:
    std::weak_ptr<ContextInstallerManager> installer_;
};

}  // namespace kestrin
