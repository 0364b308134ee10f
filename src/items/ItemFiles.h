#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/ItemInterationController.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ItemServices;

// The files of one item: where its documents, form and caches lie in the
// store tree, the document and form waiting for the commit, its sizes, and
// the decrypted working copies other parts of the app read (preview,
// printing, export). Owned by the item's controller (which outlives it);
// main thread, like the records. See ItemInterationController for each
// operation's contract.
class ItemFiles {
public:
    using IncomingFile = ItemInterationController::IncomingFile;
    using ExportCompletion = ItemInterationController::ExportCompletion;

    // `services` are the owner's, which outlive this collaborator.
    ItemFiles(ItemInterationController& owner, const ItemServices& services);
    ItemFiles(const ItemFiles&) = delete;
    ItemFiles& operator=(const ItemFiles&) = delete;

    // ---- Places in the store tree ----
    std::optional<std::filesystem::path> urlForFileType(int type);
    std::optional<std::filesystem::path> urlForItemDir();
    std::optional<std::filesystem::path> urlForItemCacheDir();
    bool fileExistForType(int type);
    platform::Value fileInfo();
    bool isBundleFileComplete();
    bool needCoordination();

    // ---- The document and form waiting for the commit ----
    // Takes the item's form now, to be written by the next commit.
    void updateCountInfo();
    bool setFileName(const std::optional<std::string>& name, platform::Error* error);
    bool setDocFileNamedAtURL(const std::string& name, const std::filesystem::path& url, IncomingFile how,
                              platform::Error* error);
    const std::optional<std::filesystem::path>& cacheFileToImport() const { return cacheFileToImport_; }
    bool cacheFileToImportToBeSaved() const { return cacheFileToImportToBeSaved_; }
    bool cacheFileToImportIsCopied() const { return cacheFileToImportIsCopied_; }
    const std::shared_ptr<const platform::Value>& cacheFileInfo() const { return cacheFileInfo_; }
    bool cacheFileInfoToBeSaved() const { return cacheFileInfoToBeSaved_; }
    // The slot a commit wrote is emptied; nothing is written.
    void clearPendingFileInfo();
    void clearPendingImport();

    // ---- Sizes ----
    int64_t fileSizeForFileType(int type);
    int64_t fileSize();
    std::string itemSize();
    std::string groupedItemSize();
    static std::string groupedItemSizeForSize(int64_t size);
    // Measured on first use; each commit measures again (or forgets it: 0).
    int64_t itemFileSize();
    void setItemFileSize(int64_t size) { myItemFileSize_ = size; }
    bool isItemFileTooBigForCloudKit();
    bool isMarkedTooBigForCloudKit();
    void removeAllFile();
    void removeCacheFile();

    // ---- Decrypted working copies and document access ----
    std::optional<std::filesystem::path> temporaryDirectory();
    std::optional<std::filesystem::path> fileNotEncryptedOnDisk(bool second);
    void clearFileNotEncryptedOnDiskIfNecessary();
    static void clearAllFilesNotEncryptedOnDisk();
    std::optional<std::filesystem::path> temporaryPath();
    std::optional<std::filesystem::path> importPath(bool second);
    std::optional<std::filesystem::path> URLForSecurePicture();
    std::optional<std::filesystem::path> URLForFile();
    std::optional<std::filesystem::path> previewItemURL();
    std::optional<std::filesystem::path> printableFile();
    std::optional<std::filesystem::path> printableFileForDoubleScanCard();
    bool saveFileInfo();
    bool exportFileToDocumentDirectory(std::vector<std::filesystem::path>* written, platform::Error* error);
    void exportFileToDocumentDirectoryAsynchWithCompletionBlock(const ExportCompletion& completion);
    void solveConflictInKeepingCurrentVersionForURL(const std::filesystem::path& url);

private:
    ItemInterationController& owner_;
    const ItemServices& services_;
    // The information form is shared, never changed once made, so that a
    // commit's disk snapshot takes it without a copy.
    std::shared_ptr<const platform::Value> cacheFileInfo_;
    bool cacheFileInfoToBeSaved_ = false;
    std::optional<std::filesystem::path> cacheFileToImport_;
    bool cacheFileToImportToBeSaved_ = false;
    bool cacheFileToImportIsCopied_ = false;
    int64_t myItemFileSize_ = 0;
};

}  // namespace kestrin
