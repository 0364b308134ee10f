/*
 * Joins the shell's interface to the backup library's file import. Both prompts ask
 * FileImportAtStartManager for a question to show and present it on the given controller; no
 * question means nothing is shown and the answer is false. The controller must not be null when a
 * question is made.
 */
#include "shell/HandedOverFiles.h"

#include "backup/FileImportManager.h"
#include "platform/uikit/UIAlertController.h"
#include "ui/backup/FileImportAtStartManager.h"

namespace kestrin {

namespace {

class AppHandedOverFiles final : public HandedOverFiles {
public:
    bool moveFileInPrepareForImport(const std::string& path, const std::string& name) override {
        return FileImportManager::defaultFileImport()->moveFileInPrepareForImportFromPath(path, name);
    }
    bool promptImportOfWaitingFiles(const std::shared_ptr<platform::UIViewController>& controller) override {
        auto offer = FileImportAtStartManager::shouldImportDocumentInTempFolderOnViewController(controller);
        if (!offer) return false;
        controller->presentViewController(offer, true);
        return true;
    }
    bool promptRestoreOfWaitingBackup(const std::shared_ptr<platform::UIViewController>& controller,
                                      std::function<void()> restore) override {
        // Checked first because the question below is also used for other waiting files, and
        // `restore` makes sense for a backup alone. It is moved into the question, which decides
        // when to run it.
        if (!FileImportManager::defaultFileImport()->containsBackupFile()) return false;
        auto offer = FileImportAtStartManager::shouldImportDocumentInTempFolderOnViewController(controller, std::move(restore));
        if (!offer) return false;
        controller->presentViewController(offer, true);
        return true;
    }
};

}  // namespace

std::shared_ptr<HandedOverFiles> HandedOverFiles::makeForApp() { return std::make_shared<AppHandedOverFiles>(); }

}  // namespace kestrin
