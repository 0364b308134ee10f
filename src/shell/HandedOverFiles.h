#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIViewController;
}

namespace kestrin {

// Documents other apps hand over: they wait in the folder of files for
// import until the vault is open, when the door offers their import. Main
// thread.
class HandedOverFiles {
public:
    virtual ~HandedOverFiles() = default;

    // Moves the document into the folder of files waiting for import under
    // the name given; answers whether it was moved.
    virtual bool moveFileInPrepareForImport(const std::string& path, const std::string& name) = 0;
    // Files wait for import: shows the question on the controller and
    // answers YES; NO when nothing waits.
    virtual bool promptImportOfWaitingFiles(const std::shared_ptr<platform::UIViewController>& controller) = 0;
    // A backup waits: shows the same question on the controller, whose
    // "Yes, import" runs `restore` (the backup still waits then) and whose
    // "Cancel" deletes it, and answers YES; NO when no backup waits.
    virtual bool promptRestoreOfWaitingBackup(const std::shared_ptr<platform::UIViewController>& controller,
                                              std::function<void()> restore) = 0;

    // The app's own: the backup library's file import.
    static std::shared_ptr<HandedOverFiles> makeForApp();
};

}  // namespace kestrin
