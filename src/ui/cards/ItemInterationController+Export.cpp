/*
 * Hands out an item's decrypted content as files in a folder, as images in memory, or as a mail
 * attachment dictionary. Folder export sends each document through exportFileWithURL, which
 * chooses between moving and copying before ItemDocumentExport places the file. The attachment is
 * built by document type: cards go through a temporary PDF that is read back and removed, pictures
 * are re-encoded as JPEG, and other kinds keep their decrypted bytes. A missing attachment body
 * shows as an absent key, not as an error.
 */
#include "ui/cards/ItemInterationController+Export.h"

#include <vector>

#include "crypto/DataKeyFactory.h"
#include "items/DocumentType.h"
#include "items/ItemDocumentExport.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "media/iOSMacImage.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIImage.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "ui/cards/ItemInterationController+ExportAsPDF.h"

namespace fs = std::filesystem;

namespace kestrin::Export {

namespace {

constexpr double kMailJPEGQuality = 0.7;
constexpr const char* kJPEGMimeType = "image/jpeg";
constexpr const char* kPDFMimeType = "application/pdf";
constexpr const char* kExportDomain = "ItemExport";

platform::Error exportError(const std::string& description) {
    return platform::Error::withDescription(kExportDomain, 1, description);
}

// The picture's name with its extension replaced by ".jpg", since it is sent
// re-encoded as JPEG ("card" when empty).
std::string jpegName(const std::string& name) {
    fs::path path(EncFileManagement::safePathComponent(name.empty() ? kDefaultCardFileName : name));
    // Only the last extension is dropped: "trip.png" becomes "trip.jpg", and "a.tar.gz" becomes
    // "a.tar.jpg".
    std::string stem = path.stem().string();
    if (stem.empty()) stem = path.string();
    return EncFileManagement::safePathComponent(stem + ".jpg");
}

// Leaves the data key unset when there is no image or it cannot be encoded.
void setImageData(platform::Value& attachment, const std::shared_ptr<platform::UIImage>& image) {
    if (!image) return;
    if (auto jpeg = platform::UIImageJPEGRepresentation(image, kMailJPEGQuality))
        attachment.set(kAttachmentDataKey, platform::Value(*jpeg));
}

}  // namespace

// Paths are appended to `written`, which is not cleared here, so a reused vector keeps its earlier
// entries. After a false result it can still hold the first document, which tells the caller what
// was left in the folder.
bool exportFileInExternalDirectory(ItemInterationController& item, const fs::path& directoryPath,
                                   std::vector<fs::path>* written, platform::Error* error) {
    platform::assertMainQueue();
    std::optional<fs::path> first;
    if (!exportFileWithURL(item, item.fileNotEncryptedOnDisk(false), directoryPath, &first, error)) return false;
    if (written && first) written->push_back(*first);
    if (!item.hasFileDocument2()) return true;
    std::optional<fs::path> second;
    if (!exportFileWithURL(item, item.fileNotEncryptedOnDisk(true), directoryPath, &second, error)) return false;
    if (written && second) written->push_back(*second);
    return true;
}

bool exportFileWithURL(ItemInterationController& item, const std::optional<fs::path>& url,
                       const fs::path& directoryPath, std::optional<fs::path>* written, platform::Error* error) {
    platform::assertMainQueue();
    // Cleared before the first exit, so a failed call does not leave a path from an earlier one.
    if (written) written->reset();
    if (!url) return platform::fail(error, exportError("no document to export"));
    // A file still waiting to be brought into the store is its only copy:
    // it is copied out, never moved.
    const bool pendingImport = item.cacheFileToImportToBeSaved() && item.cacheFileToImport() == *url;
    // The id is there for the fallback name, used when the folder holds a different file of the
    // same name. The returned path can therefore differ from the folder plus the original name, so
    // it is the one reported to the caller.
    auto placed =
        ItemDocumentExport::placeFileInDirectory(*url, directoryPath, item.itemID().value_or(""), pendingImport, error);
    if (!placed) return false;
    if (written) *written = *placed;
    return true;
}

// A double scan yields null here even when both sides can be read; exportImages returns them.
std::shared_ptr<platform::UIImage> exportImage(ItemInterationController& item) {
    platform::assertMainQueue();
    const int type = item.docType();
    if (type != DocumentType::kImage && type != DocumentType::kScanImage) return nullptr;
    return item.getImageForDocumentType(FileTypeFileDocument);
}

// An empty vector means a picture type whose image could not be read, while nullopt means a type
// with no images to export.
std::optional<std::vector<std::shared_ptr<platform::UIImage>>> exportImages(ItemInterationController& item) {
    platform::assertMainQueue();
    const int type = item.docType();
    std::vector<std::shared_ptr<platform::UIImage>> images;
    if (type == DocumentType::kImage || type == DocumentType::kScanImage) {
        if (auto image = item.getImageForDocumentType(FileTypeFileDocument)) images.push_back(image);
        return images;
    }
    // An unreadable side is skipped, not kept as a null entry: if only the back can be read, it
    // sits at index 0.
    if (type == DocumentType::kScanDoubleImage) {
        if (auto front = item.getImageForDocumentType(FileTypeFileDocument)) images.push_back(front);
        if (auto back = item.getImageForDocumentType(FileTypeFileDocument2)) images.push_back(back);
        return images;
    }
    return std::nullopt;
}

// The type and file name are set in every branch, even when no body could be produced, so readers
// must test for the data key.
platform::Value createAttachedFileForMail(ItemInterationController& item) {
    platform::assertMainQueue();
    platform::Value attachment{platform::Value::Dictionary{}};
    const int type = item.docType();
    switch (type) {
        case DocumentType::kStandardCard:
        case DocumentType::kScanImage:
        case DocumentType::kScanDoubleImage: {
            if (auto pdf = ExportAsPDF::exportAsPDF(item)) {
                // The bytes must be in memory before the file is removed. The removal runs whether
                // or not the read worked.
                if (auto bytes = platform::NSFileManager::contentsAtPath(*pdf))
                    attachment.set(kAttachmentDataKey, platform::Value(*bytes));
                // The decrypted card must not stay behind in the temporary folder.
                platform::NSFileManager::removeItemAtPath(*pdf);
            }
            attachment.set(kAttachmentMimeTypeKey, platform::Value(kPDFMimeType));
            // The suffix is added after the title was made safe, so the whole name is checked
            // again. An item without a title gives "card.pdf".
            attachment.set(
                kAttachmentFileNameKey,
                platform::Value(EncFileManagement::safePathComponent(fileNameForCardExportInMail(item) + ".pdf")));
            break;
        }
        // A picture is named after its stored file, not the item title.
        case DocumentType::kImage:
            setImageData(attachment, item.imageForRatio(2));
            attachment.set(kAttachmentMimeTypeKey, platform::Value(kJPEGMimeType));
            attachment.set(kAttachmentFileNameKey, platform::Value(jpegName(item.fileName().value_or(""))));
            break;
        // The placeholder is a PNG resource, but setImageData encodes it as JPEG, hence the type
        // and suffix.
        case DocumentType::kNotSupported:
            setImageData(attachment, iOSMacImage::imageNamed(kNotSupportedCardImage));
            attachment.set(kAttachmentMimeTypeKey, platform::Value(kJPEGMimeType));
            attachment.set(
                kAttachmentFileNameKey,
                platform::Value(EncFileManagement::safePathComponent(fileNameForCardExportInMail(item) + ".jpg")));
            break;
        default: {
            const std::string stored = item.fileName().value_or("");
            // An empty name stays empty, so a document without a name goes out with an empty file
            // name.
            const std::string name = stored.empty() ? stored : EncFileManagement::safePathComponent(stored);
            // With no url, or data that cannot be decrypted, the data key stays unset.
            if (auto url = item.urlForFileType(FileTypeFileDocument))
                if (auto bytes =
                        file_structure::unecryptedDataWithDeviceID(*url, item.deviceID(), item.services().dataKeys()))
                    attachment.set(kAttachmentDataKey, platform::Value(*bytes));
            // Only the name is passed, so the MIME type does not depend on the content.
            attachment.set(kAttachmentMimeTypeKey, platform::Value(EncFileManagement::mimeTypeForFileAtPath(name)));
            attachment.set(kAttachmentFileNameKey, platform::Value(name));
            break;
        }
    }
    return attachment;
}

std::string fileNameForCardExportInMail(ItemInterationController& item) {
    platform::assertMainQueue();
    const std::string title = item.title().value_or("");
    return EncFileManagement::safePathComponent(title.empty() ? kDefaultCardFileName : title);
}

}  // namespace kestrin::Export
