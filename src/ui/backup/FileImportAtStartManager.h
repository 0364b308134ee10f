#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    static constexpr const char* kImportedFormat = "Imported into %@: %@";
    static constexpr const char* kNothingImportedText = "No file could be imported";

    // The alert to present on `controller` (which first dismisses what it
    // presents), or null when nothing waits. "Yes, import" opens the waiting
    // backup (or runs `restoreBackup` when given, which then restores it) or
    // the category picker; "Cancel" deletes every waiting file.
    static std::shared_ptr<platform::UIAlertController> shouldImportDocumentInTempFolderOnViewController(
        const std::shared_ptr<platform::UIViewController>& controller, std::function<void()> restoreBackup = {});
    // The waiting backup, moved to the temporary folder, opened for restore.
    static void importBackupOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The category picker; the chosen category receives the waiting files
    // under an "Importing ..." HUD, then the lists reload ("REFRESH_DB") and,
    // once the picker is gone, `controller` confirms what was imported.
    static void importFilesOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The receiving screens of a sharing link ("SharingCheckImport" of
    // "SharingImportStoryboard") in a navigation controller, presented by
    // `controller`, animated: a cross-dissolving form sheet on a tablet, full
    // screen otherwise. Answers whether the storyboard was there.
    static bool importSharingFileOnViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // The category's name and the names of the items made in it, or, when
    // none was made, that no file could be imported.
    static std::string importConfirmationMessage(const std::string& category, const std::vector<std::string>& names);
};

}  // namespace kestrin
