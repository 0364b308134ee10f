/*
 * Writes items into a password-protected package and reads such a package back into a new
 * category. Writing stages the item folders, re-encrypts them from their device keys to a fresh
 * package key, seals that key with one derived from the password, and zips both. Restoring
 * unpacks, checks and re-encrypts to this device's key in the background, then adds the items to
 * the store on the main thread. Both runs hold the folder lock from takeLock until the block
 * queued by finish ends it, so each way out after takeLock must call finish.
 */
#include "sharing/ImportExportUtil+VQIS.h"


#include "backup/ImportExportUtil.h"
#include "backup/SingleFlight.h"
#include "backup/StagingTree.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "sharing/SharedItemInfoCheck.h"
#include "sharing/SharingPackageKey.h"
#include "sharing/SharingPackageLayout.h"
#include "store/CATEGORY.h"
#include "store/ContextObject.h"
#include "store/FileReencryption.h"
#include "store/ItemFileObject.h"
#include "store/OutsideFileBound.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "store/ZippingHelper.h"

namespace fs = std::filesystem;

namespace kestrin::VQIS {

namespace {

constexpr const char* kEncryptDeviceKey = "ENCRYPT_DEVICE";

// What the writer needs of one item, read on the main thread.
struct SharedItem {
    // Empty when the item is null or has no information file URL; the writer then fails the whole
    // run.
    std::optional<fs::path> folder;
    // Empty for an item without a device identifier, whose content is then re-encrypted with no
    // old key given.
    std::optional<std::string> deviceID;
    bool hasIcon = false;
    bool hasFile = false;
    bool hasFile2 = false;
};

// Queues the work even when the caller is already on the main thread, so a completion does not run
// inside the call that asked for it.
void onMain(std::function<void()> work) { platform::DispatchQueue::main()->async(std::move(work)); }

// Answers (NO, none) on the main thread.
template <class Completion>
void refuse(const Completion& completion) {
    onMain([completion] {
        if (completion) completion(false, std::nullopt);
    });
}

// Takes the archive folder lock, or refuses at once when another run holds it.
template <class Completion>
bool takeLock(SingleFlight* lock, const Completion& completion) {
    // A missing lock is refused like a held one.
    if (lock && lock->tryBegin()) return true;
    DDLogWarn("sharing package: another archive run holds the folders");
    // Only answers and leaves the lock alone: ending it here would free the folders under the run
    // that holds them.
    refuse(completion);
    return false;
}

void report(const ImportExportUtil::Progress& progress, double value) {
    if (progress) onMain([progress, value] { progress(value); });
}

// Removes the folder and makes it again, empty and owner-only.
bool emptyFolder(const fs::path& folder) {
    std::error_code ec;
    // Removing a path that does not exist is no error, so the first run passes here too.
    fs::remove_all(folder, ec);
    if (ec) return false;
    return platform::NSFileManager::createDirectoryAtPath(folder);
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

bool isEmptyFile(const fs::path& path) {
    std::error_code ec;
    return fs::file_size(path, ec) == 0 || ec;
}

// A file re-encrypted chunk by chunk; an empty file stays as it is.
bool reencryptFile(const fs::path& path, std::optional<std::span<const uint8_t>> oldKey,
                   std::span<const uint8_t> newKey) {
    if (isEmptyFile(path)) return true;
    platform::Error error;
    if (FileReencryption::reencryptFileAtPath(path, oldKey, newKey, &error)) return true;
    DDLogError("sharing package: {} not re-encrypted: {}", path.filename().string(), error.localizedDescription());
    return false;
}

// Re-encrypts the data values of one dictionary; an empty value is dropped.
bool reencryptValues(platform::Value::Dictionary& dictionary, std::optional<std::span<const uint8_t>> oldKey,
                     std::span<const uint8_t> newKey) {
    for (auto it = dictionary.begin(); it != dictionary.end();) {
        // Only binary values are re-encrypted; a value of another kind gives no data pointer and
        // stays as it is.
        const platform::Bytes* data = it->second.data();
        if (!data) {
            ++it;
            continue;
        }
        if (data->empty()) {
            // erase returns the next element. The loop header has no increment, so each branch
            // must move the iterator itself.
            it = dictionary.erase(it);
            continue;
        }
        auto sealed = Encryption::reencryptDataWithOldKey(*data, oldKey, newKey);
        // Leaves the dictionary partly converted, so a caller must drop it after a failure, as
        // reencryptPlistFile does by not writing the file.
        if (!sealed) return false;
        it->second = platform::Value(std::move(*sealed));
        ++it;
    }
    return true;
}

// The refusal of the first file of the handed items over the bound of its
// kind, measured before any of them is read.
std::optional<platform::Error> oversizeFileIn(const std::vector<fs::path>& itemFolders) {
    for (const auto& folder : itemFolders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (auto refused = OutsideFileBound::refusal(it->path())) return refused;
    }
    return std::nullopt;
}

// An empty key counts as missing, and so does an unset service, so callers need only test the
// optional.
std::optional<SecureBytes> keyOf(const ImportExportUtil::Services& services, const std::string& deviceID) {
    auto key = services.dataKeyForDevice ? services.dataKeyForDevice(deviceID) : std::nullopt;
    if (key && key->empty()) return std::nullopt;
    return key;
}

}  // namespace

ImportExportUtil::ImportExportUtil(Services services) : services_(std::move(services)) {}

SecureBytes ImportExportUtil::sharingEncryptionKeyWithSaltWithPassword(const std::string& salt,
                                                                       const std::string& password) {
    // Writer and reader must arrive at the same key, so the salt, the number of rounds and the
    // password have to be equal on both sides.
    return Vault::app()->cipher()->hmaSH1Salt(salt, kShareKeyRounds, password);
}

std::string ImportExportUtil::packageNameForItemCount(int64_t count) {
    const std::string date = platform::NSDateFormatter("yyyy-MM-dd HH-mm-ss").stringFromDate(platform::Date::now());
    // For a count of 3 the name is the date and time to the second, then "_(3_items)." and the
    // extension.
    return date + "_(" + std::to_string(count) + "_items)." + kPackageExtension;
}

// Converts the binary values at the top level, then those in dictionaries that stand directly in a
// top-level array; deeper levels are not visited. Writing comes last, so a value that cannot be
// converted leaves the file as it was.
bool ImportExportUtil::reencryptPlistFile(const fs::path& url, std::optional<std::span<const uint8_t>> oldKey,
                                          std::span<const uint8_t> newKey) {
    auto plist = OutsideFileBound::readPropertyList(url);
    if (!plist || !plist->dictionary()) return false;
    auto& top = *plist->dictionary();
    if (!reencryptValues(top, oldKey, newKey)) return false;
    for (auto& [key, value] : top) {
        if (!value.array()) continue;
        for (auto& element : *value.array())
            if (auto* dictionary = element.dictionary(); dictionary && !reencryptValues(*dictionary, oldKey, newKey))
                return false;
    }
    return platform::PropertyList::writeFile(*plist, url, platform::PropertyList::Format::XML);
}

// Converts each item folder of the tree and stops at the first failure. The tree is then a mix of
// both keys and of no further use; restore answers by removing the whole unpacked folder. Property
// lists are converted value by value and other files whole, while names starting with a dot are
// skipped at both levels.
bool ImportExportUtil::reencryptAllItemsInPath(const fs::path& tree, std::optional<std::span<const uint8_t>> oldKey,
                                               std::span<const uint8_t> newKey, const Progress& progress) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind('.', 0) != 0) folders.push_back(it->path());
    if (ec) return false;
    // Directory order is unspecified; sorting gives the same order of work on each run.
    std::sort(folders.begin(), folders.end());
    // The folders converted here and the items imported later share one scale of 2n + 2 steps.
    // With 3 folders the total is 8: this loop reports 1/8 to 3/8 and the import loop in restore
    // 4/8 to 6/8.
    const double total = 2.0 * static_cast<double>(folders.size()) + 2.0;
    for (std::size_t k = 0; k < folders.size(); ++k) {
        for (fs::directory_iterator it(folders[k], ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path file = it->path();
            if (file.filename().string().rfind('.', 0) == 0) continue;
            const bool ok = file.extension() == ".plist" ? reencryptPlistFile(file, oldKey, newKey)
                                                         : reencryptFile(file, oldKey, newKey);
            if (!ok) return false;
        }
        // A directory error ends the inner loop just as its normal end does, so the two are told
        // apart here.
        if (ec) return false;
        report(progress, static_cast<double>(k + 1) / total);
    }
    return true;
}

// Works in two halves: on the main queue it copies what it needs out of the items and fetches
// their keys, and the background block then uses only those copies. The finished package lies
// inside the staging folder, which the next run empties, so the receiver must take the file before
// then.
void ImportExportUtil::prepareSharingForItems(const std::vector<std::shared_ptr<ItemInterationController>>& items,
                                              const std::string& salt, const std::string& userPassword,
                                              const Cancel&, const Progress& progress,
                                              const PathCompletion& completion) const {
    platform::assertMainQueue();
    std::vector<SharedItem> shared;
    for (const auto& item : items) {
        SharedItem entry;
        if (item) {
            if (auto info = item->urlForFileType(FileTypeItemInfo)) entry.folder = info->parent_path();
            entry.deviceID = item->deviceID();
            entry.hasIcon = item->hasIcon();
            entry.hasFile = item->hasFileDocument();
            entry.hasFile2 = item->hasFileDocument2();
        }
        // A null item is kept as an entry without a folder, so it fails the run instead of
        // silently making the package smaller.
        shared.push_back(std::move(entry));
    }
    SingleFlight* lock = services_.folderLock;
    auto finish = [lock, completion](bool ok, std::optional<fs::path> path) {
        onMain([lock, completion, ok, path = std::move(path)] {
            // The lock ends before the completion runs, so the completion may start another run.
            if (lock) lock->end();
            if (completion) completion(ok, path);
        });
    };
    // Returns without finish, which would end a lock that this run does not hold.
    if (!takeLock(lock, completion)) return;
    // Keys are checked before anything is staged.
    const SecureBytes shareDataKey = SecureBytes::fromString(CryptoHelper::getUUID());
    std::vector<std::optional<SecureBytes>> oldKeys;
    bool keysMissing = shareDataKey.empty();
    for (const auto& entry : shared) {
        // One entry is pushed per item, missing or not, so that oldKeys[i] belongs to shared[i] in
        // the background block. An item without a device identifier does not count as missing its
        // key.
        oldKeys.push_back(entry.deviceID ? keyOf(services_, *entry.deviceID) : std::nullopt);
        if (entry.deviceID && !oldKeys.back()) keysMissing = true;
    }
    if (keysMissing) {
        if (services_.displayCriticalError) services_.displayCriticalError(kMissingKeysMessage);
        return finish(false, std::nullopt);
    }
    // The block works from this copy, because services_ goes away with the object and the block
    // may run later.
    const Services services = services_;
    platform::DispatchQueue::global()->async([=, shared = std::move(shared), oldKeys = std::move(oldKeys)] {
        const fs::path staging = services.stagingFolder;
        const fs::path tree = staging / kUserDataEntry;
        // The staging folder is removed before finish gives up the lock. In the other order a run
        // started in between could lose its own files to this cleanup.
        auto fail = [&](std::optional<fs::path> path) {
            removeQuietly(staging);
            finish(false, std::move(path));
        };
        if (!emptyFolder(staging) || !emptyFolder(tree)) return fail(std::nullopt);
        const SecureBytes shareKey = sharingEncryptionKeyWithSaltWithPassword(salt, userPassword);
        for (std::size_t i = 0; i < shared.size(); ++i) {
            const SharedItem& entry = shared[i];
            if (!entry.folder) return fail(std::nullopt);
            // The folder keeps its name, from which the restoring side takes the item identifier.
            const fs::path copy = tree / entry.folder->filename();
            platform::Error error;
            // Files are linked, not copied: each one re-encrypted below is
            // written to a new file and renamed over its link, so the vault's
            // own file is never written.
            if (StagingTree::place(*entry.folder, copy, &error) != StagingTree::Result::Placed) {
                DDLogError("sharing package: item folder not staged: {}", error.localizedDescription());
                return fail(std::nullopt);
            }
            std::optional<std::span<const uint8_t>> oldKey;
            if (oldKeys[i]) oldKey = oldKeys[i]->span();
            // A wanted file that is not on disk counts as done; only a failed conversion stops the
            // run.
            auto reencryptIfThere = [&](bool wanted, const char* name) {
                std::error_code ec;
                return !wanted || !fs::exists(copy / name, ec) || reencryptFile(copy / name, oldKey, shareDataKey);
            };
            // Unlike the three files before it, the information file is required:
            // reencryptPlistFile returns false when it cannot be read.
            if (!reencryptIfThere(entry.hasIcon, kIconFile) || !reencryptIfThere(entry.hasFile, kFileFile) ||
                !reencryptIfThere(entry.hasFile2, kFile2File) ||
                !reencryptPlistFile(copy / kItemInfoFile, oldKey, shareDataKey.span()))
                return fail(std::nullopt);
            // Staging fills the first half of the progress and the archive the second: item 1 of 4
            // reports 0.125, and an archive half written reports 0.75.
            report(progress, static_cast<double>(i + 1) / static_cast<double>(shared.size()) * 0.5);
        }
        // encryptWithBinaryKey changes its buffer in place, so it is given a copy and shareDataKey
        // keeps its value.
        platform::Bytes sealedKey(shareDataKey.data(), shareDataKey.data() + shareDataKey.size());
        if (!Crypto::encryptWithBinaryKey(sealedKey, shareKey.span())) return fail(std::nullopt);
        const platform::Value keyPlist(platform::Value::Dictionary{{kKeyValue, platform::Value(sealedKey)}});
        if (!platform::PropertyList::writeFile(keyPlist, staging / kKeyEntry, platform::PropertyList::Format::XML))
            return fail(std::nullopt);
        // The package is written beside the tree and not in it, so it does not become part of its
        // own content.
        const fs::path package = staging / packageNameForItemCount(static_cast<int64_t>(shared.size()));
        platform::Error error;
        const bool zipped = ZippingHelper::zipFilesZipFilePathPasswordProgress(
            {tree, staging / kKeyEntry}, package, CryptoSettings::archivePassword(),
            [progress](double p) { report(progress, 0.5 + 0.5 * p); }, &error);
        if (!zipped) {
            DDLogError("sharing package: archive not written: {}", error.localizedDescription());
            report(progress, 1.0);
            return fail(package);
        }
        // On success only the package stays in the staging folder.
        removeQuietly(tree);
        removeQuietly(staging / kKeyEntry);
        report(progress, 1.0);
        finish(true, package);
    });
}

void ImportExportUtil::restoreSharingFromData(const platform::Bytes& data, const std::string& salt,
                                              const std::string& userPassword, const Cancel&,
                                              const Progress& progress, const RestoreCompletion& completion) const {
    // The bytes are copied into shared ownership because the background block outlives this call
    // and the caller's reference. Passing them also tells restore that the package path is its own
    // scratch file.
    restore(std::make_shared<const platform::Bytes>(data), services_.scratchFile, salt, userPassword, progress,
            completion);
}

void ImportExportUtil::restoreSharingFromFile(const fs::path& package, const std::string& salt,
                                              const std::string& userPassword, const Cancel&,
                                              const Progress& progress, const RestoreCompletion& completion) const {
    // Without bytes the path is the caller's file, which restore does not remove.
    restore(nullptr, package, salt, userPassword, progress, completion);
}

// Goes from what is easily thrown away to what lasts: unpacking, layout, key, sizes, item
// information and conversion all happen in the restore folder, and the store is changed only after
// they have succeeded. A package that fails one of these steps therefore leaves no category
// behind.
void ImportExportUtil::restore(const std::shared_ptr<const platform::Bytes>& data, const fs::path& package,
                               const std::string& salt, const std::string& userPassword, const Progress& progress,
                               const RestoreCompletion& completion) const {
    platform::assertMainQueue();
    SingleFlight* lock = services_.folderLock;
    const Services services = services_;
    // Neither the handed bytes nor the unpacked package outlive the read,
    // whatever its outcome: the restored items are in the import store by
    // then. Only a run holding the lock gets here, so no other read's
    // scratch file is touched.
    std::optional<fs::path> scratch;
    if (data) scratch = package;
    auto finish = [lock, completion, unpacked = services.restoreFolder, scratch](bool ok,
                                                                                std::optional<std::string> category) {
        // Cleans up while the lock is still held; it ends in the block queued below, so the next
        // run cannot have its new files removed here.
        removeQuietly(unpacked);
        if (scratch) removeQuietly(*scratch);
        onMain([lock, completion, ok, category = std::move(category)] {
            if (lock) lock->end();
            if (completion) completion(ok, category);
        });
    };
    // Must come before the first call of finish, which would remove the folders of the run that
    // holds the lock and then end that lock.
    if (!takeLock(lock, completion)) return;
    auto store = services.openImportStore ? services.openImportStore() : nullptr;
    const std::string deviceID = services.thisDeviceID ? services.thisDeviceID() : std::string();
    auto newKey = deviceID.empty() ? std::nullopt : keyOf(services, deviceID);
    if (!store || !newKey) return finish(false, std::nullopt);

    platform::DispatchQueue::global()->async([=, newKey = std::move(*newKey)] {
        // Handed bytes go to the scratch file first, under the lock.
        if (data) {
            std::error_code made;
            // The error is not looked at; the write that follows decides.
            fs::create_directories(package.parent_path(), made);
            if (!platform::NSFileManager::writeAtomically(package, *data)) return finish(false, std::nullopt);
        }
        const fs::path unpacked = services.restoreFolder;
        // Emptied first, so that nothing left by an earlier run is taken for part of this package.
        if (!emptyFolder(unpacked)) return finish(false, std::nullopt);
        // The full name is needed: within this namespace ImportExportUtil alone means the class
        // defined here, not the one of the outer namespace.
        if (!::kestrin::ImportExportUtil::unzipBackupAtPathWithPasswordToPath(
                package, CryptoSettings::archivePassword(), unpacked))
            return finish(false, std::nullopt);
        std::vector<fs::path> itemFolders;
        std::string why;
        // Also fills itemFolders, the list that the size check, the format check and the import
        // loop go through.
        if (!SharingPackageLayout::check(unpacked, &itemFolders, &why)) {
            DDLogWarn("sharing package refused: {}", why);
            return finish(false, std::nullopt);
        }
        const SecureBytes shareKey = sharingEncryptionKeyWithSaltWithPassword(salt, userPassword);
        // Mirrors the writer's two layers: the key derived from the password opens the package
        // key, and the package key opens the items.
        const auto shareDataKey = SharingPackageKey::open(unpacked / kKeyEntry, shareKey);
        if (!shareDataKey) return finish(false, std::nullopt);
        report(progress, 0.1);
        if (const auto refused = oversizeFileIn(itemFolders)) {
            DDLogWarn("sharing package refused: {}", refused->localizedDescription());
            // This failure passes its reason where success passes the category identifier, so the
            // receiver must look at the flag before reading the text.
            return finish(false, refused->localizedDescription());
        }
        const auto model = StoreDataModel::makeUserKestrin();
        // A pass of its own, so that one malformed item refuses the package before anything is
        // converted.
        for (const auto& folder : itemFolders) {
            auto info = OutsideFileBound::readPropertyList(folder / kItemInfoFile);
            if (!info || !SharedItemInfoCheck(*model).isWellFormed(*info)) {
                DDLogWarn("sharing package refused: malformed item information");
                return finish(false, std::nullopt);
            }
        }
        const fs::path tree = unpacked / kUserDataEntry;
        std::error_code ec;
        // A package without the items folder is no failure here; there is simply nothing to
        // convert.
        if (fs::exists(tree, ec) &&
            !reencryptAllItemsInPath(tree, shareDataKey->span(), newKey.span(), progress))
            return finish(false, std::nullopt);
        // The lock is still held while this block waits and runs, as finish has not been called
        // yet, so the unpacked folders stay in place for it.
        onMain([=] {
            auto category = CategoryInteractionController::CatICNewinMoc(store->moc(), 0);
            if (!category) return finish(false, std::nullopt);
            category->setName(platform::NSLocalizedString(kNewCategoryName));
            const std::string catID = category->catID().value_or("");
            // Takes back a begun import: the category record goes, the deletion is saved, and the
            // folder is removed with the items moved into it so far.
            auto dropCategory = [&] {
                if (auto record = category->cat()) store->moc()->deleteObject(record);
                store->moc()->save();
                removeQuietly(store->contextRootDirectoryPath() / ("c_" + catID));
            };
            // The identifier names the folder the items move into, so the category must have one
            // and be committed before the loop starts.
            if (catID.empty() || !category->commitChangesWithChangeNotification(false)) {
                dropCategory();
                return finish(false, std::nullopt);
            }
            const fs::path categoryFolder = store->contextRootDirectoryPath() / ("c_" + catID);
            const std::size_t n = itemFolders.size();
            for (std::size_t k = 0; k < n; ++k) {
                std::string name = itemFolders[k].filename().string();
                // substr(2) drops the "i_" prefix, so "i_A1" is looked up as "A1"; it throws on a
                // name shorter than two characters. A taken identifier is replaced by a new UUID,
                // which lets the same package be restored twice without two items sharing one.
                if (services.isItemIdentifierTaken && services.isItemIdentifierTaken(name.substr(2)))
                    name = "i_" + CryptoHelper::getUUID();
                const fs::path moved = categoryFolder / name;
                auto info = OutsideFileBound::readPropertyList(itemFolders[k] / kItemInfoFile);
                std::error_code ec;
                fs::create_directories(categoryFolder, ec);
                bool ok = info && info->dictionary();
                if (ok) {
                    // The values and files are this device's now.
                    info->set(kEncryptDeviceKey, platform::Value(deviceID));
                    // Written before the folder moves, so the item already names this device when
                    // it is opened at its new place.
                    ok = platform::PropertyList::writeFile(*info, itemFolders[k] / kItemInfoFile,
                                                           platform::PropertyList::Format::XML);
                }
                // A rename cannot cross file systems. The restore folder must lie on the same one
                // as the store, or ec is set and the import is taken back.
                if (ok) fs::rename(itemFolders[k], moved, ec);
                // An unreadable information file, a failed write, a failed move and a folder that
                // gives no object all end as a null object, with one cleanup for the four.
                auto object = ok && !ec ? ItemFileObject::fileObjectAtURL(moved, store) : nullptr;
                if (!object) {
                    dropCategory();
                    return finish(false, std::nullopt);
                }
                object->updateOrCreateInDBWithNotification(false);
                report(progress, static_cast<double>(n + k + 1) / (2.0 * static_cast<double>(n) + 2.0));
            }
            // The item folders have been renamed into the category by now, so removing the restore
            // folder in finish does not touch them.
            finish(true, catID);
        });
    });
}

}  // namespace kestrin::VQIS
