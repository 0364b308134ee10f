// The item's documents in the store tree, the pending document and
// information file, sizes and size classes, and the decrypted working copies.
#include "items/ItemFiles.h"

#include <atomic>
#include <cstdio>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/FileCipher.h"
#include "crypto/SecureBytes.h"
#include "items/ItemErrors.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/DocumentPackage.h"
#include "store/EncFileManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/SyncRecordStatus.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Binary megabytes: 5 * 1048576 = 5242880 and 20 * 1048576 = 20971520. The labels in
// groupedItemSizeForSize spell out 1.0, 5.0 and 20.0 on their own, so a changed limit needs its
// label changed too.
constexpr int64_t kOneMB = 1048576;
constexpr int64_t kFiveMB = 5242880;
constexpr int64_t kTwentyMB = 20971520;

// The localized text is itself the printf format, so every translation must keep exactly one
// floating-point conversion. With the untranslated format 5.0 gives "5.0 MB"; a result longer than
// 31 characters is cut.
std::string megabytes(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, platform::NSLocalizedString("%1.1f MB").c_str(), value);
    return buffer;
}

// One safe path component made from a document name: separators and
// parent references cannot lead the working copy out of its folder.
std::string safeComponent(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    // Replacing separators still leaves the names that mean the folder itself or its parent, so
    // these are swapped whole: ".." becomes "document", while "../x" has already become the
    // ordinary name ".._x".
    if (out.empty() || out == "." || out == "..") out = "document";
    return out;
}

// A package comes back as a folder: its stored archive decrypted and
// unpacked, in place only once whole.
std::optional<fs::path> unpackedPackageCopy(const fs::path& stored, const fs::path& destination,
                                            const std::optional<std::string>& deviceID, const DataKeyFactory& dataKeys) {
    std::optional<SecureBytes> key;
    // An item without a device is unpacked without a key, as a clear archive. A device whose key
    // is not loaded must stop here, or its encrypted archive would be read as if it were clear.
    if (deviceID) {
        key = dataKeys.getDataKeyForDevice(*deviceID);
        if (!key) return std::nullopt;
    }
    platform::Error error;
    if (!DocumentPackage::unpackStoredPackageAtPath(
            stored, destination, key ? std::optional<std::span<const uint8_t>>(key->span()) : std::nullopt, &error)) {
        DDLogError("Error writting temporaryFile at path:{} {}", destination.string(), error.localizedDescription());
        return std::nullopt;
    }
    return destination;
}

}  // namespace

// Only binds the two references and calls nothing on the owner, so it can be built while the owner
// is still under construction.
ItemFiles::ItemFiles(ItemInterationController& owner, const ItemServices& services)
    : owner_(owner), services_(services) {}

// ---- Documents of the item ----

std::optional<fs::path> ItemFiles::urlForFileType(int type) {
    // Answers where the document belongs, with no check that it is there. The path follows from
    // the record's id and category, and the context is dereferenced below on the strength of the
    // availability check, which therefore has to come first.
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return std::nullopt;
    auto id = owner_.itemID();
    auto category = owner_.categoryID();
    if (!id || !category) return std::nullopt;
    return file_structure::URLForItem(*id, *category, type, *owner_.context());
}

std::optional<fs::path> ItemFiles::urlForItemDir() {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return std::nullopt;
    auto id = owner_.itemID();
    auto category = owner_.categoryID();
    if (!id || !category) return std::nullopt;
    // The last argument picks the tree: false for the store tree, true in urlForItemCacheDir for
    // the cache tree.
    return file_structure::URLForItemParentDirectoryForItemID(*id, *category, *owner_.context(), false);
}

std::optional<fs::path> ItemFiles::urlForItemCacheDir() {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return std::nullopt;
    auto id = owner_.itemID();
    auto category = owner_.categoryID();
    if (!id || !category) return std::nullopt;
    return file_structure::URLForItemParentDirectoryForItemID(*id, *category, *owner_.context(), true);
}

bool ItemFiles::fileExistForType(int type) {
    platform::assertMainQueue();
    auto url = urlForFileType(type);
    // An item whose path cannot be formed answers NO, just like a missing file.
    return url && file_information::fileExist(*url);
}

platform::Value ItemFiles::fileInfo() {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return platform::Value();
    return File_Representation::toDictionary(*owner_.item());
}

void ItemFiles::updateCountInfo() {
    platform::assertMainQueue();
    // Each call makes a new form instead of changing the old one, so a commit that still holds the
    // previous pointer keeps writing the form it took.
    cacheFileInfo_ = std::make_shared<const platform::Value>(fileInfo());
    cacheFileInfoToBeSaved_ = true;
}

bool ItemFiles::needCoordination() { return owner_.context() && owner_.context()->synchronized(); }

bool ItemFiles::isBundleFileComplete() {
    platform::assertMainQueue();
    // Items of the configuration store count as complete without a look at the disk.
    if (owner_.context() && owner_.context()->name() == ContextManagement::kConfigContextName) return true;
    auto dir = urlForItemDir();
    if (!dir || !file_information::fileExist(*dir)) return false;
    // The information file is required of every item that gets this far, the others only when the
    // record names them. An item with neither icon nor documents is complete with its information
    // file alone.
    if (!fileExistForType(FileTypeItemInfo)) return false;
    if (owner_.hasIconFile() && !fileExistForType(FileTypeItemIcon)) return false;
    if (owner_.hasFileDocument() && !fileExistForType(FileTypeFileDocument)) return false;
    if (owner_.hasFileDocument2() && !fileExistForType(FileTypeFileDocument2)) return false;
    return true;
}

// ---- Document and file name ----

bool ItemFiles::setFileName(const std::optional<std::string>& name, platform::Error* error) {
    platform::assertMainQueue();
    if (owner_.informationIsNotAvailable()) return false;
    // An unchanged name, or none before and after, leaves the record untouched instead of storing
    // a fresh encryption of the same text.
    if (owner_.fileName() == name) return true;
    if (!name) {
        owner_.item()->setENC_FILE_NAME(std::nullopt);
        return true;
    }
    // Encrypted before the record is touched, so on failure the old name stays in place.
    auto encrypted = services_.files().encryptStringForDeviceRef(name, owner_.deviceID());
    if (!encrypted)
        return platform::fail(error, platform::Error::withDescription(platform::NSCocoaErrorDomain, 0,
                                                                      "the document name could not be encrypted"));
    owner_.item()->setENC_FILE_NAME(encrypted);
    return true;
}

bool ItemFiles::setDocFileNamedAtURL(const std::string& name, const fs::path& url, IncomingFile how,
                                                    platform::Error* error) {
    platform::assertMainQueue();
    // The name goes first because it is the step that can fail: when it does, a document already
    // waiting stays as it was. The file itself is not read or moved here, only remembered for the
    // commit, and a later call replaces the one waiting.
    if (!setFileName(name, error)) return false;
    cacheFileToImport_ = url;
    cacheFileToImportToBeSaved_ = true;
    cacheFileToImportIsCopied_ = how == IncomingFile::Copied;
    // Told last, so that whatever the owner does about the change finds the name and the whole
    // pending slot set.
    owner_.changeOccuredAndIsVisibleInThumbnail(true, false);
    return true;
}

void ItemFiles::clearPendingFileInfo() {
    // Drops only this object's share of the form; a snapshot that still holds it keeps it alive.
    cacheFileInfo_.reset();
    cacheFileInfoToBeSaved_ = false;
}

void ItemFiles::clearPendingImport() {
    // Forgets the path without deleting the file. From then on fileNotEncryptedOnDisk answers from
    // the stored document again.
    cacheFileToImport_.reset();
    cacheFileToImportToBeSaved_ = false;
    cacheFileToImportIsCopied_ = false;
}

// ---- Sizes ----

int64_t ItemFiles::fileSizeForFileType(int type) {
    platform::assertMainQueue();
    auto url = urlForFileType(type);
    // A missing file measures 0: its one lstat says so.
    return url ? file_information::sizeInBytes(*url) : 0;
}

int64_t ItemFiles::fileSize() {
    platform::assertMainQueue();
    // Adds up what lies in the store tree, so a document still waiting for the commit is not
    // counted. A form of 2,000 bytes and a document of 3,000,000 give 3,002,000, which
    // groupedItemSize puts between 1 and 5 MB.
    int64_t size = fileSizeForFileType(FileTypeItemInfo);
    if (owner_.hasIconFile()) size += fileSizeForFileType(FileTypeItemIcon);
    if (owner_.hasFileDocument()) size += fileSizeForFileType(FileTypeFileDocument);
    if (owner_.hasFileDocument2()) size += fileSizeForFileType(FileTypeFileDocument2);
    return size;
}

std::string ItemFiles::itemSize() { return file_information::formatSize(fileSize()); }

std::string ItemFiles::groupedItemSizeForSize(int64_t size) {
    platform::assertMainQueue();
    // Every limit is compared on the integer size: 20,971,519 bytes is
    // still below 20 MB.
    if (size < kOneMB) return TextFormat::fillFormat(platform::NSLocalizedString("Less than %@"), {megabytes(1.0)});
    // Each test relies on the smaller limits having returned already, so the order must stay
    // ascending. A size equal to a limit belongs to the class above: 1,048,576 bytes is "Between
    // 1.0 MB and 5.0 MB", and 20,971,520 is "More than 20.0 MB".
    if (size < kFiveMB)
        return TextFormat::fillFormat(platform::NSLocalizedString("Between %@ and %@"),
                                      {megabytes(1.0), megabytes(5.0)});
    if (size < kTwentyMB)
        return TextFormat::fillFormat(platform::NSLocalizedString("Between %@ and %@"),
                                      {megabytes(5.0), megabytes(20.0)});
    return TextFormat::fillFormat(platform::NSLocalizedString("More than %@"), {megabytes(20.0)});
}

std::string ItemFiles::groupedItemSize() { return groupedItemSizeForSize(fileSize()); }

// Unlike fileSize, which measures at every call, this keeps its first nonzero result until
// setItemFileSize replaces it. While the record is unavailable the last known value is answered.
int64_t ItemFiles::itemFileSize() {
    platform::assertMainQueue();
    // 0 means not measured yet; each commit measures again once its files are written.
    if (myItemFileSize_ == 0 && !owner_.informationIsNotAvailable()) myItemFileSize_ = fileSize();
    return myItemFileSize_;
}

bool ItemFiles::isItemFileTooBigForCloudKit() {
    platform::assertMainQueue();
    // The store is asked first, so files are not measured for stores of another kind. A size
    // exactly at the limit still passes.
    return owner_.context() && owner_.context()->isCloudKit() &&
           itemFileSize() > ItemInterationController::kCloudKitItemSizeLimit;
}

bool ItemFiles::isMarkedTooBigForCloudKit() {
    // The size test comes first because a YES from it spares the fetch below.
    if (isItemFileTooBigForCloudKit()) return true;
    // Only the record engine keeps record states, and it parks the ones the
    // service refuses.
    const auto& store = owner_.context();
    const auto itemID = owner_.itemID();
    auto moc = store && itemID ? store->moc() : nullptr;
    if (!moc) return false;
    platform::NSFetchRequest request(SyncRecordStatus::kEntityName);
    request.setPredicate(platform::NSPredicate::predicateWithFormat("ck_localID == %@", {*itemID}));
    platform::Error error;
    // A fetch that fails counts as not marked, the same as finding no row. Among the rows found,
    // one parked as too big is enough.
    const auto rows = moc->executeFetchRequest(request, &error);
    if (!rows) return false;
    for (const auto& row : *rows)
        if (auto status = std::dynamic_pointer_cast<SyncRecordStatus>(row); status && status->isParkedAsTooBig())
            return true;
    return false;
}

// ---- Deletion of files ----

void ItemFiles::removeAllFile() {
    platform::assertMainQueue();
    // Both folders are located through the record's id and category, so this has to run while the
    // record can still answer them; afterwards no path is found and nothing is removed.
    if (auto dir = urlForItemDir(); dir && file_information::fileExist(*dir))
        owner_.context()->removeFile(*dir, nullptr);
    removeCacheFile();
}

void ItemFiles::removeCacheFile() {
    platform::assertMainQueue();
    if (auto dir = urlForItemCacheDir(); dir && file_information::fileExist(*dir)) file_structure::removeFile(*dir);
}

// ---- Decrypted working copies ----

std::optional<fs::path> ItemFiles::temporaryDirectory() {
    platform::assertMainQueue();
    auto root = EncFileManagement::dirTempNotEncryptedFile();
    auto id = owner_.itemID();
    if (!root || !id) return std::nullopt;
    // One folder per item, created on demand. clearFileNotEncryptedOnDiskIfNecessary builds the
    // same path by itself, so the two must keep naming the folder alike.
    return EncFileManagement::directoryWithCreationAtPath(*root / safeComponent(*id), true);
}

std::optional<fs::path> ItemFiles::fileNotEncryptedOnDisk(bool second) {
    platform::assertMainQueue();
    // A document waiting for the commit is handed out as it is, whichever side was asked for. The
    // path is then the incoming file itself and not a working copy, so a caller must not treat it
    // as disposable.
    if (cacheFileToImportToBeSaved_ && cacheFileToImport_) return cacheFileToImport_;
    if (owner_.informationIsNotAvailable() || !owner_.hasFileDocument()) return std::nullopt;
    // Asking for the second side of an item that has only one document falls back to the first.
    auto source = urlForFileType(second && owner_.hasFileDocument2() ? FileTypeFileDocument2 : FileTypeFileDocument);
    auto folder = temporaryDirectory();
    if (!source || !folder || !file_information::fileExist(*source)) return std::nullopt;
    // Each document gets a name of its own, so the two sides of a scan never
    // share a copy.
    std::string name = safeComponent(owner_.fileName().value_or("document"));
    // For a scan named "id.jpg" the sides become "id.jpg" and "2_id.jpg".
    if (second) name = "2_" + name;
    const fs::path destination = *folder / name;
    // An existing copy is reused without comparing it with the stored document. After the document
    // changes under the same name, the item's folder has to be cleared before a fresh copy can
    // appear.
    if (file_information::fileExist(destination)) return destination;
    if (owner_.item()->isPackageFile().value_or(false))
        return unpackedPackageCopy(*source, destination, owner_.deviceID(), services_.dataKeys());
    // Clear items are copied too: a hard link would let the copy's removal or
    // edits reach the stored document.
    if (!file_structure::copyFileInClearAtURL(*source, destination, owner_.deviceID(), services_.dataKeys())) {
        DDLogError("Error writting temporaryFile at path:{}", destination.string().c_str());
        std::error_code ignored;
        // A half-written copy must not stay, since the existence test above would hand it out as
        // finished at the next call. The error code overload keeps a failed removal from throwing.
        fs::remove(destination, ignored);
        return std::nullopt;
    }
    return destination;
}

void ItemFiles::clearFileNotEncryptedOnDiskIfNecessary() {
    platform::assertMainQueue();
    auto root = EncFileManagement::dirTempNotEncryptedFile();
    auto id = owner_.itemID();
    if (!root || !id) return;
    // The path is put together here because temporaryDirectory would create the folder only for it
    // to be deleted again.
    const fs::path folder = *root / safeComponent(*id);
    if (file_information::fileExist(folder)) file_structure::removeFile(folder);
}

void ItemFiles::clearAllFilesNotEncryptedOnDisk() {
    platform::assertMainQueue();
    auto root = EncFileManagement::dirTempNotEncryptedFile();
    // Works from the root alone, with no item needed, so it also reaches copies whose items are
    // gone.
    if (root && file_information::fileExist(*root)) file_structure::removeFileContent(*root);
}

}  // namespace kestrin
