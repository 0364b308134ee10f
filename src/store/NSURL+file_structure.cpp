/*
 * Builds the paths of the store tree and does the file work on them: folders, copies and moves,
 * property lists, raw data and encrypted documents. Many operations come in a plain and a
 * coordinated form; the coordinated one asks for access through one of two shared helpers and does
 * the work inside the accessor. Document keys come from a DataKeyFactory by device, and in the
 * file-to-file functions an empty DeviceID means that no encryption takes place. Completions are
 * called before the function returns, and several callers rely on that by capturing local results
 * by reference.
 */
#include "store/NSURL+file_structure.h"

#include <sys/stat.h>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/FileCipher.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSFileCoordinator.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/DocumentPackage.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/FileReencryption.h"
#include "store/NSURL+file_information.h"
#include "store/OutsideFileBound.h"
#include "store/SetAsideStoreRecovery.h"
#include "store/ZMFileType.h"

namespace kestrin::file_structure {

namespace fs = std::filesystem;
using platform::NSFileCoordinator;
using platform::NSFileManager;

namespace {

using Accessor = std::function<void(const fs::path&)>;

// The result says whether access was granted, not whether the work succeeded. Callers keep the
// outcome of the work in a local variable that the accessor sets, and combine the two where both
// matter.
bool coordinate(const fs::path& url, bool write, const Accessor& accessor, platform::Error* error) {
    return write ? NSFileCoordinator::coordinateWritingItemAtURL(url, accessor, error)
                 : NSFileCoordinator::coordinateReadingItemAtURL(url, accessor, error);
}

// Two items under coordination at once. The locks are always taken in the
// order of the paths, so two threads coordinating the same pair in opposite
// directions cannot wait on each other; one path is locked once.
bool coordinateTwo(const fs::path& source, bool writeSource, const fs::path& destination, bool writeDestination,
                   const std::function<void()>& accessor, platform::Error* error) {
    // Asking for the same path a second time from inside its own accessor could wait on itself.
    // One access is taken instead, for writing if either side writes.
    if (source == destination)
        return coordinate(
            source, writeSource || writeDestination, [&](const fs::path&) { accessor(); }, error);
    const bool sourceFirst = source.string() < destination.string();
    const fs::path& first = sourceFirst ? source : destination;
    const fs::path& second = sourceFirst ? destination : source;
    // The write flags have to follow the swap. Copying "/b" (read) to "/a" (write) gives first =
    // "/a" with writeFirst true and second = "/b" with writeSecond false.
    const bool writeFirst = sourceFirst ? writeSource : writeDestination;
    const bool writeSecond = sourceFirst ? writeDestination : writeSource;
    // Starts as true because a refused outer access does not reach the inner one; outer alone then
    // makes the result NO.
    bool inner = true;
    bool outer = coordinate(
        first, writeFirst,
        [&](const fs::path&) {
            inner = coordinate(
                second, writeSecond, [&](const fs::path&) { accessor(); }, error);
        },
        error);
    return outer && inner;
}

// Nothing comes back both for an empty device and for a device whose key cannot be had. Callers
// that treat the first as "no encryption" must test deviceID themselves before calling.
std::optional<SecureBytes> dataKeyForDevice(const DeviceID& deviceID, const DataKeyFactory& keys) {
    if (!deviceID) return std::nullopt;
    return keys.getDataKeyForDevice(*deviceID);
}

// Applies the store's protection to a file written with owner-only access.
void applyStoreProtection(const fs::path& url) {
    // With Complete nothing is set here, so the file keeps the level its writer gave it.
    if (EncFileManagement::optionFile() != NSFileManager::Protection::Complete)
        NSFileManager::setProtection(url, EncFileManagement::optionFile());
}

// Puts `replacement` in place of `destination`. A file (or a folder over
// nothing) takes one rename; a folder over a folder is set aside first and
// removed only once the new one is in place.
bool putInPlace(const fs::path& replacement, const fs::path& destination, platform::Error* error) {
    if (!file_information::isDirectory(destination) || !file_information::isDirectory(replacement))
        return NSFileManager::replaceItemAtPath(destination, replacement, error);
    // The set-aside name lies beside the destination, so the move stays within one folder, and the
    // fresh UUID keeps it from meeting a folder left by an earlier run. From the next line until
    // the replacement arrives, nothing exists under the destination's own name.
    fs::path aside = destination.string() + SetAsideStoreRecovery::kSetAsideMark + CryptoHelper::getUUID();
    if (!NSFileManager::moveItemAtPath(destination, aside, error)) return false;
    if (!NSFileManager::replaceItemAtPath(destination, replacement, error)) {
        // Brings the old folder back under its name. No error is passed, so the caller still
        // receives the reason why the replacement failed and not that of this step.
        NSFileManager::moveItemAtPath(aside, destination);
        return false;
    }
    // The new folder is already in place, so a failed clean-up does not change the answer.
    NSFileManager::removeItemAtPath(aside);
    return true;
}

// Gives "<root>/c_<category>/i_<item>", with both identifiers passed through safePathComponent.
// All item paths must use that same conversion, or a document written under one name would be
// looked for under another.
std::optional<fs::path> itemDirectory(const std::string& itemID, const std::string& categoryID,
                                      const ContextObject& context, bool cacheOnly) {
    auto category = URLForCategoryDir(categoryID, context, cacheOnly);
    if (!category) return std::nullopt;
    return *category / (kItemPrefix + EncFileManagement::safePathComponent(itemID));
}

}  // namespace

// ---- Path builders ----

std::optional<fs::path> URLForCategoryDir(const std::string& categoryID, const ContextObject& context, bool cacheOnly) {
    // Only the cache root can be missing. With cacheOnly false there is always an answer, so the
    // nullopt branches of the icon and info builders are not taken.
    std::optional<fs::path> root = cacheOnly ? context.contextCacheRootDirectoryPath()
                                             : std::optional<fs::path>(context.contextRootDirectoryPath());
    if (!root) return std::nullopt;
    return *root / (kCategoryPrefix + EncFileManagement::safePathComponent(categoryID));
}

std::optional<fs::path> pathForCategoryDir(const std::string& categoryID, const ContextObject& context,
                                           bool cacheOnly) {
    return URLForCategoryDir(categoryID, context, cacheOnly);
}

std::optional<fs::path> URLForCategoryIcon(const std::string& categoryID, const ContextObject& context) {
    auto folder = URLForCategoryDir(categoryID, context, false);
    if (!folder) return std::nullopt;
    return *folder / kCategoryIconFileName;
}

std::optional<fs::path> URLForCategoryInfo(const std::string& categoryID, const ContextObject& context) {
    auto folder = URLForCategoryDir(categoryID, context, false);
    if (!folder) return std::nullopt;
    return *folder / kCategoryInfoFileName;
}

std::optional<fs::path> URLForItemParentDirectoryForItemID(const std::string& itemID, const std::string& categoryID,
                                                           const ContextObject& context, bool cacheOnly) {
    return itemDirectory(itemID, categoryID, context, cacheOnly);
}

std::optional<fs::path> pathForItemParentDirectoryForItemID(const std::string& itemID, const std::string& categoryID,
                                                            const ContextObject& context, bool cacheOnly) {
    return itemDirectory(itemID, categoryID, context, cacheOnly);
}

std::optional<fs::path> URLForItem(const std::string& itemID, const std::string& categoryID, int type,
                                   const ContextObject& context) {
    // An unknown type ends here, before it is asked whether it belongs in the cache.
    if (!ZMFileTypes::fileName(type)) return std::nullopt;
    // The type alone picks the tree: cache types go below the cache root, the others below the
    // store's root. The same item can therefore have documents in both, and there is no path for a
    // cache type while the cache root is missing.
    auto category = URLForCategoryDir(categoryID, context, EncFileManagement::documentTypeIsCache(type));
    if (!category) return std::nullopt;
    return URLForItemInCategoryDir(*category, itemID, type);
}

std::optional<fs::path> URLForItemInCategoryDir(const fs::path& categoryDir, const std::string& itemID, int type) {
    auto name = itemDocumentNameInCategoryDir(itemID, type);
    if (!name) return std::nullopt;
    return categoryDir / *name;
}

std::optional<std::string> itemDocumentNameInCategoryDir(const std::string& itemID, int type) {
    std::string path;
    if (!appendItemDocumentNameInCategoryDir(path, itemID, type)) return std::nullopt;
    return path;
}

bool appendItemDocumentNameInCategoryDir(std::string& out, std::string_view itemID, int type) {
    // Looked up before anything is appended, so an unknown type leaves the caller's string as it
    // was. For an identifier "42" that needs no conversion, the string grows by "i_42/" and the
    // file name of the type.
    auto name = ZMFileTypes::fileName(type);
    if (!name) return false;
    out += kItemPrefix;
    EncFileManagement::appendSafePathComponent(out, itemID);
    out += '/';
    out += *name;
    return true;
}

std::optional<fs::path> pathForItem(const std::string& itemID, const std::string& categoryID, int type,
                                    const ContextObject& context) {
    return URLForItem(itemID, categoryID, type, context);
}

// ---- Other locations ----

std::optional<fs::path> URLForRootCacheDirectory() { return EncFileManagement::dirCache(); }

std::optional<fs::path> URLForBlurImageMgr() {
    auto root = EncFileManagement::dirCache();
    if (!root) return std::nullopt;
    return *root / "blurCacheMgr";
}

fs::path URLForTempDir() { return EncFileManagement::dirTemp(); }
fs::path URLForTempConfig() { return EncFileManagement::dirTemp(); }
std::optional<fs::path> URLForBackupExport() { return EncFileManagement::dirBackup(); }
std::optional<fs::path> URLForPublicDocument() { return EncFileManagement::dirPublicDocument(); }
std::optional<fs::path> URLForLogDirectory() { return EncFileManagement::dirLog(); }
std::optional<fs::path> URLForKeyDirectoryIniCloud() { return EncFileManagement::diriCloudKey(); }

std::optional<fs::path> URLForKeyIniCloudForDeviceID(const std::string& deviceID) {
    auto folder = EncFileManagement::diriCloudKey();
    if (!folder) return std::nullopt;
    // The extension is joined on first, so the complete file name goes through the conversion and
    // not just the identifier.
    return *folder / EncFileManagement::safePathComponent(deviceID + ".plist");
}

std::optional<fs::path> URLForForLastSearch(const ContextManagement& registry) {
    auto folder = EncFileManagement::dirPrivateDocument();
    if (!folder) return std::nullopt;
    // The decoy state of the stores picks the file of the vault shown.
    const bool decoy = registry.fakeSafeState();
    return *folder / (std::string("search-") + (decoy ? "R" : "F") + ".data");
}

fs::path deprecateFileURL(const fs::path& url) {
    // The file keeps its folder and only its name gets the prefix, so a rename to this path does
    // not cross file systems.
    return url.parent_path() / (kDeprecatedPrefix + url.filename().string());
}

// ---- Folders ----

bool removeFile(const fs::path& url) {
    // Nothing there answers NO, while coordonateRemoveFileWithCompletion answers YES in the same
    // case. Callers that switch between the two forms have to allow for that.
    if (!file_information::fileExist(url)) return false;
    platform::Error error;
    if (NSFileManager::removeItemAtPath(url, &error)) return true;
    // Another thread or process may have removed the item between the check and the call. It is
    // gone either way, so this counts as removed.
    if (!file_information::fileExist(url)) return true;
    DDLogError("RemoveFileError : {}", error.localizedDescription());
    return false;
}

bool removeFileContent(const fs::path& url) {
    if (!file_information::isDirectory(url)) return false;
    auto names = NSFileManager::contentsOfDirectoryAtPath(url);
    // The results of the single removals are not collected. The YES below says that there was a
    // folder to clear, not that it is empty now.
    if (names)
        for (const auto& name : *names) removeFile(url / name);
    return true;
}

void removeFileCoordinated(const fs::path& url, bool coordinated, const Completion& completion) {
    if (coordinated) return coordonateRemoveFileWithCompletion(url, completion);
    bool removed = removeFile(url);
    if (completion) completion(removed);
}

void coordonateRemoveFileWithCompletion(const fs::path& url, const Completion& completion) {
    // Nothing to remove counts as done, and no coordination is asked for.
    if (!file_information::fileExist(url)) {
        if (completion) completion(true);
        return;
    }
    bool removed = false;
    platform::Error error;
    // The work uses the path the coordinator passes in, which under file coordination may differ
    // from the one asked for. The accessors below follow the same rule where they take a path.
    bool ran = coordinate(
        url, true, [&](const fs::path& at) { removed = removeFile(at); }, &error);
    // A refused access comes with the coordinator's own error. A failed removal leaves only a
    // Boolean, its cause having been logged by removeFile, so a general EIO is shown for it.
    if (!ran) {
        ErrorManagement::displayCriticalError(error, "removeFileC");
    } else if (!removed) {
        ErrorManagement::displayCriticalError(NSFileManager::posixError(EIO, url), "removeFileC");
    }
    if (completion) completion(ran && removed);
}

// YES means that this call made the folder. NO covers a failure and also anything that already
// exists at the path, even a plain file, so NO alone must not be taken as an error.
bool createDirIfNecessary(const fs::path& url) {
    if (file_information::fileExist(url)) return false;
    platform::Error error;
    if (NSFileManager::createDirectoryAtPath(url, &error)) return true;
    ErrorManagement::displayCriticalError(error, "createDirIfNecessary");
    return false;
}

bool createParentDirIfNecessary(const fs::path& url) { return createDirIfNecessary(url.parent_path()); }

void createDirIfNecessaryCoordinated(const fs::path& url, bool coordinated, const Completion& completion) {
    if (coordinated) return coordonateCreateDirIfNecessaryWithCompletion(url, completion);
    bool made = createDirIfNecessary(url);
    if (completion) completion(made);
}

// The completion gets the answer of createDirIfNecessary, so an existing folder reports NO here
// too, without any message.
void coordonateCreateDirIfNecessaryWithCompletion(const fs::path& url, const Completion& completion) {
    bool made = false;
    platform::Error error;
    if (!coordinate(
            url, true, [&](const fs::path& at) { made = createDirIfNecessary(at); }, &error))
        ErrorManagement::displayCriticalError(error, "coordonateCreateDirIfNecessary");
    if (completion) completion(made);
}

// A folder is emptied but itself stays, and a missing one is created. A plain file at the path is
// left alone, because createDirIfNecessary does nothing where something exists.
void clearDirIfNecessary(const fs::path& url) {
    if (file_information::isDirectory(url))
        removeFileContent(url);
    else
        createDirIfNecessary(url);
}

// The one entry must also hold data: a single empty file, or a single folder whose visible files
// add up to 0 bytes, answers NO.
bool contain1File(const fs::path& url) {
    auto entries = contentOfDirectory(url);
    return entries && entries->size() == 1 && file_information::sizeInBytes(entries->front()) > 0;
}

void clearParentDirectory(const fs::path& url) {
    const fs::path parent = url.parent_path();
    auto names = NSFileManager::contentsOfDirectoryAtPath(parent);
    if (!names || names->empty()) NSFileManager::removeItemAtPath(parent);
}

// Keeps two cases apart that the callers may want to tell: no value for a missing or unreadable
// folder, an empty list for a folder without entries. Only the unreadable one is reported.
std::optional<std::vector<fs::path>> contentOfDirectory(const fs::path& url) {
    if (!file_information::fileExist(url)) return std::nullopt;
    platform::Error error;
    auto names = NSFileManager::contentsOfDirectoryAtPath(url, &error);
    if (!names) {
        ErrorManagement::silentCriticalError(error, "coordinateContentOfDirectory");
        return std::nullopt;
    }
    std::vector<fs::path> entries;
    entries.reserve(names->size());
    for (const auto& name : *names) entries.push_back(url / name);
    return entries;
}

std::optional<std::vector<fs::path>> coordinateContentOfDirectory(const fs::path& url) {
    if (!file_information::fileExist(url)) return std::nullopt;
    std::optional<std::vector<fs::path>> entries;
    platform::Error error;
    // A listing that fails inside the accessor leaves entries unset. It has been reported by
    // contentOfDirectory by then, so only the refused access is logged here.
    if (!coordinate(
            url, false, [&](const fs::path& at) { entries = contentOfDirectory(at); }, &error)) {
        DDLogError("Coordinate content of directory error for directory: {}, error: {}", url.string(),
                   error.localizedDescription());
        return std::nullopt;
    }
    return entries;
}

// ---- Copies and moves ----

bool moveToURL(const fs::path& url, const fs::path& destination) {
    // The answer is not looked at, since NO also means that the parent exists already. If the
    // folder really could not be made, the move below fails and reports it.
    createParentDirIfNecessary(destination);
    platform::Error error;
    if (NSFileManager::moveItemAtPath(url, destination, &error)) return true;
    ErrorManagement::displayCriticalError(error, "moveToURL");
    return false;
}

bool replaceItemToURL(const fs::path& url, const fs::path& destination) {
    if (!file_information::fileExist(destination)) return file_information::copyItemToURL(url, destination);
    // The copy is made beside the destination (same file system), then renamed over it.
    const fs::path copy = destination.parent_path() / ("." + CryptoHelper::getUUID() + ".replace");
    platform::Error error;
    // putInPlace runs only after a complete copy, and both steps write to the same error, so the
    // one shown below belongs to the step that failed.
    if (NSFileManager::copyItemAtPath(url, copy, &error) && putInPlace(copy, destination, &error)) return true;
    // A failed step can leave the copy behind. It has to be removed here, since its random name
    // means that no later call would find or overwrite it.
    if (file_information::fileExist(copy)) NSFileManager::removeItemAtPath(copy);
    ErrorManagement::displayCriticalError(error, "replateItemToURL");
    return false;
}

bool replaceItemToURL(const fs::path& url, const fs::path& destination, bool coordinated) {
    if (!coordinated) return replaceItemToURL(url, destination);
    bool done = false;
    platform::Error error;
    bool ran = coordinateTwo(
        url, false, destination, true,
        [&] {
            // The destination is looked at once both paths are held, so another coordinated writer
            // cannot create or remove it between this test and the work.
            done = file_information::fileExist(destination) ? replaceItemToURL(url, destination)
                                                            : file_information::copyItemToURL(url, destination);
        },
        &error);
    if (!ran) ErrorManagement::displayCriticalError(error, "coordonateCopyFileToURL");
    return ran && done;
}

bool mergeFileFromURL(const fs::path& url, const fs::path& source, bool coordinated) {
    if (file_information::fileExist(url)) {
        auto mine = file_information::modificationDate(url);
        auto theirs = file_information::modificationDate(source);
        // An existing file gives way only to a strictly later one. Equal dates, or a date that
        // cannot be read on either side, keep the file in place and still answer YES, because
        // there is nothing to merge.
        if (mine && theirs && *theirs > *mine) return replaceItemToURL(source, url, true);
        return true;
    }
    createParentDirIfNecessary(url);
    return replaceItemToURL(source, url, coordinated);
}

bool coordonateCopyFileToURL(const fs::path& url, const fs::path& destination, bool withReplacement) {
    bool done = false;
    platform::Error error;
    bool ran = coordinateTwo(
        url, false, destination, true,
        [&] {
            createParentDirIfNecessary(destination);
            // Without replacement an existing destination goes to copyItemToURL, which refuses it
            // with EEXIST and shows the error. The parent folder is made inside the accessor,
            // before either way needs it.
            if (withReplacement && file_information::fileExist(destination))
                done = replaceItemToURL(url, destination);
            else
                done = file_information::copyItemToURL(url, destination);
        },
        &error);
    if (!ran) ErrorManagement::displayCriticalError(error, "coordonateCopyFileToURL");
    return ran && done;
}

void moveFileToURL(const fs::path& url, const fs::path& destination, bool copyOption, bool coordinated,
                   const Completion& completion) {
    if (coordinated) return coordonateMoveFileToURL(url, destination, copyOption, completion);
    bool done = copyOption ? file_information::copyItemToURL(url, destination) : moveToURL(url, destination);
    if (completion) completion(done);
}

void coordonateMoveFileToURL(const fs::path& url, const fs::path& destination, bool copyOption,
                             const Completion& completion) {
    bool done = false;
    platform::Error error;
    // A move takes the source away and therefore asks for write access to it, while a copy only
    // reads it. The destination is written in both cases.
    bool ran = coordinateTwo(
        url, !copyOption, destination, true,
        [&] {
            platform::Error failure;
            done = copyOption ? NSFileManager::copyItemAtPath(url, destination, &failure)
                              : NSFileManager::moveItemAtPath(url, destination, &failure);
            // A failure with something present at the destination shows no message; the
            // completion's NO is then the only sign of it.
            if (!done && !file_information::fileExist(destination))
                ErrorManagement::displayCriticalError(failure, "coordonateMoveFileToURL");
        },
        &error);
    if (!ran) ErrorManagement::displayCriticalError(error, "coordonateMoveFileToURL");
    if (completion) completion(ran && done);
}

// ---- Property lists and data ----

bool writeDictToFile(const fs::path& url, const platform::Value& dictionary) {
    // The whole list is serialised in memory before the file is touched. A failed write is logged
    // but not shown to the user, so the caller has to act on the answer.
    platform::Bytes bytes = platform::PropertyList::write(dictionary, platform::PropertyList::Format::XML);
    platform::Error error;
    if (NSFileManager::writeAtomically(url, bytes, EncFileManagement::optionFile(), &error)) return true;
    DDLogError("Error trying to write a dictionary. Call stack --------->\n {} ({})", url.string(),
               error.localizedDescription());
    return false;
}

void writeDictToFile(const fs::path& url, const platform::Value& dictionary, bool coordinated,
                     const Completion& completion) {
    if (coordinated) return coordonateWriteDict(url, dictionary, completion);
    bool written = writeDictToFile(url, dictionary);
    if (completion) completion(written);
}

void coordonateWriteDict(const fs::path& url, const platform::Value& dictionary, const Completion& completion) {
    bool written = false;
    platform::Error error;
    // Only a refused access is shown here. A write that failed inside the accessor has been logged
    // by writeDictToFile and reaches the completion as NO.
    if (!coordinate(
            url, true, [&](const fs::path& at) { written = writeDictToFile(at, dictionary); }, &error))
        ErrorManagement::displayCriticalError(error, "coordonateWriteDict");
    if (completion) completion(written);
}

namespace {

// A property list within its bound is read whole; one over it is never read.
std::optional<platform::Value> readBoundedDict(const fs::path& url) {
    platform::Error error;
    auto value = OutsideFileBound::readPropertyList(url, &error);
    // Only a refusal by the bound is logged. Any other failed read comes back as nothing without a
    // log line from here, so the callers cannot tell the two apart by the result.
    if (!value && OutsideFileBound::isRefusal(error)) DDLogError("{}: {}", url.string(), error.localizedDescription());
    return value;
}

// A file within the bound of its kind is read whole; one over it is never read.
std::optional<platform::Bytes> readBoundedData(const fs::path& url) {
    platform::Error error;
    auto bytes = OutsideFileBound::readData(url, &error);
    if (!bytes && OutsideFileBound::isRefusal(error)) DDLogError("{}: {}", url.string(), error.localizedDescription());
    return bytes;
}

}  // namespace

std::optional<platform::Value> readDictCoordinated(const fs::path& url, bool coordinated) {
    if (coordinated) return coordonateReadDict(url);
    // A missing file is an ordinary answer here and leaves no log entry.
    if (!file_information::fileExist(url)) return std::nullopt;
    return readBoundedDict(url);
}

std::optional<platform::Value> coordonateReadDict(const fs::path& url) {
    if (!file_information::fileExist(url)) return std::nullopt;
    std::optional<platform::Value> value;
    platform::Error error;
    // Access can be granted and the read still fail; value then stays empty, and the caller gets
    // the same answer as for a missing file.
    if (!coordinate(
            url, false, [&](const fs::path& at) { value = readBoundedDict(at); }, &error)) {
        DDLogError("Dictionnary cannot be read : {}", error.localizedDescription());
        return std::nullopt;
    }
    return value;
}

bool writeData(const fs::path& url, const std::optional<platform::Bytes>& data, bool coordinated) {
    if (coordinated) return coordonateWriteData(url, data);
    // Missing data is a failure and leaves a file at the path as it is. A buffer that is present
    // but has no bytes is not the same thing and is written.
    if (!data) return false;
    return NSFileManager::writeAtomically(url, *data, NSFileManager::Protection::None);
}

bool coordonateWriteData(const fs::path& url, const std::optional<platform::Bytes>& data) {
    if (!data) return false;
    bool written = false;
    platform::Error error;
    // The accessor calls the plain form with coordinated set to false. Passing true would ask for
    // the same path again from inside its own access.
    if (!coordinate(
            url, true, [&](const fs::path& at) { written = writeData(at, data, false); }, &error))
        ErrorManagement::displayCriticalError(error, "coordonateWriteData");
    return written;
}

std::optional<platform::Bytes> readDataCoordinated(const fs::path& url, bool coordinated) {
    if (coordinated) return coordonateReadData(url);
    if (!file_information::fileExist(url)) return std::nullopt;
    return readBoundedData(url);
}

std::optional<platform::Bytes> coordonateReadData(const fs::path& url) {
    if (!file_information::fileExist(url)) return std::nullopt;
    std::optional<platform::Bytes> bytes;
    platform::Error error;
    if (!coordinate(
            url, false, [&](const fs::path& at) { bytes = readBoundedData(at); }, &error)) {
        DDLogError("Data cannot be read : {}", error.localizedDescription());
        return std::nullopt;
    }
    return bytes;
}

bool downloadAndWait(const fs::path& url) {
    if (!file_information::fileExist(url)) return false;
    bool done = false;
    platform::Error error;
    // The accessor does not read the content. YES means that coordinated read access was granted,
    // and the call blocks until the coordinator has decided; the size is logged for information.
    if (!coordinate(
            url, false,
            [&](const fs::path& at) {
                DDLogInfo("Downloaded file size: {}", file_information::sizeInBytes(at));
                done = true;
            },
            &error))
        DDLogError("Error downloading : {}", error.localizedDescription());
    return done;
}

// ---- Encrypted documents ----

bool encryptAndWrite(const fs::path& url, platform::Bytes& data, const DeviceID& deviceID, const DataKeyFactory& keys) {
    // Works on the caller's own buffer, which is then what gets written, so the caller must not
    // count on its clear content afterwards. A missing key ends the call here, before the file on
    // disk is touched.
    if (!Crypto::encrypWithDeviceIDIfNecessary(data, deviceID, keys)) return false;
    // The new file replaces the old one in one rename: an interrupted write
    // leaves the previous document whole.
    if (NSFileManager::writeAtomically(url, data, EncFileManagement::optionFile())) return true;
    DDLogError("Encrypt and write error: device might be loggued out while saving an item.");
    return false;
}

std::optional<platform::Bytes> unecryptedDataWithDeviceID(const fs::path& url, const DeviceID& deviceID,
                                                          const DataKeyFactory& keys) {
    auto bytes = readBoundedData(url);
    if (!bytes) return std::nullopt;
    // Decrypts in the buffer just read. The clear bytes then belong to the caller, who has to wipe
    // them after use as arrayEncryptedWithDeviceID does.
    if (!Crypto::decryptWithDeviceIDIfNecessary(*bytes, deviceID, keys)) return std::nullopt;
    return bytes;
}

// Takes one of three ways. A folder becomes an archive at url and stays; a file with a device is
// encrypted to url and then removed; a file without a device is moved to url, replacing what is
// there. A caller that cleans up the source afterwards has to allow for all three.
void moveAndEncryptFile(const fs::path& url, const fs::path& source, const DeviceID& deviceID,
                        const DataKeyFactory& keys, const Completion& completion) {
    // Each way out goes through here, so the completion is called exactly once and before the
    // function returns.
    auto finish = [&](bool ok) {
        if (completion) completion(ok);
    };
    platform::Error error;
    if (file_information::isDirectory(source)) {
        // A document package goes in as the encrypted zip archive of the
        // folder; the folder itself stays where it is.
        std::optional<SecureBytes> key;
        // The key is looked up only when there is a device. Without one, key stays empty and the
        // archive is stored without encryption, whereas a device whose key cannot be had ends the
        // call before anything is written.
        if (deviceID && !(key = dataKeyForDevice(deviceID, keys))) {
            DDLogError("Encrypt and write error: device might be loggued out while saving an item.");
            return finish(false);
        }
        if (!DocumentPackage::storePackageAtPath(
                source, url, key ? std::optional<std::span<const uint8_t>>(key->span()) : std::nullopt, &error)) {
            ErrorManagement::displayCriticalError(error, "moveAndEncryptFile");
            return finish(false);
        }
        applyStoreProtection(url);
        return finish(true);
    }
    if (deviceID) {
        // Being asked for inside the device branch, an empty result can only mean that the key is
        // not to be had. Going on to the plain move below would then put the document into the
        // store in clear.
        auto key = dataKeyForDevice(deviceID, keys);
        if (!key) {
            DDLogError("Encrypt and write error: device might be loggued out while saving an item.");
            return finish(false);
        }
        // Streaming: memory stays at a few chunks whatever the document's size,
        // and the destination is replaced only once it is complete.
        if (!FileCipher::encryptFileAtPath(source, url, key->span(), &error)) {
            DDLogError("Encrypt and write error: device might be loggued out while saving an item. ({})",
                       error.localizedDescription());
            return finish(false);
        }
        applyStoreProtection(url);
        // The clear source goes last, when the encrypted file is complete at url. If only this
        // removal fails, the answer is NO although the encrypted document is already in place.
        return finish(NSFileManager::removeItemAtPath(source));
    }
    // Mind the argument order: the replacing call takes the destination first, the moving call
    // takes the source first.
    bool moved = file_information::fileExist(url) ? NSFileManager::replaceItemAtPath(url, source, &error)
                                                  : NSFileManager::moveItemAtPath(source, url, &error);
    if (!moved) ErrorManagement::displayCriticalError(error, "moveAndEncryptFile");
    finish(moved);
}

void coordonateMoveAndEncryptFile(const fs::path& url, const fs::path& source, const DeviceID& deviceID,
                                  const DataKeyFactory& keys, const Completion& completion) {
    bool done = false;
    platform::Error error;
    // Only the destination is coordinated, not the source. The inner completion writes to done by
    // reference, which holds because moveAndEncryptFile calls it before returning; if that work
    // were deferred, the reference would outlive this frame.
    bool ran = coordinate(
        url, true,
        [&](const fs::path& at) { moveAndEncryptFile(at, source, deviceID, keys, [&](bool ok) { done = ok; }); },
        &error);
    if (!ran) ErrorManagement::displayCriticalError(error, "coordonateMoveAndEncryptFile");
    if (completion) completion(ran && done);
}

void coordonateMoveAndEncryptFile(const fs::path& url, const fs::path& source, const DeviceID& deviceID,
                                  const DataKeyFactory& keys, bool coordinated, const Completion& completion) {
    if (coordinated)
        coordonateMoveAndEncryptFile(url, source, deviceID, keys, completion);
    else
        moveAndEncryptFile(url, source, deviceID, keys, completion);
}

// Folders are answered with YES as well and are not entered, so a caller with a tree has to pass
// the files one by one. YES therefore does not prove that something was re-encrypted.
bool reencryptFileWithOldKey(const fs::path& url, std::optional<std::span<const uint8_t>> oldKey,
                             std::span<const uint8_t> newKey, bool coordinated) {
    // A missing or empty file has nothing to re-encrypt.
    if (file_information::sizeInBytes(url) == 0 || file_information::isDirectory(url)) return true;
    // Takes the path as an argument, so the coordinated way can hand in the one received from the
    // coordinator. Failures are logged here for both ways.
    auto run = [&](const fs::path& at) {
        platform::Error error;
        if (FileReencryption::reencryptFileAtPath(at, oldKey, newKey, &error)) return true;
        DDLogError("Re-encryption failed for {}: {}", at.string(), error.localizedDescription());
        return false;
    };
    if (!coordinated) return run(url);
    bool done = false;
    platform::Error error;
    // done keeps its NO when access is refused, and that case alone is shown to the user.
    if (!coordinate(
            url, true, [&](const fs::path& at) { done = run(at); }, &error))
        ErrorManagement::displayCriticalError(error, "coordonateWriteData");
    return done;
}

bool copyFileInClearAtURL(const fs::path& url, const fs::path& destination, const DeviceID& deviceID,
                          const DataKeyFactory& keys) {
    // An existing file is not written over; the caller has to bring a free path.
    if (file_information::fileExist(destination)) return false;
    platform::Error error;
    // Without a device the file is taken to be clear already, and a plain copy gives the same
    // result as decrypting. Its failure is answered with NO and no message.
    if (!deviceID) return NSFileManager::copyItemAtPath(url, destination, &error);
    auto key = dataKeyForDevice(deviceID, keys);
    if (!key) return false;
    if (FileCipher::decryptFileAtPath(url, destination, key->span(), &error)) return true;
    // EBADMSG is left to the caller through the plain NO, while the other errors of the decryption
    // are shown. A missing key above is silent too.
    if (error.code != EBADMSG) ErrorManagement::displayCriticalError(error, "decryptAndWrite");
    return false;
}

bool decryptAndWrite(const fs::path& url, platform::Bytes& data, const DeviceID& deviceID, const DataKeyFactory& keys) {
    // Decrypts in the caller's buffer and then writes the clear bytes to url. They remain in the
    // buffer after the call, so wiping them is up to the caller.
    if (!Crypto::decryptWithDeviceIDIfNecessary(data, deviceID, keys)) return false;
    platform::Error error;
    if (NSFileManager::writeAtomically(url, data, EncFileManagement::optionFile(), &error)) return true;
    ErrorManagement::displayCriticalError(error, "decryptAndWrite");
    return false;
}

bool encryptAndWriteArray(const fs::path& url, const platform::Value::Array& array, const DeviceID& deviceID,
                          const DataKeyFactory& keys) {
    platform::Bytes bytes =
        platform::PropertyList::write(platform::Value(array), platform::PropertyList::Format::Binary);
    // Encrypts bytes in place. The clear list exists only in this local buffer, which is why a
    // failure has to wipe it before the buffer is released.
    bool written = encryptAndWrite(url, bytes, deviceID, keys);
    if (!written) Encryption::wipeMemory(bytes);  // still clear when the key was missing
    return written;
}

std::optional<platform::Value::Array> arrayEncryptedWithDeviceID(const fs::path& url, const DeviceID& deviceID,
                                                                 const DataKeyFactory& keys) {
    auto bytes = unecryptedDataWithDeviceID(url, deviceID, keys);
    if (!bytes) return std::nullopt;
    auto value = platform::PropertyList::read(*bytes);
    // Wiped before the result is checked, so that both ways out leave no clear copy in this
    // buffer. This needs a parsed value that owns its contents and does not point into bytes.
    Encryption::wipeMemory(*bytes);
    // A readable list whose top level is not an array, such as a dictionary, is answered like an
    // unreadable file.
    if (!value || !value->array()) return std::nullopt;
    return *value->array();
}

}  // namespace kestrin::file_structure
