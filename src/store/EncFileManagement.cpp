/*
 * Builds the paths of the app's folders, makes the folders on demand, and moves, removes and names
 * files. The folder getters join fixed names to a device, app group or cloud root and create the
 * result through directoryWithCreationAtPath. When creation fails, a getter answers null or the
 * bare path, depending on the helper it uses. The cleaning methods take their paths from the
 * private helpers, so that they do not create what they are about to remove. The names already
 * given are shared state, guarded by namesMutex_.
 */
#include "store/EncFileManagement.h"

#include <unistd.h>

#include "crypto/DataKeyFactory.h"
#include "crypto/iCloudKeyManagement.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ErrorManagement.h"
#include "store/FolderCheckScope.h"
#include "store/SetAsideStoreRecovery.h"
#include "store/NSURL+file_information.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::NSFileManager;

namespace {

std::optional<fs::path> created(const fs::path& path, bool noBackup) {
    return EncFileManagement::directoryWithCreationAtPath(path, noBackup);
}

// For the getters whose failure still answers their path.
fs::path createdOrPath(const fs::path& path, bool noBackup) {
    EncFileManagement::directoryWithCreationAtPath(path, noBackup);
    return path;
}

fs::path privateDocumentsPath() { return EncFileManagement::dirLibrary() / EncFileManagement::kPrivateDocumentsName; }

fs::path tempRootPath() { return platform::DeviceFolder::tmp() / EncFileManagement::kTempFolderName; }

// Null unless the app group container is a folder that really exists; the cache getters built on
// it then answer null too.
std::optional<fs::path> groupContainer() {
    fs::path container = platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier);
    bool isDirectory = false;
    if (container.empty() || !NSFileManager::fileExistsAtPath(container, &isDirectory) || !isDirectory)
        return std::nullopt;
    return container;
}

// Only builds the path. dirCache makes the folder, whereas cleanPreview needs the path without
// making anything.
std::optional<fs::path> cacheRootPath() {
    auto container = groupContainer();
    if (!container) return std::nullopt;
    return *container / "Library/Caches";
}

// `nilOnFailure` decides what a failed creation answers: null when true, the path of the folder
// that could not be made when false. A missing app group container gives null in both cases.
std::optional<fs::path> underCacheRoot(const char* name, bool nilOnFailure) {
    auto root = EncFileManagement::dirCache();
    if (!root) return std::nullopt;
    fs::path path = *root / name;
    auto made = created(path, true);
    if (!made && !nilOnFailure) return path;
    return made;
}

}  // namespace

EncFileManagement::EncFileManagement(std::shared_ptr<DataKeyFactory> dataKeys) : dataKeys_(std::move(dataKeys)) {}

// ---- Roots ----

fs::path EncFileManagement::dirLibrary() { return platform::DeviceFolder::library(); }
fs::path EncFileManagement::dirPrivateDocRoot() { return dirLibrary(); }
fs::path EncFileManagement::dirAppSupport() { return dirLibrary() / "Application Support"; }
fs::path EncFileManagement::dirHome() { return platform::DeviceFolder::home(); }

std::optional<fs::path> EncFileManagement::diriCloudContainer() {
    // The cloud container is the device's: the process's record of it.
    auto path = iCloudKeyManagement::sharedInstance()->iCloudPath();
    // An empty recorded path is treated as no container; otherwise it would match every path in
    // isPathInIcloud.
    if (!path || path->empty()) return std::nullopt;
    return fs::path(*path);
}

// ---- Directory tree ----

std::optional<fs::path> EncFileManagement::dirPrivateDocument() { return created(privateDocumentsPath(), false); }

std::optional<fs::path> EncFileManagement::dirLocalContainer() {
    return created(privateDocumentsPath() / kUserContextName, false);
}

std::optional<fs::path> EncFileManagement::dirKeysForContextName(const std::string& contextName) {
    // The context name becomes exactly one folder level: "a/b" is stored under "a_b" instead of
    // opening a subfolder.
    return created(privateDocumentsPath() / kUserContextName / safePathComponent(contextName) / kContextKeysName,
                   false);
}

std::optional<fs::path> EncFileManagement::dirKeys() { return created(privateDocumentsPath() / kUserKeysName, false); }

// Names the file without creating its folder; dirKeys is the call that makes it.
fs::path EncFileManagement::fileAppKeys() { return privateDocumentsPath() / kUserKeysName / kMainKeyFileName; }

fs::path EncFileManagement::fileAppFakeKeys() { return privateDocumentsPath() / kUserKeysName / kFakeKeyFileName; }

std::optional<fs::path> EncFileManagement::dirConfig_NoBackup() {
    return created(privateDocumentsPath() / kConfigDataName, true);
}

std::optional<fs::path> EncFileManagement::dirLogWrongLoginAttemps() {
    return created(privateDocumentsPath() / "UserLog", false);
}

fs::path EncFileManagement::dirTempImported() {
    return createdOrPath(privateDocumentsPath() / "UserFileWaitingForImport", false);
}

std::optional<fs::path> EncFileManagement::diriCloudInSimulator() {
    return created(dirLibrary() / "ICLOUD_SIMULATOR", false);
}

std::optional<fs::path> EncFileManagement::dirCache() {
    auto root = cacheRootPath();
    if (!root) return std::nullopt;
    // A folder that cannot be made still answers its path, so null here means only that the app
    // group container is missing.
    return createdOrPath(*root, true);
}

std::optional<fs::path> EncFileManagement::dirLog() {
    return underCacheRoot("com.tarsell.kestrin.userIssueLog", false);
}

std::optional<fs::path> EncFileManagement::dirPreviewItem() {
    // Asks for null on failure, unlike the log and splash screen folders, so that the failure can
    // be logged and passed to the caller.
    auto made = underCacheRoot("com.tarsell.kestrin.configCardPreview", true);
    if (!made) {
        auto root = dirCache();
        DDLogError("Error trying to create the preview item directory: {} withDirPath: {}",
                   "com.tarsell.kestrin.configCardPreview", root ? root->string() : std::string("(null)"));
    }
    return made;
}

std::optional<fs::path> EncFileManagement::dirDefaultSplashScreen() {
    return underCacheRoot("com.tarsell.kestrin.defaultSplashScreen", false);
}

// Lies under the device home, not in the app group container, so it is a different folder from
// dirCache and has a path even without the group.
fs::path EncFileManagement::DEPRECATED_dirCache() { return createdOrPath(dirHome() / "Library/Caches", true); }

fs::path EncFileManagement::dirFieldMappingCache() {
    return createdOrPath(dirHome() / "Library/Caches/fieldMappings", true);
}

fs::path EncFileManagement::dirApplicationPreferences() {
    return createdOrPath(dirHome() / "Library/Caches/Preferences", true);
}

// Root of the temporary folders below. Asking for one of them makes this folder again after
// cleanTempFolder has removed it.
fs::path EncFileManagement::dirTemp() { return createdOrPath(tempRootPath(), true); }
fs::path EncFileManagement::dirHTTPServerRoot() { return dirTemp(); }

std::optional<fs::path> EncFileManagement::dirRestoreBackup() { return created(dirTemp() / kRestoreFolderName, true); }
std::optional<fs::path> EncFileManagement::dirBackup() { return created(dirTemp() / kBackupFolderName, true); }
// Sharing uses the backup folder itself, so files put there survive
// cleanTempFolderExceptBackupFiles as well.
std::optional<fs::path> EncFileManagement::dirSharing() { return dirBackup(); }

std::optional<fs::path> EncFileManagement::dirTempNotEncryptedFile() {
    return created(dirTemp() / kTempUnencryptedFolderName, true);
}

fs::path EncFileManagement::dirTempForTest() { return createdOrPath(dirTemp() / "TEST", true); }

std::optional<fs::path> EncFileManagement::dirTempContainer() {
    return created(dirTempForTest() / kPrivateDocumentsName, true);
}

std::optional<fs::path> EncFileManagement::dirPublicDocument() {
    return created(platform::DeviceFolder::documents(), false);
}

std::optional<fs::path> EncFileManagement::diriCloudKey() {
    auto container = diriCloudContainer();
    // Without a cloud container nothing is created and there is no key folder.
    if (!container) return std::nullopt;
    return created(*container / "iCloudKeys", false);
}

// ---- File services ----

std::optional<fs::path> EncFileManagement::directoryWithCreationAtPath(const std::optional<fs::path>& path,
                                                                       bool noBackup) {
    if (!path || path->empty()) return std::nullopt;
    // Something already at the path ends the call here, so the backup exclusion is applied only by
    // the call that makes the folder.
    if (file_information::fileExist(*path)) return *path;
    platform::Error error;
    if (!NSFileManager::createDirectoryAtPath(*path, &error)) {
        DDLogError("Error creating dir {} : {}", path->string(), error.localizedDescription());
        return std::nullopt;
    }
    // Only the folder asked for is marked, never the parents made with it;
    // the marking reports its own failure and does not change the answer.
    if (noBackup) file_information::addSkipBackupAttribute(*path);
    return *path;
}

void EncFileManagement::checkDirectoryExistence(const fs::path& path, bool createIfMissingWithNoBackup) {
    // A path already known in the scope costs no disk access. Only a success is remembered, so a
    // folder that could not be made is tried again on the next call.
    if (FolderCheckScope::isKnown(path)) return;
    if (directoryWithCreationAtPath(path, createIfMissingWithNoBackup)) FolderCheckScope::remember(path);
}

// Moves `from` over `to`. Two folders need the set-aside steps further down; any other pairing is
// a single replacement.
bool EncFileManagement::moveFileWithReplaceFromURL(const fs::path& from, const fs::path& to) {
    platform::Error error;
    // rename(2) replaces a file in one step, so a reader sees the old or the
    // new file and a failure keeps the old one.
    if (!file_information::isDirectory(to) || !file_information::isDirectory(from)) {
        if (NSFileManager::replaceItemAtPath(to, from, &error)) return true;
        ErrorManagement::displayCriticalError(error, "moveFileWithReplace");
        return false;
    }
    // A folder over a non-empty folder cannot be renamed in one step: the old
    // one is set aside first and removed only once the new one is in place.
    fs::path aside = to.string() + SetAsideStoreRecovery::kSetAsideMark + std::to_string(::getpid());
    // Nothing has changed yet if this first move fails: both folders are where they were.
    if (!NSFileManager::moveItemAtPath(to, aside, &error)) {
        ErrorManagement::displayCriticalError(error, "moveFileWithReplace");
        return false;
    }
    if (!NSFileManager::moveItemAtPath(from, to, &error)) {
        // Puts the old folder back, so a failed move does not leave the target path empty. The
        // error reported is that of the failed move, because this call is given no error to fill.
        NSFileManager::moveItemAtPath(aside, to);
        ErrorManagement::displayCriticalError(error, "moveFileWithReplace");
        return false;
    }
    // The new folder is already in place, so the result of this removal does not change the
    // answer.
    NSFileManager::removeItemAtPath(aside);
    return true;
}

// Empties the folder but keeps the folder itself. A missing folder counts as empty.
bool EncFileManagement::removeContentOfDirectoryAtPath(const fs::path& path) {
    if (!file_information::fileExist(path)) return true;
    platform::Error error;
    auto names = NSFileManager::contentsOfDirectoryAtPath(path, &error);
    if (!names) {
        ErrorManagement::displayCriticalError(error, "removeContentOfDirectoryAtPath");
        return false;
    }
    for (const auto& name : *names) {
        // The first entry that cannot be removed ends the loop: what came before it is gone, the
        // rest stays.
        if (!NSFileManager::removeItemAtPath(path / name, &error)) {
            ErrorManagement::displayCriticalError(error, "removeContentOfDirectoryAtPath");
            return false;
        }
    }
    return true;
}

void EncFileManagement::removeFileWithErrorManagementAtPath(const fs::path& path) {
    // Files in the cloud container are removed under file coordination, since the system's
    // synchronisation may be using them; local files are removed directly.
    if (isPathInIcloud(path))
        removeFileIniCloudWithErrorManagementAtPath(path);
    else
        removeFileLocallyWithErrorManagementAtPath(path);
}

bool EncFileManagement::isPathInIcloud(const fs::path& path) const {
    auto container = diriCloudContainer();
    // Without a container no path counts as being in the cloud, and removals take the local way.
    return container && path.string().find(container->string()) != std::string::npos;
}

void EncFileManagement::removeFileIniCloudWithErrorManagementAtPath(const fs::path& path) {
    platform::Error coordinationError;
    bool ran = platform::NSFileCoordinator::coordinateWritingItemAtURL(
        path,
        [&](const fs::path& url) {
            // Checked inside the coordinated block, because the file may have disappeared while
            // the call waited for its turn.
            if (!file_information::fileExist(url)) return;
            platform::Error error;
            if (!NSFileManager::removeItemAtPath(url, &error))
                ErrorManagement::displayCriticalErrorMessage("Error in removing content at path " + path.string() +
                                                             ":" + error.localizedDescription());
        },
        &coordinationError);
    // Covers only a coordination that did not run the block; a failed removal has been reported
    // inside it.
    if (!ran) ErrorManagement::displayCriticalError(coordinationError, "removeFileIniCloudWithErrorManagementAtPath");
}

void EncFileManagement::removeFileLocallyWithErrorManagementAtPath(const fs::path& path) {
    if (!file_information::fileExist(path)) return;
    platform::Error error;
    if (NSFileManager::removeItemAtPath(path, &error)) return;
    // A failure after which nothing is left there is no failure for the user.
    if (file_information::fileExist(path))
        ErrorManagement::displayCriticalErrorMessage("Error in removing content at path " + path.string() + ":" +
                                                     error.localizedDescription());
}

// Takes the path from tempRootPath, since dirTemp would first create the folder that is to be
// removed.
void EncFileManagement::cleanTempFolder() { removeFileWithErrorManagementAtPath(tempRootPath()); }

void EncFileManagement::cleanTempFolderExceptBackupFiles() {
    const fs::path folder = tempRootPath();
    const fs::path backup = folder / kBackupFolderName;
    // Read before anything is deleted, because the deletions below may take the mark with them.
    const bool backupExcluded = NSFileManager::isExcludedFromBackup(backup);
    std::error_code ec;
    // The entries are collected first and removed afterwards: whether a directory iterator sees
    // changes made during its walk is unspecified. A temporary folder that is missing sets `ec`
    // and leaves the list empty.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() != kBackupFolderName) doomed.push_back(it->path());
    for (const auto& entry : doomed) NSFileManager::removeItemAtPath(entry);
    // Where the exclusion mark is a file beside the folder, it went with the
    // other entries: the backup being exported keeps its mark.
    if (backupExcluded && !NSFileManager::isExcludedFromBackup(backup))
        NSFileManager::setExcludedFromBackup(backup, true);
}

void EncFileManagement::cleanTemporaryNotEncryptedDirectory() {
    removeFileWithErrorManagementAtPath(tempRootPath() / kTempUnencryptedFolderName);
}

void EncFileManagement::cleanPreview() {
    // Uses the plain cache root, as dirPreviewItem would create the folder just to have it
    // removed. Without an app group container there is nothing to clean.
    if (auto root = cacheRootPath())
        removeFileWithErrorManagementAtPath(*root / "com.tarsell.kestrin.configCardPreview");
}

fs::path EncFileManagement::temporaryPathFileWithPath(const fs::path& relativePath, bool withDirectoryCreation) {
    // Dropping the root keeps the result inside the temporary folder: "/a/b.txt" becomes
    // "a/b.txt". Joined as it is, an absolute path would replace dirTemp altogether.
    fs::path path = dirTemp() / relativePath.relative_path();
    // Makes only the parent folders; the file itself is left to the caller.
    if (withDirectoryCreation && !file_information::fileExist(path.parent_path()))
        NSFileManager::createDirectoryAtPath(path.parent_path());
    return path;
}

// ---- Names, types and options ----

platform::NSFileManager::Protection EncFileManagement::optionFile() {
    // A default that was never set reads as NO, so files get complete protection unless the key
    // has been turned on.
    return platform::NSUserDefaults::standardUserDefaults()->boolForKey(kNoHardwareEncryptionKey)
               ? NSFileManager::Protection::None
               : NSFileManager::Protection::Complete;
}

bool EncFileManagement::documentTypeIsCache(int type) { return ZMFileTypes::isCache(type); }

std::vector<int> EncFileManagement::possibleFileTypeForItem() {
    // The list is written out by hand and includes caches, thumbnails and previews; a type left
    // out of it is not reported as possible for an item.
    return {FileTypeItemInfo,
            FileTypeItemIcon,
            FileTypeFileDocument,
            FileTypeFileDocument2,
            FileTypeThumbnailCardSpringBoard,
            FileTypeThumbnailCardTitleSpringBoard,
            FileTypeItemControllerCache,
            FileTypeThumbnailCardListMode,
            FileTypeItemIconCache,
            FileTypePreviewFileDocument,
            FileTypePreviewFileDocument2,
            FileTypeImageThumbnail,
            FileTypeImageFullScreen,
            FileTypeImageMaxSize,
            FileTypeVideoPreview};
}

std::string EncFileManagement::fileTypeDescription(int type) {
    if (auto name = ZMFileTypes::constantName(type)) return std::string(*name);
    // A type without a constant name keeps its number in the text, so a log line still identifies
    // it.
    return "FileTypeUnknown(" + std::to_string(type) + ")";
}

// Tests a name without changing it, and is stricter than safePathComponent: "a..b" passes through
// that one unchanged but is refused here, as is a backslash anywhere. An empty name is refused
// too, because its safe form is "_".
bool EncFileManagement::isSafePathComponent(const std::string& name) {
    return safePathComponent(name) == name && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

std::string EncFileManagement::safePathComponent(const std::string& name) {
    std::string out;
    appendSafePathComponent(out, name);
    return out;
}

// Appends one safe path component to `out`. What `out` held before the call is neither checked nor
// changed, so a path can be built up in one string.
void EncFileManagement::appendSafePathComponent(std::string& out, std::string_view name) {
    const std::size_t start = out.size();
    out.reserve(start + name.size());
    // Separators and null bytes become "_", so "a/../b" turns into the single name "a_.._b".
    for (char c : name) out.push_back(c == '/' || c == '\0' ? '_' : c);
    // This view points into the buffer of `out`, so it must not be used once `out` has grown
    // again.
    const std::string_view added = std::string_view(out).substr(start);
    // These three would not name an entry of their own: an empty component vanishes, and the dots
    // mean the folder itself or its parent. Each is replaced by "_".
    if (added.empty() || added == "." || added == "..") {
        out.resize(start);
        out.push_back('_');
        return;
    }
    constexpr std::size_t kMaxComponent = 255;
    if (added.size() > kMaxComponent) {
        // The limit counts bytes, not characters. With 254 ASCII letters followed by a two-byte
        // "é", byte 255 is the second half of the "é", so the cut steps back to 254 and the whole
        // character is dropped.
        std::size_t cut = kMaxComponent;
        // Back up to the start of a UTF-8 character so that no character is split.
        while (cut > 0 && (static_cast<unsigned char>(added[cut]) & 0xC0) == 0x80) --cut;
        out.resize(start + cut);
    }
}

// Gives a name not handed out since the last reset, trying numbered prefixes in turn. With index
// 0, "Card" gives "Card" the first time, then "1_Card", then "2_Card". Only names given here are
// considered, not files on disk.
std::string EncFileManagement::availableNameWithText(const std::string& text, int index) {
    const std::string safe = safePathComponent(text);
    // Held over both the test and the insertion, so two threads cannot be given the same name.
    platform::MutexLock lock(namesMutex_);
    for (int i = index;; ++i) {
        // Made safe again after the prefix is added, because a name already at the length limit
        // would exceed it. The cut falls at the end, so the number that tells the names apart
        // stays.
        std::string candidate = i < 1 ? safe : safePathComponent(std::to_string(i) + "_" + safe);
        if (nameGiven_.count(candidate)) continue;
        nameGiven_[candidate] = text;
        return candidate;
    }
}

void EncFileManagement::resetNamesGiven() {
    platform::MutexLock lock(namesMutex_);
    // From here on, names given earlier can be given again.
    nameGiven_.clear();
}

}  // namespace kestrin
