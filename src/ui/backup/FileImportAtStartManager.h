#pragma once

#include <memory>

namespace platform {
class UIAlertController;
class UIViewController;
}  // namespace platform

namespace kestrin {

// The offer, after an unlock, to import what other apps handed over while
// the vault was locked: a backup goes to the backup restore, other files
// become items of a category the user picks. Class operations; main thread.
class FileImportAtStartManager {
public:
    static constexpr const char* kImportTitle = "Yes, import";
    static constexpr const char* kCancelTitle = "Cancel";
    static constexpr const char* kImportingText = "Importing ...";
    static constexpr const char* kRefreshNotification = "REFRESH_DB";

    // The alert to present on `controller` (which first dismisses what it
    // presents), or null when nothing waits. "Yes, import" opens the waiting
    // backup or the category picker; "Cancel" deletes every waiting file.
    static std::shared_ptr<platform::UIAlertController> shouldImportDocumentInTempFolderOnViewController(
        const std::shared_ptr<platform::UIViewController>& controller);
    // The waiting backup, moved to the temporary folder, opened for restore.
    static void importBackupOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The category picker; the chosen category receives the waiting files
    // under an "Importing ..." HUD, then the lists reload ("REFRESH_DB").
    static void importFilesOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
};

}  // namespace kestrin
