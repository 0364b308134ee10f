/*
 * Passes the passcode that opened a backup on to the workflow's installer. The condition is tested
 * again when the passcode is set, so a caller that did not ask first cannot replace an existing
 * one.
 */
#include "shell/ContextInstallerFirstInstallation.h"

#include "platform/log/DDLog.h"
#include "shell/ContextInstallerManager.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"

namespace kestrin {

bool ContextInstallerFirstInstallation::adoptsBackupPasscode() const {
    return !PasswordClass::mainPassword()->isPasswordAlreadySetup();
}

void ContextInstallerFirstInstallation::setPasswordWithTypeQuestion1Answer1Question2Answer2(
    const std::string& passcode, const std::string& passwordType, const std::string& question1,
    const std::string& answer1, const std::string& question2, const std::string& answer2) {
    const auto installer = installer_.lock();
    if (!installer) return;
    if (!adoptsBackupPasscode()) {
        DDLogInfo("the restore keeps the passcode set up before it");
        return;
    }
    // The flag is raised only after setPassword succeeds, so a refused passcode is not recorded as
    // the backup's.
    if (installer->setPassword(passcode, passwordType, question1, answer1, question2, answer2))
        installer->setPasscodeFromBackup(true);
}

}  // namespace kestrin
