#include "shell/StartUpMessages.h"

#include "shell/CustomAdMessagesManager.h"
#include "ui/backup/BackupImportManagement.h"

namespace kestrin {

namespace {

class AppStartUpMessages final : public StartUpMessages {
public:
    void promptStartUpMessages(const std::shared_ptr<platform::UIViewController>& controller) override {
        // A start while a backup runs is refused by the run itself.
        CustomAdMessagesManager::promptNecessaryMessagesOnViewController(controller, [] {
            BackupImportManagement::startAutomaticBackupWithCompletion({});
            return true;
        });
    }
};

}  // namespace

std::shared_ptr<StartUpMessages> StartUpMessages::makeForApp() { return std::make_shared<AppStartUpMessages>(); }

}  // namespace kestrin
