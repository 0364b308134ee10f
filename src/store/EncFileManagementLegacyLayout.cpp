// EncFileManagement: the legacy flat layout of item documents, read by the
// layout upgrade and cleaned by the undo of an item's creation.
#include <array>
#include <string_view>

#include "crypto/DataKeyFactory.h"
#include "crypto/FileCipher.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSFileManager;

namespace {

// Maps an item identifier and a document type to one file, using a table row that gives the type's
// folder and the suffix of the file name. Deletion, reading and writing get their paths from
// DEPRECATED_getPathForItem, so a changed row moves them together. Only the write asks for missing
// folders to be created. A deletion either removes the file or renames it to a kept name beside
// it, and the calls for a whole item repeat this type by type. Reading and writing take a device
// identifier for the cipher, with keys from dataKeys_.
struct LegacyEntry {
    int type;
    std::string_view folder;
    std::string_view suffix;  // appended to the item identifier
};

// Types that share a folder differ only by suffix, so each pair of folder and suffix must stay
// unique or two types would use the same file. For item A1, the list mode row forms A1_LM and the
// title row A1_LMT, both in CACHED_IMAGE.
constexpr std::array<LegacyEntry, 15> kLegacyLayout{{
    {FileTypeItemInfo, "FILE_INFO", ""},
    {FileTypeItemIcon, "CUSTOM_BACKGROUND", ""},
    {FileTypeFileDocument, "IMPORTED_FILE", ""},
    {FileTypeFileDocument2, "IMPORTED_FILE2", ""},
    {FileTypeThumbnailCardSpringBoard, "CACHED_IMAGE", ""},
    {FileTypeThumbnailCardListMode, "CACHED_IMAGE", "_LM"},
    {FileTypeThumbnailCardTitleSpringBoard, "CACHED_IMAGE", "_LMT"},
    {FileTypeItemIconCache, "CACHED_CUSTOM_BACKGROUND", ""},
    {FileTypePreviewFileDocument, "CACHED_IMAGE", "_DOC"},
    {FileTypePreviewFileDocument2, "CACHED_IMAGE", "_DOC2"},
    {FileTypeImageThumbnail, "CACHED_IMAGE", "_PTM"},
    {FileTypeImageFullScreen, "CACHED_IMAGE", "_PFS"},
    {FileTypeImageMaxSize, "CACHED_IMAGE", "_PMS"},
    {FileTypeVideoPreview, "CACHED_IMAGE", "_VPR"},
    {FileTypeItemControllerCache, "CACHED_PREVIEW_ITEM_CONTROLLER", ""},
}};

const LegacyEntry* legacyEntry(int type) {
    for (const auto& entry : kLegacyLayout)
        if (entry.type == type) return &entry;
    return nullptr;
}

std::optional<fs::path> baseFolder(int type, const ContextObject& context) {
    if (EncFileManagement::documentTypeIsCache(type)) return context.cacheDirectoryPath();
    return context.directoryPath();
}

}  // namespace

// Joins base folder, row folder and file name; the result says nothing about whether the file
// exists. It is empty when the type has no row or the context has no base folder.
std::optional<fs::path> EncFileManagement::DEPRECATED_getPathForItem(const std::optional<std::string>& itemID, int type,
                                                                     ContextObject& context,
                                                                     bool withDirectoryCreationIfMissing) {
    const bool cache = documentTypeIsCache(type);
    auto base = baseFolder(type, context);
    const LegacyEntry* entry = legacyEntry(type);
    if (!entry) {
        // A type without a row still gets its base folder created on request, although no path is
        // returned.
        if (withDirectoryCreationIfMissing && base) directoryWithCreationAtPath(*base, cache);
        return std::nullopt;
    }
    if (!base) return std::nullopt;
    const fs::path folder = *base / std::string(entry->folder);
    if (withDirectoryCreationIfMissing) directoryWithCreationAtPath(folder, cache);
    // Without an identifier the caller gets the folder itself, but only for types with no suffix.
    // FileTypeThumbnailCardSpringBoard also qualifies, and its CACHED_IMAGE folder holds the files
    // of the suffixed types too.
    if (!itemID) {
        if (entry->suffix.empty()) return folder;
        return std::nullopt;
    }
    return folder / safePathComponent(*itemID + std::string(entry->suffix));
}

// False covers both a file that was not there and a failed removal; only the failure is logged.
bool EncFileManagement::DEPRECATED_removeFileForItem(const std::string& itemID, int type, ContextObject& context) {
    auto path = DEPRECATED_getPathForItem(itemID, type, context, false);
    if (!path || !file_information::fileExist(*path)) return false;
    platform::Error error;
    if (NSFileManager::removeItemAtPath(*path, &error)) return true;
    DDLogError("Error : file at path:{} has not been removed with error {}", path->string(),
               error.localizedDescription());
    return false;
}

// With the keep option the file is renamed instead of deleted, and true means the rename
// succeeded. A missing file returns false before an older kept copy is touched.
bool EncFileManagement::DEPRECATED_removeFileForItem(const std::string& itemID, int type, ContextObject& context,
                                                     bool keepUntilNextGeneration) {
    if (!keepUntilNextGeneration) return DEPRECATED_removeFileForItem(itemID, type, context);
    auto path = DEPRECATED_getPathForItem(itemID, type, context, false);
    if (!path || !file_information::fileExist(*path)) return false;
    const fs::path kept = keepPathFromPath(*path);
    platform::Error error;
    // One rename puts the current file in place of an older kept one.
    if (!NSFileManager::replaceItemAtPath(kept, *path, &error)) {
        DDLogError("Error : file at path:{} has not been moved with keep option with error {}", path->string(),
                   error.localizedDescription());
        return false;
    }
    return true;
}

// The suffix goes on the end of the full path, so the kept copy stays in the same folder as the
// file it came from.
fs::path EncFileManagement::keepPathFromPath(const fs::path& path) { return fs::path(path.string() + kKeepSuffix); }

void EncFileManagement::DEPRECATED_removeAssociatedCacheForItem(const std::string& itemID, ContextObject& context,
                                                                bool keepUntilNextGeneration) {
    for (int type : {FileTypeThumbnailCardListMode, FileTypeThumbnailCardSpringBoard,
                     FileTypeThumbnailCardTitleSpringBoard, FileTypeItemControllerCache, FileTypePreviewFileDocument,
                     FileTypePreviewFileDocument2, FileTypeImageFullScreen, FileTypeVideoPreview, FileTypeImageMaxSize,
                     FileTypeImageThumbnail, FileTypeItemIconCache}) {
        // The controller cache is deleted outright even when the caller wants the other caches
        // kept.
        const bool keep = type == FileTypeItemControllerCache ? false : keepUntilNextGeneration;
        DEPRECATED_removeFileForItem(itemID, type, context, keep);
    }
}

// Caches go first, without kept copies, then the four remaining types; together the two lists
// cover the fifteen rows of the table. The result is true even if single removals fail, so it does
// not prove that the files are gone.
bool EncFileManagement::DEPRECATED_removeAllAssociatedFileForItem(const std::string& itemID, ContextObject& context) {
    DEPRECATED_removeAssociatedCacheForItem(itemID, context, false);
    for (int type : {FileTypeFileDocument, FileTypeFileDocument2, FileTypeItemIcon, FileTypeItemInfo})
        DEPRECATED_removeFileForItem(itemID, type, context);
    return true;
}

std::optional<platform::Bytes> EncFileManagement::DEPRECATED_getDataForDocumentType(
    int type, const std::string& itemID, const std::optional<std::string>& deviceID, ContextObject& context) {
    auto path = DEPRECATED_getPathForItem(itemID, type, context, false);
    if (!path) return std::nullopt;
    auto bytes = NSFileManager::contentsAtPath(*path);
    // The bytes are decrypted in place, and a failure returns nothing rather than content that is
    // still encrypted.
    if (!bytes || !Crypto::decryptWithDeviceIDIfNecessary(*bytes, deviceID, *dataKeys_)) return std::nullopt;
    return bytes;
}

bool EncFileManagement::DEPRECATED_encryptFile(const fs::path& file, int type, const std::string& itemID,
                                               const std::optional<std::string>& deviceID, ContextObject& context) {
    // The folder is created here because both the encryption and the move below write into it.
    auto path = DEPRECATED_getPathForItem(itemID, type, context, true);
    if (!path) return false;
    platform::Error error;
    // With a device identifier the content is encrypted to the target, and a missing key stops the
    // call before anything is written there. Without one the file is moved as it is, so the source
    // path no longer exists after success.
    if (deviceID) {
        auto key = dataKeys_->getDataKeyForDevice(*deviceID);
        if (!key) return false;
        if (!FileCipher::encryptFileAtPath(file, *path, key->span(), &error)) {
            DDLogError("Error writting file :{}", error.localizedDescription());
            return false;
        }
        if (optionFile() != NSFileManager::Protection::Complete) NSFileManager::setProtection(*path, optionFile());
        return true;
    }
    if (!NSFileManager::moveItemAtPath(file, *path, &error)) {
        DDLogError("error : encryptFile failed {}", error.localizedDescription());
        return false;
    }
    return true;
}

std::string EncFileManagement::itemIDFromPath(const fs::path& path) {
    const std::string name = path.filename().string();
    std::size_t components = 0;
    for (const auto& part : path) {
        // A trailing slash yields an empty last part, which is not counted, while the root of an
        // absolute path is.
        if (!part.empty()) ++components;
    }
    // Suffixes are stripped only directly inside CACHED_IMAGE and with at least three parts:
    // Caches/CACHED_IMAGE/A1_LM gives A1, but CACHED_IMAGE/A1_LM has two parts and gives A1_LM.
    if (components < 3 || path.parent_path().filename() != "CACHED_IMAGE") return name;
    for (std::string_view suffix : {"_LM", "_DOC", "_PFS"}) {
        // The name must be longer than the suffix, so a file called just _LM keeps its name
        // instead of giving an empty identifier.
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

}  // namespace kestrin
