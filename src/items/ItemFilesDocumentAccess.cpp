// The item's documents as other parts of the app read them in clear (the
// preview screen, printing, export to the Documents folder), the immediate
// write of its form, and conflicting file versions.
//
// Every clear file made here lives in the item's working-copy folder under
// "TEMP_UNENCRYPTED" (folders 0700, files 0600), which
// clearFileNotEncryptedOnDiskIfNecessary removes when the screen that asked
// for it closes; the whole folder is emptied at start-up and when the vault
// locks. An export moves the copies out of it and clears the rest.
#include "items/ItemFiles.h"

#include <filesystem>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"
#include "items/ItemDocumentExport.h"
#include "items/ItemImageRenderer.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSFileVersion.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/DocumentPackage.h"
#include "store/EncFileManagement.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

constexpr const char* kPrintableFileName = "printable.png";
constexpr const char* kCardFileName = "card";

// Writes the picture as a clear PNG, atomically and owner-only.
bool writeClearPNG(const fs::path& path, const std::shared_ptr<platform::UIImage>& image) {
    auto png = file_structure::fileRepresentationOfImage(image, 0);
    if (!png) return false;
    platform::Error error;
    if (platform::NSFileManager::writeAtomically(path, *png, platform::NSFileManager::Protection::Complete, &error))
        return true;
    DDLogError("Error writting temporaryFile at path:{} {}", path.string(), error.localizedDescription());
    return false;
}

// What an export needs, copied on the main queue so that the worker never
// touches the controller or its record.
struct ExportSource {
    fs::path stored;
    std::string name;
};
struct ExportSnapshot {
    std::string itemID;
    std::optional<std::string> deviceID;
    // The vault's keys, which a package is unpacked with (thread-safe).
    std::shared_ptr<const DataKeyFactory> dataKeys;
    bool isPackage = false;
    std::optional<fs::path> pendingFile;  // a document not yet in the store: copied out as it is
    std::vector<ExportSource> sources;
    fs::path documents;
    fs::path workFolder;  // private folder of this export's clear copies
};

// Decrypts each stored document into the work folder and places it in the
// Documents folder. Safe on any thread.
bool runExport(const ExportSnapshot& snapshot, std::vector<fs::path>& written, platform::Error* error) {
    if (snapshot.pendingFile) {
        auto placed = ItemDocumentExport::placeFileInDirectory(*snapshot.pendingFile, snapshot.documents,
                                                               snapshot.itemID, true, error);
        if (placed) written.push_back(*placed);
        return placed.has_value();
    }
    if (!platform::NSFileManager::createDirectoryAtPath(snapshot.workFolder, error)) return false;
    for (const auto& source : snapshot.sources) {
        const fs::path copy = snapshot.workFolder / source.name;
        bool made = false;
        if (snapshot.isPackage) {
            std::optional<SecureBytes> key;
            if (snapshot.deviceID) key = snapshot.dataKeys->getDataKeyForDevice(*snapshot.deviceID);
            made = (!snapshot.deviceID || key) &&
                   DocumentPackage::unpackStoredPackageAtPath(
                       source.stored, copy, key ? std::optional<std::span<const uint8_t>>(key->span()) : std::nullopt,
                       error);
        } else {
            made = file_structure::copyFileInClearAtURL(source.stored, copy, snapshot.deviceID, *snapshot.dataKeys);
        }
        if (!made)
            return platform::fail(
                error, platform::Error::withDescription("ItemExport", 2, "the document could not be decrypted"));
        auto placed = ItemDocumentExport::placeFileInDirectory(copy, snapshot.documents, snapshot.itemID, false, error);
        if (!placed) return false;
        written.push_back(*placed);
    }
    return true;
}

}  // namespace

// ---- Working copies for the preview screen and printing ----

std::optional<fs::path> ItemFiles::temporaryPath() {
    platform::assertMainQueue();
    auto folder = temporaryDirectory();
    if (!folder) return std::nullopt;
    if (owner_.hasFileDocument())
        return *folder / EncFileManagement::safePathComponent(owner_.fileName().value_or("document"));
    const std::string title = owner_.title().value_or("");
    return *folder / EncFileManagement::safePathComponent((title.empty() ? kCardFileName : title) + ".png");
}

std::optional<fs::path> ItemFiles::importPath(bool second) {
    platform::assertMainQueue();
    if (!owner_.hasFileDocument()) return urlForFileType(FileTypeThumbnailCardSpringBoard);
    return urlForFileType(second ? FileTypeFileDocument2 : FileTypeFileDocument);
}

std::optional<fs::path> ItemFiles::URLForSecurePicture() {
    platform::assertMainQueue();
    if (fileExistForType(FileTypeImageMaxSize)) return urlForFileType(FileTypeImageMaxSize);
    return urlForFileType(FileTypeFileDocument);
}

std::optional<fs::path> ItemFiles::URLForFile() {
    platform::assertMainQueue();
    if (owner_.docType() == DocumentType::kImage) return URLForSecurePicture();
    if (owner_.hasFileDocument()) return urlForFileType(FileTypeFileDocument);
    return urlForFileType(FileTypeThumbnailCardSpringBoard);
}

std::optional<fs::path> ItemFiles::printableFileForDoubleScanCard() {
    platform::assertMainQueue();
    auto renderer = ItemImageRenderer::shared();
    auto folder = temporaryDirectory();
    if (!renderer || !folder) return std::nullopt;
    auto composite = renderer->compositeImageFor2SideCard(owner_);
    if (!composite) return std::nullopt;
    const fs::path path = *folder / kPrintableFileName;
    if (!writeClearPNG(path, composite)) return std::nullopt;
    return path;
}

std::optional<fs::path> ItemFiles::printableFile() {
    platform::assertMainQueue();
    if (owner_.docType() == DocumentType::kScanDoubleImage) return printableFileForDoubleScanCard();
    return fileNotEncryptedOnDisk(false);
}

std::optional<fs::path> ItemFiles::previewItemURL() {
    platform::assertMainQueue();
    if (owner_.docType() == DocumentType::kScanDoubleImage) return printableFileForDoubleScanCard();
    if (owner_.hasFileDocument()) return fileNotEncryptedOnDisk(false);
    auto path = temporaryPath();
    if (!path) return std::nullopt;
    // The card is drawn once and reused until the folder is cleared.
    if (file_information::fileExist(*path)) return path;
    auto card = owner_.generateCardFullSize();
    if (!card || !writeClearPNG(*path, card)) return std::nullopt;
    return path;
}

// ---- Form, export and conflicts ----

bool ItemFiles::saveFileInfo() {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return false;
    auto url = urlForFileType(FileTypeItemInfo);
    if (!url) return false;
    bool written = false;
    owner_.context()->writeDictionnary(fileInfo(), *url, [&written](bool ok) { written = ok; });
    return written;
}

bool ItemFiles::exportFileToDocumentDirectory(std::vector<fs::path>* written, platform::Error* error) {
    platform::assertMainQueue();
    auto documents = EncFileManagement::dirPublicDocument();
    if (!documents)
        return platform::fail(error, platform::Error::withDescription("ItemExport", 3, "no Documents folder"));
    const bool pending = cacheFileToImportToBeSaved_ && cacheFileToImport_;
    if (!pending && !owner_.hasFileDocument())
        return platform::fail(error, platform::Error::withDescription("ItemExport", 4, "the item has no document"));
    bool exported = true;
    for (bool second : {false, true}) {
        if (second && (pending || !owner_.hasFileDocument2())) break;
        auto copy = fileNotEncryptedOnDisk(second);
        if (!copy) {
            exported = platform::fail(
                error, platform::Error::withDescription("ItemExport", 2, "the document could not be decrypted"));
            break;
        }
        // A pending document is the only copy of the file: it is copied out.
        auto placed =
            ItemDocumentExport::placeFileInDirectory(*copy, *documents, owner_.itemID().value_or(""), pending, error);
        if (!placed) {
            exported = false;
            break;
        }
        if (written) written->push_back(*placed);
    }
    if (!pending) clearFileNotEncryptedOnDiskIfNecessary();
    return exported;
}

void ItemFiles::exportFileToDocumentDirectoryAsynchWithCompletionBlock(
    const ExportCompletion& completion) {
    platform::assertMainQueue();
    auto documents = EncFileManagement::dirPublicDocument();
    auto tempRoot = EncFileManagement::dirTempNotEncryptedFile();
    auto snapshot = std::make_shared<ExportSnapshot>();
    snapshot->itemID = owner_.itemID().value_or("");
    snapshot->deviceID = owner_.deviceID();
    snapshot->dataKeys = services_.vault()->dataKeys();
    const bool usable = documents && tempRoot && !owner_.informationIsNotAvailable() && owner_.hasFileDocument();
    if (usable) {
        snapshot->documents = *documents;
        snapshot->workFolder = *tempRoot / ("export-" + CryptoHelper::getUUID());
        snapshot->isPackage = owner_.item()->isPackageFile().value_or(false);
        if (cacheFileToImportToBeSaved_ && cacheFileToImport_) snapshot->pendingFile = cacheFileToImport_;
        const std::string name = EncFileManagement::safePathComponent(owner_.fileName().value_or("document"));
        if (auto first = urlForFileType(FileTypeFileDocument)) snapshot->sources.push_back({*first, name});
        if (owner_.hasFileDocument2())
            if (auto back = urlForFileType(FileTypeFileDocument2))
                snapshot->sources.push_back({*back, EncFileManagement::safePathComponent("2_" + name)});
    }
    platform::DispatchQueue::global(platform::DispatchPriority::Low)->async([snapshot, usable, completion] {
        std::vector<fs::path> written;
        platform::Error error;
        const bool exported = usable && runExport(*snapshot, written, &error);
        if (usable && !exported) DDLogWarn("export to Documents failed: {}", error.localizedDescription());
        if (!snapshot->workFolder.empty()) {
            std::error_code ignored;
            fs::remove_all(snapshot->workFolder, ignored);
        }
        platform::DispatchQueue::main()->async([completion, exported, written] {
            if (completion) completion(exported, written);
        });
    });
}

void ItemFiles::solveConflictInKeepingCurrentVersionForURL(const fs::path& url) {
    platform::assertMainQueue();
    auto conflicts = platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url);
    if (conflicts.empty()) return;
    for (auto& version : conflicts) version.setResolved(true);
    // The version on this device wins whatever its date; failures leave the
    // current file as it is.
    platform::NSFileVersion::removeOtherVersionsOfItemAtURL(url);
}

}  // namespace kestrin
