#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/Error.h"

namespace platform {
class DropboxFileSystem;
class DropboxOpenFile;
}

namespace kestrin {

class ContextObject;
class CoordinationManager;
class LocalFileInfo;

// Reconciles a connected Dropbox store's directory with the app folder: the
// app-folder layout is made, every folder walked, and each file or folder
// found on one side only, or different on both, handed to the store's hub
// as a file event (run at once, on the calling thread). Paths are compared
// after case restoration and without case. A folder that cannot be listed
// is skipped: nothing is deleted for it. A file in step on both sides is
// counted as present; otherwise the newer side wins; a file that only the
// device holds is uploaded, unless it is known to have been synchronised
// before (a folder: with everything below it) and the run is not the first
// one, when it is deleted. What this device deleted without the app folder
// taking it yet is deleted there again, never brought back.
class DbxFileManager {
public:
    DbxFileManager(std::shared_ptr<platform::DropboxFileSystem> fileSystem, std::shared_ptr<CoordinationManager> hub);

    // The layout, then the whole tree below the client path.
    void forceSync(const platform::DropboxPath& path, bool keepAll);
    void initFirstTime();
    void reconcileDropboxPath(const platform::DropboxPath& path, bool withParent, bool keepAll, bool rootFolder);
    void processNewDirectory(const platform::DropboxPath& path);
    void processNewLocalDirectory(const std::shared_ptr<LocalFileInfo>& folder);
    void addObserverForPathAndChildren(const platform::DropboxPath& path);
    void addObserverForPath(const platform::DropboxPath& path);

    // Opens a file, trying again while this client has it open, for at most
    // kOpenWaitSeconds.
    static std::shared_ptr<platform::DropboxOpenFile> openFile(platform::DropboxFileSystem& fileSystem,
                                                               const platform::DropboxPath& path,
                                                               platform::Error* error);
    // Brings the open file to its newest version, waiting at most
    // kOpenWaitSeconds for that version to be complete; answers whether it did.
    static bool getLatestVersion(platform::DropboxOpenFile& file);
    static constexpr double kOpenWaitSeconds = 30;

private:
    // An app-folder path that this device deleted without the app folder
    // taking it yet: the deletion is sent again and the copy not brought in.
    bool sendOwedDeletion(const std::string& dropboxPath, const std::filesystem::path& directory);
    void notify(int system, int event, const std::shared_ptr<class VqFileInfo>& info);
    std::shared_ptr<platform::DropboxFileSystem> fileSystem_;
    std::shared_ptr<CoordinationManager> hub_;
};

}  // namespace kestrin
