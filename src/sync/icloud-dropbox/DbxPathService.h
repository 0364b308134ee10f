#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "sync/icloud-dropbox/LocalFileInfo.h"

namespace platform {
class DropboxFileSystem;
}

namespace kestrin {

class DbxPathListener;

// The local counterparts of app-folder paths, and three tables each behind
// its own lock: the transfer status of local files (32 downloading, 34
// uploading), the path listener registered for each app-folder path (keys
// in lower case) and the files modified again while a transfer ran. No
// operation holds two locks or calls the client while holding one.
class DbxPathService {
public:
    static std::shared_ptr<DbxPathService> sharedInstance();

    // The local file or folder at the app-folder path, when it exists.
    std::shared_ptr<LocalFileInfo> findByPath(const std::string& dropboxPath, const std::filesystem::path& directory) const;
    // The entries of the local folder at the app-folder path; nullopt when
    // it is not a folder that can be listed.
    std::optional<std::vector<std::shared_ptr<LocalFileInfo>>> findExistingforParentPath(
        const std::string& dropboxPath, const std::filesystem::path& directory) const;

    void setStatusValue(int status, const std::string& localPath);
    std::optional<int> getStatusValueForKey(const std::string& localPath) const;
    void removeStatusValueForKey(const std::string& localPath);
    void removeAllStatus();

    void setObserver(std::shared_ptr<DbxPathListener> listener, const std::string& dropboxPath);
    std::shared_ptr<DbxPathListener> getObserverForPath(const std::string& dropboxPath) const;
    void removeObserverForPath(const std::string& dropboxPath, const DbxPathListener* listener);
    // Unregisters every listener from the file system and empties the table.
    void removeAllObserver(platform::DropboxFileSystem* fileSystem);

    void fileHasBeenRemodified(const std::string& localPath);
    bool isFileRemodified(const std::string& localPath) const;

private:
    mutable platform::Mutex statusLock_;
    std::map<std::string, int> statusOfDropboxFile_ KESTRIN_GUARDED_BY(statusLock_);
    mutable platform::Mutex observerLock_;
    std::map<std::string, std::shared_ptr<DbxPathListener>> observerRegisteredInDropbox_
        KESTRIN_GUARDED_BY(observerLock_);
    mutable platform::Mutex remodifiedLock_;
    std::map<std::string, int> remodifiedFile_ KESTRIN_GUARDED_BY(remodifiedLock_);
};

}  // namespace kestrin
