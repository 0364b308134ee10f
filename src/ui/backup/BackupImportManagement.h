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

class BackupAuthenticationViewControllerDelegate;

// The app's entry to automatic backups (see AutomaticBackupRun: one run at a
// time, the time stamp recorded through the settings only after a copy
// landed) and to a backup file opened from outside. Main thread.
class BackupImportManagement {
public:
    static constexpr const char* kProcessingText = "Processing...";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kUnableToOpenMessage = "Unable to open the backup file";

    // The state of the shared automatic run.
    static bool isBackingUp();
    static double backupProgress();

    // Starts an automatic backup; NO when one is running (the completion then
    // gets NO). The completion gets YES when the archive was written and
    // published to at least one place.
    static bool startAutomaticBackupWithCompletion(std::function<void(bool)> completion = {});

    // Opens a backup file: empties the restore folder, then for an automatic
    // backup ("vqbd") reads its header under a "Processing..." HUD and asks
    // for the passcode of the device that wrote it on that device's login
    // screen; a header that cannot be read, or whose password type is not one
    // of the four login screens, shows "Notice" / "Unable to open the backup
    // file". Any other backup asks for its backup password at once. The
    // prompt ("LoginBackup") is presented by `controller`, a form sheet on a
    // tablet; `delegate` (by default the controller, when it is one) hears
    // the entry with the file path. A `passcodeNotice` (localised) is shown
    // under the login screen of the prompt.
    static void importBackupWithURLFromController(
        const std::filesystem::path& file, const std::shared_ptr<platform::UIViewController>& controller,
        std::shared_ptr<BackupAuthenticationViewControllerDelegate> delegate = nullptr,
        std::optional<std::string> passcodeNotice = std::nullopt);
};

}  // namespace kestrin
