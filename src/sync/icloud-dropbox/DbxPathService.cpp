/*
 * Maps app-folder paths to what lies on disk and keeps the shared tables of transfer states,
 * listeners and modified files. The lookups ask the disk on each call and touch none of the
 * tables. Status and modification entries are keyed by the local path exactly as given, while
 * listener keys are put in lower case on every access.
 */
#include "sync/icloud-dropbox/DbxPathService.h"

#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/foundation/MutexLock.h"
#include "sync/icloud-dropbox/DbxFileInfo.h"

namespace kestrin {

std::shared_ptr<DbxPathService> DbxPathService::sharedInstance() {
    static const auto instance = std::make_shared<DbxPathService>();
    return instance;
}

std::shared_ptr<LocalFileInfo> DbxPathService::findByPath(const std::string& dropboxPath,
                                                          const std::filesystem::path& directory) const {
    auto url = DbxFileInfo::localURL(directory, dropboxPath);
    std::error_code code;
    // With an error code given, exists answers false on failure instead of throwing, so a path
    // that can't be examined counts as absent.
    if (!url || !std::filesystem::exists(*url, code)) return nullptr;
    return std::make_shared<LocalFileInfo>(*url);
}

std::optional<std::vector<std::shared_ptr<LocalFileInfo>>> DbxPathService::findExistingforParentPath(
    const std::string& dropboxPath, const std::filesystem::path& directory) const {
    auto url = DbxFileInfo::localURL(directory, dropboxPath);
    std::error_code code;
    if (!url || !std::filesystem::is_directory(*url, code)) return std::nullopt;
    std::vector<std::shared_ptr<LocalFileInfo>> out;
    for (std::filesystem::directory_iterator it(*url, code), end; !code && it != end; it.increment(code))
        out.push_back(std::make_shared<LocalFileInfo>(it->path()));
    // A failure midway ends the loop with the code set, and the partial list is dropped: a caller
    // must not take unread entries for missing ones. An empty folder gives an empty list, not
    // nullopt.
    if (code) return std::nullopt;
    return out;
}

void DbxPathService::setStatusValue(int status, const std::string& localPath) {
    platform::MutexLock lock(statusLock_);
    statusOfDropboxFile_[localPath] = status;
}

std::optional<int> DbxPathService::getStatusValueForKey(const std::string& localPath) const {
    platform::MutexLock lock(statusLock_);
    auto found = statusOfDropboxFile_.find(localPath);
    if (found == statusOfDropboxFile_.end()) return std::nullopt;
    return found->second;
}

void DbxPathService::removeStatusValueForKey(const std::string& localPath) {
    platform::MutexLock lock(statusLock_);
    statusOfDropboxFile_.erase(localPath);
}

void DbxPathService::removeAllStatus() {
    platform::MutexLock lock(statusLock_);
    statusOfDropboxFile_.clear();
}

void DbxPathService::setObserver(std::shared_ptr<DbxPathListener> listener, const std::string& dropboxPath) {
    platform::MutexLock lock(observerLock_);
    // "/Docs/A" and "/docs/a" share one entry, and a later listener takes the place of the earlier
    // one. Only the table changes here; registering with the file system is a separate step.
    observerRegisteredInDropbox_[platform::DropboxPath::lowercase(dropboxPath)] = std::move(listener);
}

std::shared_ptr<DbxPathListener> DbxPathService::getObserverForPath(const std::string& dropboxPath) const {
    platform::MutexLock lock(observerLock_);
    auto found = observerRegisteredInDropbox_.find(platform::DropboxPath::lowercase(dropboxPath));
    return found == observerRegisteredInDropbox_.end() ? nullptr : found->second;
}

void DbxPathService::removeObserverForPath(const std::string& dropboxPath, const DbxPathListener* listener) {
    platform::MutexLock lock(observerLock_);
    auto found = observerRegisteredInDropbox_.find(platform::DropboxPath::lowercase(dropboxPath));
    // The pointer is compared so that a listener being retired can't take out the one that has
    // replaced it under the same path.
    if (found != observerRegisteredInDropbox_.end() && found->second.get() == listener)
        observerRegisteredInDropbox_.erase(found);
}

void DbxPathService::removeAllObserver(platform::DropboxFileSystem* fileSystem) {
    std::map<std::string, std::shared_ptr<DbxPathListener>> copy;
    {
        platform::MutexLock lock(observerLock_);
        // Swapping empties the table under the lock and lets the client be called after its
        // release. The copy owns the listeners until the end of the method, so the raw pointers
        // handed to removeObserver stay valid.
        copy.swap(observerRegisteredInDropbox_);
    }
    if (fileSystem)
        for (auto& [path, listener] : copy) fileSystem->removeObserver(listener.get());
}

void DbxPathService::fileHasBeenRemodified(const std::string& localPath) {
    platform::MutexLock lock(remodifiedLock_);
    ++remodifiedFile_[localPath];
}

bool DbxPathService::isFileRemodified(const std::string& localPath) const {
    platform::MutexLock lock(remodifiedLock_);
    // Presence alone counts, which is why the lookup uses count: operator[] would insert an entry.
    return remodifiedFile_.count(localPath) != 0;
}

}  // namespace kestrin
