/*
 * Brings the document files of one item into the folders of its copy in two passes. The first pass
 * copies each file to a temporary name beside the record of where it belongs; the second renames
 * them into place once all the copies are made. A failed cache file is skipped in either pass,
 * while any other failure removes the remaining temporary files and the copy's folders, so the
 * caller is not left with part of the documents. The controllers are used on the main queue.
 */
#include "items/ItemDocumentTransfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/AtomicWriteBatch.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

platform::Error transferError(const std::string& what) {
    return platform::Error::withDescription(platform::NSCocoaErrorDomain, 0, what);
}

}  // namespace

// Copies, then flushes the new file with fsync; a copy that cannot be opened or flushed is removed
// and reported as failed. A copier passed in place of this one has to give the same guarantee,
// since the rename follows without another check.
ItemDocumentTransfer::Copier ItemDocumentTransfer::durableCopier() {
    return [](const fs::path& from, const fs::path& to, platform::Error* error) {
        if (!platform::NSFileManager::copyItemAtPath(from, to, error)) return false;
        // The copy must be on the disk before its rename makes it a document.
        const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        // Read before close, which may overwrite errno. When open failed, fsync was not called and
        // the code is that of open.
        const int code = errno;
        if (fd >= 0) ::close(fd);
        if (synced) return true;
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return platform::fail(error, platform::NSFileManager::posixError(code, to));
    };
}

ItemDocumentTransfer::ItemDocumentTransfer(Copier copier) : copier_(std::move(copier)) {}

// Compares what the record says with the files that exist, for the icon and the two documents
// only. Cache files are not looked at, and an empty result lets the transfer begin.
std::vector<int> ItemDocumentTransfer::missingDocumentTypes(ItemInterationController& item) {
    platform::assertMainQueue();
    std::vector<int> missing;
    if (item.hasIconFile() && !item.fileExistForType(FileTypeItemIcon)) missing.push_back(FileTypeItemIcon);
    if (item.hasFileDocument() && !item.fileExistForType(FileTypeFileDocument))
        missing.push_back(FileTypeFileDocument);
    if (item.hasFileDocument2() && !item.fileExistForType(FileTypeFileDocument2))
        missing.push_back(FileTypeFileDocument2);
    return missing;
}

bool ItemDocumentTransfer::stage(int type, const fs::path& from, const fs::path& to, std::vector<Staged>& staged,
                                 platform::Error* error) {
    // A false answer from the creation only counts as a failure when the folder is not there
    // either.
    if (!file_structure::createParentDirIfNecessary(to) && !file_information::fileExist(to.parent_path()))
        return platform::fail(error, transferError("the item's folder could not be made"));
    const fs::path temporary = platform::AtomicWriteBatch::temporaryPathFor(to);
    // A failed copy is not yet in `staged`, so removeStaged would miss what it left behind; it is
    // removed here.
    if (!copier_(from, temporary, error)) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        return false;
    }
    staged.push_back({type, temporary, to});
    return true;
}

void ItemDocumentTransfer::removeStaged(const std::vector<Staged>& staged) {
    for (const auto& entry : staged) {
        std::error_code ignored;
        fs::remove_all(entry.temporary, ignored);
    }
}

bool ItemDocumentTransfer::bringDocuments(ItemInterationController& source, ItemInterationController& copy,
                                          platform::Error* error) {
    platform::assertMainQueue();
    // An item whose record names a document that is not there would arrive
    // looking whole without it: it is not brought in.
    if (!missingDocumentTypes(source).empty()) {
        DDLogError("itemDocumentFile is missing for item:{}", source.itemID().value_or(""));
        return platform::fail(error, transferError("a document of the item is missing"));
    }
    // Checked before the first copy, so that this failure has nothing to undo.
    const auto store = copy.context();
    if (!store) return platform::fail(error, transferError("the copy has no store"));
    const auto folders = foldersOf(copy);
    auto types = EncFileManagement::possibleFileTypeForItem();
    std::vector<Staged> staged;
    // The last type first, as the documents have always travelled.
    for (auto type = types.rbegin(); type != types.rend(); ++type) {
        if (*type == FileTypeItemInfo) continue;
        const bool cache = EncFileManagement::documentTypeIsCache(*type);
        const auto from = source.urlForFileType(*type);
        // A type without a file is passed over silently; the documents the record names were
        // already checked above.
        if (!from || !file_information::fileExist(*from)) continue;
        const auto to = copy.urlForFileType(*type);
        // Set beforehand for the case where the copy has no path for this type; stage receives the
        // same variable for its own errors.
        platform::Error cause = transferError("the copy has no place for a document");
        if (to && stage(*type, *from, *to, staged, &cause)) continue;
        // A cache picture that could not be had is drawn again.
        if (cache) continue;
        removeStaged(staged);
        removeFolders(folders);
        return platform::fail(error, cause);
    }
    // Every document is durable under its temporary name: now into place.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        const auto& entry = staged[i];
        const bool cache = EncFileManagement::documentTypeIsCache(entry.type);
        // The store is told of the folder before the rename, but of the document only after the
        // rename succeeded. A cache file is not reported by itself.
        store->sendSyncModificationAtURL(entry.destination.parent_path());
        platform::Error cause;
        if (platform::NSFileManager::renameIntoPlace(entry.temporary, entry.destination, &cause)) {
            if (!cache) store->sendSyncModificationAtURL(entry.destination);
            continue;
        }
        std::error_code ignored;
        fs::remove_all(entry.temporary, ignored);
        if (cache) continue;
        // With four staged files and a failure at index 1, its own temporary file is already gone,
        // this removes those of 2 and 3, and the document placed at 0 goes with the folders.
        removeStaged({staged.begin() + static_cast<std::ptrdiff_t>(i) + 1, staged.end()});
        removeFolders(folders);
        return platform::fail(error, cause);
    }
    return true;
}

ItemDocumentTransfer::Folders ItemDocumentTransfer::foldersOf(ItemInterationController& item) {
    platform::assertMainQueue();
    Folders folders;
    // Either path may be absent and is then left out. The result holds plain paths, so
    // removeFolders needs no controller.
    for (const auto& folder : {item.urlForItemDir(), item.urlForItemCacheDir()})
        if (folder) folders.paths.push_back(*folder);
    return folders;
}

// Removes the folders with everything in them, including files that were there before the
// transfer, so the copy must keep nothing else in them. A folder that does not exist is no error.
void ItemDocumentTransfer::removeFolders(const Folders& folders) {
    for (const auto& folder : folders.paths) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

}  // namespace kestrin
