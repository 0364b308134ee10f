#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

class BackupAuthenticationViewController;
class FirstInstallationInstaller;

// What the three restoring screens (Wi-Fi upload, source choice, Documents
// folder) do once the backup password was typed: under a determinate HUD, the
// file is restored into the import store, its keys merged into the main
// local store's key file. During the first start the import store is marked
// as the installation's import with the installer and passcode type, and
// "FIRST_IMPORT_DID_FINISH" is posted ({"file": path}); otherwise `restored`
// runs (the screen opens the restore-mode screen) and the prompt is
// dismissed 0.3 s later. A failure resets the prompt for another try and
// shows "Notice" / "The Encryption Key is invalid.". Main thread.
class BackupPasswordRestore {
public:
    // Posted during the first start once a backup is restored, by these
    // screens and the backup's own key prompt; the file is under kFileKey.
    static constexpr const char* kFirstImportDidFinishNotification = "FIRST_IMPORT_DID_FINISH";
    static constexpr const char* kFileKey = "file";
    static constexpr const char* kInvalidKeyMessage = "The Encryption Key is invalid.";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr double kDismissDelay = 0.3;

    struct Request {
        std::filesystem::path file;
        std::string password;
        std::string passwordType;
        bool isBackupForFirstLaunch = false;
        std::shared_ptr<FirstInstallationInstaller> model;
    };

    // Shown under the prompt of a first-start restore that will make the code
    // typed there the passcode of the new vault (no passcode chosen yet).
    static constexpr const char* kBecomesPasscodeNotice =
        "The code you type here also becomes your passcode: from now on, Kestrin opens with it on this device.";
    // The notice for a restore made from these screens: during the first
    // start, when the installer takes the backup's code as the new passcode.
    static std::optional<std::string> passcodeNotice(bool isBackupForFirstLaunch,
                                                     const std::shared_ptr<FirstInstallationInstaller>& model);

    // `keepRestoredFile`, when given, runs first on success and answers where
    // the restored file is kept from then on (a handed backup leaves the
    // folder where it waited); the first start's notification names that
    // path. Without it the file stays where it is.
    static void restore(const Request& request, const std::shared_ptr<BackupAuthenticationViewController>& prompt,
                        const std::weak_ptr<platform::UIViewController>& screen, std::function<void()> restored,
                        std::function<std::filesystem::path()> keepRestoredFile = {});
};

}  // namespace kestrin
