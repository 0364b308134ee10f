#include "shell/ContextInstallerFirstInstallation.h"

#include "shell/ContextInstallerManager.h"

namespace kestrin {

void ContextInstallerFirstInstallation::setPasswordWithTypeQuestion1Answer1Question2Answer2(
    const std::string& passcode, const std::string& passwordType, const std::string& question1,
    const std::string& answer1, const std::string& question2, const std::string& answer2) {
    if (const auto installer = installer_.lock()) {
        (void)installer->setPassword(passcode, passwordType, question1, answer1, question2, answer2);
    }
}

}  // namespace kestrin
