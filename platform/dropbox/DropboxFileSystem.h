#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/ThreadPool.h"
#include "platform/dropbox/DropboxEntry.h"
#include "platform/dropbox/DropboxPathObservers.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

class Reachability;

class DropboxAccount;
class DropboxAccounts;
class DropboxJournal;
class DropboxOpenFile;

// The client's view of the linked account's app folder. Every operation goes
// to the service and fails with kDropboxErrorNetwork while the device's
// network switch is off, and with kDropboxErrorUnauthorized once the account
// is unlinked. Downloads are staged in a cache in the device folder
// (Library/Caches/dropbox/<user>) and streamed, never held in memory. A
// watcher thread follows the folder's revisions and runs the blocks of the
// observed paths that changed on a bounded set of threads; its first pass
// completes the first synchronisation. Thread-safe.
class DropboxFileSystem : public std::enable_shared_from_this<DropboxFileSystem> {
public:
    // Threads that run observer blocks (more changes wait for a free one).
    static constexpr std::size_t kObserverThreads = 4;

    // A file system for the account, or null (and an error) when the service
    // cannot be opened.
    static std::shared_ptr<DropboxFileSystem> make(std::shared_ptr<DropboxAccount> account, const std::string& appKey,
                                                   Error* error = nullptr);
    static std::shared_ptr<DropboxFileSystem> sharedFileSystem();
    // Installs the shared file system, replacing (and stopping) the earlier one.
    static void setSharedFileSystem(std::shared_ptr<DropboxFileSystem> fileSystem);
    ~DropboxFileSystem();
    DropboxFileSystem(const DropboxFileSystem&) = delete;
    DropboxFileSystem& operator=(const DropboxFileSystem&) = delete;

    const std::shared_ptr<DropboxAccount>& account() const { return account_; }
    bool completedFirstSync() const { return firstSyncDone_; }

    std::optional<std::vector<DropboxEntry>> listFolder(const DropboxPath& path, Error* error = nullptr);
    std::optional<DropboxEntry> fileInfoForPath(const DropboxPath& path, Error* error = nullptr);
    bool createFolder(const DropboxPath& path, Error* error = nullptr);
    // A new file, open and empty; it reaches the service with its first
    // write. kDropboxErrorExists when the path is taken.
    std::shared_ptr<DropboxOpenFile> createFile(const DropboxPath& path, Error* error = nullptr);
    // Opens an existing file at its current revision; kDropboxErrorAlreadyOpen
    // while this client has it open.
    std::shared_ptr<DropboxOpenFile> openFile(const DropboxPath& path, Error* error = nullptr);
    bool deletePath(const DropboxPath& path, Error* error = nullptr);

    using ObserverBlock = DropboxPathObservers::Block;
    void addObserver(const void* owner, const DropboxPath& path, ObserverBlock block);
    void addObserverForPathAndChildren(const void* owner, const DropboxPath& path, ObserverBlock block);
    void removeObserver(const void* owner);

    // Stops the watcher and the observer threads (also when destroyed).
    void stop();

private:
    friend class DropboxOpenFile;
    DropboxFileSystem(std::shared_ptr<DropboxAccount> account, std::unique_ptr<DropboxJournal> journal,
                      std::unique_ptr<DropboxAccounts> accounts, std::filesystem::path cache);
    bool reachable(Error* error) const;
    void watch();
    void closed(const std::string& key);
    void setUploading(const std::string& key, bool uploading);
    bool isUploading(const std::string& key) const;
    int64_t quotaBytes();

    std::shared_ptr<DropboxAccount> account_;
    std::unique_ptr<DropboxJournal> journal_;
    std::unique_ptr<DropboxAccounts> accounts_;
    std::filesystem::path cache_;
    // Held for the watcher, which may outlive the process's own statics at exit.
    std::shared_ptr<Reachability> reachability_;
    DropboxPathObservers observers_;
    mutable Mutex filesMutex_;
    std::set<std::string> openFiles_ KESTRIN_GUARDED_BY(filesMutex_);
    std::set<std::string> uploading_ KESTRIN_GUARDED_BY(filesMutex_);
    std::atomic<bool> firstSyncDone_{false};
    Mutex watchMutex_;
    std::condition_variable wake_;
    bool stopping_ KESTRIN_GUARDED_BY(watchMutex_) = false;
    std::unique_ptr<ThreadPool> pool_;
    std::thread watcher_;
};

}  // namespace platform
