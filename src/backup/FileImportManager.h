#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/DocumentType.h"

namespace kestrin {

class CategoryInteractionController;
class ItemInterationController;

// The folder where files handed to the app by other apps wait for the next
// unlock ("UserFileWaitingForImport"), and their import. A backup or a
// sharing package replaces everything that waits, and any file received while
// a backup waits replaces that backup. Only regular files are offered and
// imported; folders that arrive stay out of the offer. Main thread.
class FileImportManager {
public:
    static constexpr const char* kFileImportTitle = "Kestrin will import and encrypt:";
    static constexpr const char* kBackupImportTitle = "Kestrin will import and restore a backup file";
    static constexpr const char* kCountFormat = "%d %@";
    static constexpr const char* kInboxFolder = "Inbox";

    // A manager on the app's waiting folder.
    static std::shared_ptr<FileImportManager> defaultFileImport();
    explicit FileImportManager(std::filesystem::path waitingFolder);

    const std::filesystem::path& tempFileDirectory() const { return folder_; }

    // Puts a received file in the waiting folder under `name`, which must be
    // one plain file name (not empty, no "/", not "." or "..", not hidden).
    // A file from the app's own inbox is moved; any other file is copied and
    // left untouched. NO (after the critical error
    // "moveFileInPrepareForImport") when the name is refused or the file
    // could not be placed; what waited before then stays.
    bool moveFileInPrepareForImportFromPath(const std::filesystem::path& source, const std::string& name);

    bool containsFileToImport() const;
    bool containsBackupFile() const;
    // Deletes everything in the waiting folder.
    void clear();
    // Moves the first waiting backup (by name) into the app's temporary
    // folder, replacing a file of that name; its new path, or nullopt.
    std::optional<std::filesystem::path> prepareBackupToBeOpen();
    // The first waiting backup (by name), left where it waits, so that a
    // cancelled or failed restore of it loses nothing; nullopt when none.
    std::optional<std::filesystem::path> waitingBackupFile() const;
    // Removes one waiting file once it has been restored. NO when the path
    // is not a file of the waiting folder (nothing is removed then) or it
    // could not be removed.
    bool removeWaitingFile(const std::filesystem::path& file);

    // "%d %@" with the number of waiting files of the type and its singular
    // or plural description; nullopt when none waits.
    std::optional<std::string> messageForDocType(const DocumentType& type) const;
    std::string fileImportMessage() const;
    std::string backupImportMessage() const;
    std::string importDocumentPopUpMessage() const;

    // Imports every waiting file into the category as a new item titled from
    // the file name; nothing for no category, a smart view or a locked vault.
    // Answers the names of the items made, in the order of their files' names:
    // each item's title, or its file's name when the title is empty.
    std::vector<std::string> importFilesInCategoryIC(const std::shared_ptr<CategoryInteractionController>& category);
    bool importDocumentInCategoryIC(const std::filesystem::path& file,
                                    const std::shared_ptr<CategoryInteractionController>& category);

private:
    std::vector<std::filesystem::path> waitingFiles() const;
    // A new item of the category for the file, titled from its name; null
    // for no category or a smart view.
    static std::shared_ptr<ItemInterationController> newItemForFile(
        const std::filesystem::path& file, const std::shared_ptr<CategoryInteractionController>& category);

    std::filesystem::path folder_;
};

}  // namespace kestrin
