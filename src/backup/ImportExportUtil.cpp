/*
 * Gives callers one stateless entry point for backup and restore. The heavy work is forwarded to
 * the writer, restore and import classes; decided here are key derivation, archive paths, size
 * limits and the drawing of thumbnails after an import. A restored store reaches the app's data
 * either by append, which adds to a target store, or by replacement, which swaps the default
 * store. The two imports that report progress draw thumbnails only once the data step has
 * answered, and their completion combines both results. Parameters left unnamed are not consulted.
 */
#include "backup/ImportExportUtil.h"

#include "backup/BackupArchiveWriter.h"
#include "backup/BackupKeyMerge.h"
#include "backup/BackupRestoreEngine.h"
#include "backup/DesktopBackupRepair.h"
#include "backup/LegacyBackupReader.h"
#include "backup/BackupStoreReplacement.h"
#include "backup/RestoredBackupImport.h"
#include "backup/RestoredBackupThumbnails.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "platform/coredata/NSPredicate.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/Vault.h"
#include "store/ZippingHelper.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Rounds of the backup key and of a device master key; a TriPin passcode
// derives with fewer, as its master key does.
constexpr int kBackupKeyRounds = 10000;
constexpr int kTriPinKeyRounds = 100;
// An archive that unpacks to this little or less counts as failed.
constexpr int64_t kMinimumUnpackedBytes = 10;

// A reported success is not enough: the destination must also hold more than 10 bytes, so 10 fails
// and 11 passes. The size is measured only after an unpack that succeeded.
bool unpackedEnough(bool unpacked, const fs::path& destination) {
    return unpacked && file_information::sizeInBytes(destination) > kMinimumUnpackedBytes;
}

}  // namespace

// The salt comes from CryptoSettings, so the password is the only input a caller supplies. Writing
// and reading must agree on the salt and the 10000 rounds; changing either yields another key and
// leaves existing archives unopenable.
SecureBytes ImportExportUtil::backupEncryptionKeyWithPassword(const std::string& password) {
    return Vault::app()->cipher()->hmaSH1Salt(CryptoSettings::backupSalt(), kBackupKeyRounds, password);
}

SecureBytes ImportExportUtil::backupEncryptionKeyDefaultPasswordAndSalt(const std::string& passcode,
                                                                        const std::string& salt) {
    return Vault::app()->cipher()->hmaSH1Salt(salt, kBackupKeyRounds, passcode);
}

// Trying all 81 candidates of kTriPinCandidateCount costs 81 x 100 = 8100 rounds, less than a
// single 10000-round derivation above.
SecureBytes ImportExportUtil::backupEncryptionKeyDefaultTripinPasswordAndSalt(const std::string& candidate,
                                                                              const std::string& salt) {
    return Vault::app()->cipher()->hmaSH1Salt(salt, kTriPinKeyRounds, candidate);
}

fs::path ImportExportUtil::dataKeyURLWithRoot(const fs::path& root) { return root / kKeysEntry; }
fs::path ImportExportUtil::saltURLWithRoot(const fs::path& root) { return root / kHeaderEntry; }
fs::path ImportExportUtil::userDataURLWithRoot(const fs::path& root) { return root / kUserDataEntry; }
fs::path ImportExportUtil::userContextKeysURLWithRoot(const fs::path& root) { return root / kContextKeysEntry; }

std::optional<fs::path> ImportExportUtil::crossPlateformDirRestore() { return EncFileManagement::dirRestoreBackup(); }

// Without a restore folder the answer is nullopt, not a relative path. Nothing here creates the
// FileStructure folder itself.
std::optional<fs::path> ImportExportUtil::crossPlateformDirStructure() {
    const auto restore = crossPlateformDirRestore();
    if (!restore) return std::nullopt;
    return *restore / kFileStructureFolder;
}

// 15728640 is 15 x 1024 x 1024 and the comparison is strict: exactly 15 MiB is refused, one byte
// less is accepted. The two limits below work alike with 10 and 5 MiB.
bool ImportExportUtil::isFileSizeForBackupOK(int64_t size) { return size < 15728640; }
bool ImportExportUtil::isFileSizeForBackupExportWifiOK(int64_t size) { return size < 10485760; }
bool ImportExportUtil::isFileSizeForBackupExportMailOK(int64_t size) { return size < 5242880; }

bool ImportExportUtil::unzipBackupAtPathWithPasswordToPath(const fs::path& archive, const std::string& password,
                                                           const fs::path& destination) {
    return unpackedEnough(
        ZippingHelper::unzipFileDestinationPasswordProgress(archive, destination, password, [](double) {}),
        destination);
}

bool ImportExportUtil::unzipBackupAtPathToPath(const fs::path& archive, const fs::path& destination) {
    return unpackedEnough(ZippingHelper::unzipFile(archive, destination, [](double) {}), destination);
}

// The cancel block is not passed on, so a running write does not ask it. A missing password has a
// meaning of its own, since it selects the automatic backup; keep it distinct from an empty
// string.
void ImportExportUtil::createCrossPlateformBackupWithUserPassword(const std::optional<std::string>& password,
                                                                  const std::vector<std::string>& excludedCategoryIDs,
                                                                  const Cancel&, const Progress& progress,
                                                                  const TextCompletion& completion) {
    BackupArchiveWriter::write(password, excludedCategoryIDs, progress, completion);
}

std::string ImportExportUtil::backupNameForAutomaticBackupWithExcludedCategoryIDs(
    bool automatic, const std::vector<std::string>& excludedCategoryIDs) {
    return BackupArchiveWriter::backupName(automatic, BackupArchiveWriter::snapshot(excludedCategoryIDs).itemCount);
}

void ImportExportUtil::restoreBackupFromPath(const std::optional<fs::path>& path,
                                             const std::shared_ptr<ContextObject>& importContext,
                                             const std::string& password,
                                             const std::shared_ptr<ContextObject>& mergeKeyContext,
                                             const Cancel& cancel, const Progress& progress,
                                             const TextCompletion& completion) {
    BackupRestoreEngine::restore(path, importContext, password, mergeKeyContext, cancel, progress, completion);
}

// Unlike the database restore below, this takes no import context and does not forward the cancel
// block; its result is a folder path, delivered as the completion's text.
void ImportExportUtil::restoreUniversalBackupFromPath(const fs::path& path, const std::string& password,
                                                      const std::shared_ptr<ContextObject>& mergeKeyContext,
                                                      const Cancel&, const Progress& progress,
                                                      const TextCompletion& completion) {
    BackupRestoreEngine::restoreUniversal(path, password, mergeKeyContext, progress, completion);
}

void ImportExportUtil::restoreDBBackupFromPath(const fs::path& path, const std::shared_ptr<ContextObject>& importContext,
                                               const std::string& password,
                                               const std::shared_ptr<ContextObject>& mergeKeyContext,
                                               const Cancel& cancel, const Progress& progress,
                                               const TextCompletion& completion) {
    BackupRestoreEngine::restoreDatabase(path, importContext, password, mergeKeyContext, cancel, progress, completion);
}

// The null test must precede the dereference in the key file lookup. fromPath is the source of the
// keys, and the context only determines which file they are merged into.
bool ImportExportUtil::restoreKeysWithUserPassword(const std::string& password, const fs::path& fromPath,
                                                   const std::shared_ptr<ContextObject>& toContext) {
    if (!toContext) return false;
    return BackupKeyMerge::mergeOlderKeyFileIntoFile(fromPath, password, BackupKeyMerge::keyFileForContext(*toContext));
}

std::optional<fs::path> ImportExportUtil::universalDirRestore() { return crossPlateformDirRestore(); }
std::optional<fs::path> ImportExportUtil::universalDirStructure() { return crossPlateformDirStructure(); }

// Takes the entry name from LegacyBackupReader and not from this class's kKeysEntry: the older
// layout uses "keys" where current archives use "keys.plist".
std::optional<fs::path> ImportExportUtil::universalKeyURL() {
    const auto restore = crossPlateformDirRestore();
    if (!restore) return std::nullopt;
    return *restore / LegacyBackupReader::kKeysEntry;
}

void ImportExportUtil::getAutomatedBackupInfoFromPath(const fs::path& path, const InfoCompletion& completion) {
    BackupRestoreEngine::readAutomaticBackupHeader(path, completion);
}

bool ImportExportUtil::restoreCrossPlateformKeysToContext(const DataKeyFactory::KeyMap& keys,
                                                          const std::shared_ptr<ContextObject>& context) {
    return BackupKeyMerge::mergeKeys(keys, context);
}

void ImportExportUtil::updateFileStructureToUppercaseFromPath(const fs::path& tree) {
    DesktopBackupRepair::repairTree(tree);
}

void ImportExportUtil::updateCategoryFileStructureToUppercaseFromPath(const fs::path& category) {
    DesktopBackupRepair::repairCategory(category);
}

void ImportExportUtil::retrieveBackupInfoAtPath(
    const fs::path& path, const std::shared_ptr<ContextObject>& context,
    const std::function<void(bool, platform::Value::Dictionary)>& completion) {
    RestoredBackupImport::retrieveBackupInfoAtPath(path, context, completion);
}

std::string ImportExportUtil::localizedTextForCategoryCount(int64_t count) {
    return RestoredBackupImport::localizedTextForCategoryCount(count);
}

std::string ImportExportUtil::localizedTextForItemCount(int64_t count) {
    return RestoredBackupImport::localizedTextForItemCount(count);
}

void ImportExportUtil::importInAppendModeFromBackupContextInContext(
    const std::shared_ptr<ContextObject>& restored, const std::shared_ptr<ContextObject>& target,
    const std::function<void(bool, std::vector<std::string>)>& completion) {
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(restored, target, completion);
}

// The inner block holds its own copies of target, progress and completion because it may run after
// this function has returned; the shared pointer keeps the target alive until then.
void ImportExportUtil::importInAppendModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
    const std::shared_ptr<ContextObject>& restored, const std::shared_ptr<ContextObject>& target, const Cancel&,
    const Progress& progress, const TextCompletion& completion) {
    RestoredBackupImport::importInAppendModeFromBackupContextInContext(
        restored, target, [target, progress, completion](bool whole, std::vector<std::string> identifiers) {
            RestoredBackupThumbnails::Items items;
            // With no target or nothing appended the list stays empty, but the thumbnail step is
            // still called, so completion is reached by the same route.
            if (target && !identifiers.empty()) {
                // The identifiers go in as one list argument for the IN clause, which limits the
                // fetch to the appended items and leaves out those the target already had.
                auto predicate = platform::NSPredicate::predicateWithFormat("CAT_NAME IN %@", {identifiers});
                if (auto found = ContextManagement::sharedInstance()->itemInContext(
                        *target, predicate, std::vector<platform::NSSortDescriptor>{}))
                    items = std::move(*found);
            }
            RestoredBackupThumbnails::generateThumbnailForItems(items, progress, [whole, completion](bool drawn) {
                // Both steps must succeed: data that arrived whole but whose drawing was cut short
                // by a lock reports NO, though the items stay appended.
                if (completion) completion(whole && drawn, std::nullopt);
            });
        });
}

void ImportExportUtil::importInReplaceModeFromBackupContextCompletion(
    const std::shared_ptr<ContextObject>& restored,
    const std::function<void(bool, std::shared_ptr<ContextObject>)>& completion) {
    BackupStoreReplacement::replaceDefaultStoreWith(restored, completion);
}

// Items are read from the store the replacement hands back, the default store as reopened, and not
// from the context passed in.
void ImportExportUtil::importInReplaceModeFromBackupContextInContextWithCancelWithProgressWithCompletion(
    const std::shared_ptr<ContextObject>& restored, const std::shared_ptr<ContextObject>&, const Cancel&,
    const Progress& progress, const TextCompletion& completion) {
    BackupStoreReplacement::replaceDefaultStoreWith(
        restored, [progress, completion](bool replaced, std::shared_ptr<ContextObject> store) {
            RestoredBackupThumbnails::Items items;
            // A failed replacement leaves the list empty, so the former store's items are not
            // redrawn and the answer is NO whatever the drawing reports. After a success the null
            // predicate selects every item, since the store's whole content was replaced.
            if (replaced && store)
                if (auto found = ContextManagement::sharedInstance()->itemInContext(
                        *store, nullptr, std::vector<platform::NSSortDescriptor>{}))
                    items = std::move(*found);
            RestoredBackupThumbnails::generateThumbnailForItems(items, progress, [replaced, completion](bool drawn) {
                if (completion) completion(replaced && drawn, std::nullopt);
            });
        });
}

}  // namespace kestrin
