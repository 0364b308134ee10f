/*
 * Keeps files handed to the app in a waiting folder until they are imported as items or, for a
 * backup, moved out to be opened. The folder itself is the only state: the queries list it anew on
 * each call, so separate managers on the same folder agree. An arriving file is staged under a
 * hidden name and renamed when ready, and the listing leaves hidden names out. The kind of a file
 * is judged by its name, and a waiting backup decides which message the user gets. Import into a
 * category needs an authenticated user and stores the items in batches.
 */
#include "backup/FileImportManager.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "items/CategoryInteractionController.h"
#include "items/ItemBatchCommit.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/NSString+UTI.h"
#include "items/TextFormat.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// Refusing a leading dot also rules out "." and "..", and any name the waiting list would hide. A
// separator would place the file outside the waiting folder.
bool isPlainImportName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Whether `path` lies in the app's own inbox, where the system puts handed files.
bool isInAppInbox(const fs::path& path) {
    // Both sides are resolved first, so an inbox reached through a link or a path with ".." still
    // compares equal. Only files directly in the inbox count, not those in its subfolders.
    std::error_code ec;
    const fs::path inbox = fs::weakly_canonical(platform::DeviceFolder::documents() / FileImportManager::kInboxFolder, ec);
    const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
    return !ec && parent == inbox;
}

void refuse(const platform::Error& error) {
    ErrorManagement::displayCriticalError(error, "moveFileInPrepareForImport");
}

}  // namespace

// Each call makes a new manager, which costs nothing in consistency because nothing is cached
// between calls.
std::shared_ptr<FileImportManager> FileImportManager::defaultFileImport() {
    return std::make_shared<FileImportManager>(EncFileManagement::dirTempImported());
}

FileImportManager::FileImportManager(fs::path waitingFolder) : folder_(std::move(waitingFolder)) {}

// The basis of the other queries. Hidden names are left out, which keeps a file still being staged
// from counting as waiting; folders and links are left out too. Sorting gives a fixed order, since
// directory iteration promises none. A missing folder simply means that nothing waits.
std::vector<fs::path> FileImportManager::waitingFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    if (ec) return files;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        std::error_code statError;
        if (name.empty() || name.front() == '.' || !entry.is_regular_file(statError) || entry.is_symlink(statError))
            continue;
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Takes a file in by steps: check name and source, stage it, clear what may not wait beside it,
// set its protection, then give it its final name. Each failure is shown to the user and answered
// with false, and from the staging on the staged file is removed as well.
bool FileImportManager::moveFileInPrepareForImportFromPath(const fs::path& source, const std::string& name) {
    if (!isPlainImportName(name) || name == "..") {
        refuse(platform::Error::withDescription(platform::NSCocoaErrorDomain, 4, "Not a file name: " + name));
        return false;
    }
    // A link is never taken in: what it points to was not handed over.
    std::error_code linkError;
    // The status is read without following the link; a normal status would describe the target and
    // the check would not notice the link.
    if (fs::is_symlink(fs::symlink_status(source, linkError))) {
        refuse(platform::Error::withDescription(platform::NSCocoaErrorDomain, 4, "A link, not a file: " + name));
        return false;
    }
    platform::Error error;
    if (!platform::NSFileManager::createDirectoryAtPath(folder_, &error)) {
        refuse(error);
        return false;
    }
    // The new file is placed beside the waiting ones first: nothing that
    // waits is lost when it cannot be.
    const fs::path destination = folder_ / name;
    // For "a.pdf" this is ".a.pdf.arriving". The dot hides it from the waiting list, and being in
    // the same folder makes the final step a plain rename.
    const fs::path staged = folder_ / ("." + name + ".arriving");
    std::error_code ignored;
    // Clears what an interrupted earlier attempt with the same name may have left, which would
    // stand in the way of the move or copy.
    fs::remove_all(staged, ignored);
    // A file in the inbox was put there for the app and is moved, so no second copy stays behind.
    // A file from elsewhere is copied and its original left where it is.
    const bool moved = isInAppInbox(source) ? platform::NSFileManager::moveItemAtPath(source, staged, &error)
                                            : platform::NSFileManager::copyItemAtPath(source, staged, &error);
    if (!moved) {
        fs::remove_all(staged, ignored);
        refuse(error);
        return false;
    }
    const DocumentType type = UTI::documentType(name);
    // A backup or sharing file waits alone. Two documents can wait side by side, but a backup
    // arriving after them removes both, and a document arriving after a backup removes the backup.
    // The staged file is hidden, so the last test sees only files that waited before.
    if (type.isBackup() || type.isSharing() || containsBackupFile()) {
        std::vector<fs::path> earlier;
        // Reads the folder directly, so hidden leftovers go too; the staged file has to be
        // excepted by hand for that reason. Paths are gathered first and removed afterwards, to
        // leave the iteration undisturbed.
        for (const auto& entry : fs::directory_iterator(folder_, ignored))
            if (entry.path() != staged) earlier.push_back(entry.path());
        for (const auto& path : earlier) fs::remove_all(path, ignored);
    }
    // Protection comes before the rename, so the file does not appear under its final name without
    // it.
    if (!platform::NSFileManager::setProtection(staged, platform::NSFileManager::Protection::Complete, &error) ||
        !platform::NSFileManager::renameIntoPlace(staged, destination, &error)) {
        fs::remove_all(staged, ignored);
        refuse(error);
        return false;
    }
    return true;
}

bool FileImportManager::containsFileToImport() const { return !waitingFiles().empty(); }

// Goes by file names alone; the contents are not opened.
bool FileImportManager::containsBackupFile() const {
    const auto files = waitingFiles();
    return std::any_of(files.begin(), files.end(),
                       [](const fs::path& f) { return UTI::documentType(f.filename().string()).isBackup(); });
}

// Empties the folder but keeps it. Unlike the waiting list this takes hidden entries and
// subfolders as well, including a staged file. An entry that cannot be removed is logged and the
// others are still tried.
void FileImportManager::clear() {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) entries.push_back(entry.path());
    for (const auto& entry : entries) {
        std::error_code removeError;
        fs::remove_all(entry, removeError);
        if (removeError) DDLogWarn("import: a waiting file could not be removed: {}", removeError.message());
    }
}

// Moves the first waiting backup to the temporary folder and returns its new path, so afterwards
// it no longer waits and a second call does not find it again. If the move fails the error is
// shown and nothing is returned.
std::optional<fs::path> FileImportManager::prepareBackupToBeOpen() {
    const auto file = waitingBackupFile();
    if (!file) return std::nullopt;
    const fs::path target = EncFileManagement::dirTemp() / file->filename();
    platform::Error error;
    std::error_code ignored;
    // An earlier file of the same name in the temporary folder would block the move.
    fs::remove_all(target, ignored);
    if (!platform::NSFileManager::moveItemAtPath(*file, target, &error)) {
        ErrorManagement::displayCriticalError(error, "moveFileInPrepareForImport");
        return std::nullopt;
    }
    return target;
}

// First in the sorted order of the waiting list, so the choice is the same on each call while the
// folder is unchanged.
std::optional<fs::path> FileImportManager::waitingBackupFile() const {
    for (const auto& file : waitingFiles()) {
        if (UTI::documentType(file.filename().string()).isBackup()) return file;
    }
    return std::nullopt;
}

// Deletes only a path that the waiting list itself contains, so a wrong argument cannot remove a
// file elsewhere. The comparison is by path as written: pass one obtained from this manager.
bool FileImportManager::removeWaitingFile(const fs::path& file) {
    const auto files = waitingFiles();
    if (std::find(files.begin(), files.end(), file) == files.end()) return false;
    std::error_code error;
    // Remove also answers false, without an error, when the file has vanished since the listing.
    if (!fs::remove(file, error)) {
        DDLogWarn("import: a restored waiting file could not be removed: {}", error.message());
        return false;
    }
    return true;
}

// Nothing when no waiting file has this type, so that the caller can leave the line out. One file
// takes the singular description, two or more the plural.
std::optional<std::string> FileImportManager::messageForDocType(const DocumentType& type) const {
    const auto files = waitingFiles();
    const auto count = std::count_if(files.begin(), files.end(),
                                     [&](const fs::path& f) { return UTI::documentType(f.filename().string()) == type; });
    if (count == 0) return std::nullopt;
    const std::string description = count == 1 ? type.localizedSingularDescription() : type.localizedPluralDescription();
    // The number is put in first, then the description fills the remaining placeholder of the
    // localized format.
    std::string format = TextFormat::replaceAll(platform::NSLocalizedString(kCountFormat), "%d", std::to_string(count));
    return TextFormat::fillFormat(format, {description});
}

// One line for each distinct type, not for each file: two files of one type and one of another
// give the title and two lines.
std::string FileImportManager::fileImportMessage() const {
    std::string message = platform::NSLocalizedString(kFileImportTitle) + "\n";
    std::vector<DocumentType> types;
    for (const auto& file : waitingFiles()) {
        const DocumentType type = UTI::documentType(file.filename().string());
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    }
    // Types were collected in file name order; sorting by their key makes the list independent of
    // what the files are called.
    std::sort(types.begin(), types.end(),
              [](const DocumentType& a, const DocumentType& b) { return a.orderKey() < b.orderKey(); });
    for (const auto& type : types)
        if (auto line = messageForDocType(type)) message += TextFormat::fillFormat("• %@\n", {*line});
    return message;
}

std::string FileImportManager::backupImportMessage() const { return platform::NSLocalizedString(kBackupImportTitle); }

// A single waiting backup is enough to replace the whole list of types by the backup message.
std::string FileImportManager::importDocumentPopUpMessage() const {
    return containsBackupFile() ? backupImportMessage() : fileImportMessage();
}

// Returns the titles of the items that were stored, in the order they were committed. Without a
// category or an authenticated user it returns an empty list and shows no message; a missing
// waiting folder is shown as an error.
std::vector<std::string> FileImportManager::importFilesInCategoryIC(
    const std::shared_ptr<CategoryInteractionController>& category) {
    if (!category || !AuthenticationManagement::isAuthenticated()) return {};
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) {
        ErrorManagement::displayCriticalError(platform::NSFileManager::posixError(ENOENT, folder_),
                                              "ImportFileINCategoryIC");
        return {};
    }
    // The items are made as the batch draws them, one window at a time; the
    // documents of each window become durable together and its records are
    // saved in one transaction; an item that fails leaves its file waiting.
    const auto files = waitingFiles();
    // The position is shared with the source below, which moves it on with each call, so each file
    // is tried once.
    auto next = files.begin();
    // Remembers the file behind each item still under way, for items that end up without a title.
    std::map<const ItemInterationController*, std::string> fileNames;
    auto source = [&]() -> std::shared_ptr<ItemInterationController> {
        // A file from which no item can be made is passed over here. Null is returned only when
        // the list is used up, so one unusable file does not look like the end.
        while (next != files.end()) {
            const auto& file = *next++;
            if (auto item = newItemForFile(file, category)) {
                fileNames[item.get()] = file.filename().string();
                return item;
            }
        }
        return nullptr;
    };
    std::vector<std::string> names;
    auto outcome = [&](const ItemBatchCommit::Result& chunk) {
        for (const auto& failure : chunk.failed)
            DDLogError("import: a handed file could not be stored: {}", failure.error.localizedDescription());
        for (const auto& item : chunk.committed) {
            // The file name stands in for an empty title, so each stored item adds one readable
            // name.
            const std::string title = item->title().value_or("");
            names.push_back(title.empty() ? fileNames[item.get()] : title);
        }
        // The chunk's items are let go after this: their addresses may be reused.
        chunk.forEachItem([&](const auto& item) { fileNames.erase(item.get()); });
    };
    (void)ItemBatchCommit::commitItemsFrom(source, false, outcome);
    return names;
}

// Makes the item but does not commit it; storing is up to the caller. A smart view takes no new
// items, so with one as the category each file yields null and a whole import returns no names.
std::shared_ptr<ItemInterationController> FileImportManager::newItemForFile(
    const fs::path& file, const std::shared_ptr<CategoryInteractionController>& category) {
    if (!category || category->isSmartView()) return nullptr;
    auto item = ItemICFactory().createNewItemICWithFileURL(file, file.filename().string(), category);
    if (item) item->setTitleFromFilePath(file.string());
    return item;
}

// The path for a single file: made and committed on its own, outside the batch. A failed commit is
// only logged, so the result is what tells the caller whether the document was stored.
bool FileImportManager::importDocumentInCategoryIC(const fs::path& file,
                                                   const std::shared_ptr<CategoryInteractionController>& category) {
    auto item = newItemForFile(file, category);
    if (!item) return false;
    platform::Error error;
    if (!item->commitChangesWithChangeNotification(false, &error)) {
        DDLogError("import: a handed file could not be stored: {}", error.localizedDescription());
        return false;
    }
    return true;
}

}  // namespace kestrin
