#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"
#include "sync/icloud-dropbox/ContainerResultIndex.h"
#include "sync/icloud-dropbox/ICloudSyncStatusFile.h"
#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "sync/icloud-dropbox/PendingDownloads.h"
#include "sync/icloud-dropbox/StoreCopyPass.h"
#include "sync/icloud-dropbox/iCloudFileVersions.h"
#include "sync/icloud-dropbox/iCloudMetadataItem.h"
#include "sync/icloud-dropbox/iCloudMetadataQuery.h"

namespace platform {
class NSTimer;
}

namespace kestrin {

class ContextObject;

// The engine of an iCloud Drive store: it keeps the store's file tree and key
// records in step with the app's cloud container. A start loads the saved
// sync status, merges the local files newer than their container copies into
// the container, then runs a metadata query over the container: each of its
// notifications runs one pass that copies into the store every key record,
// category file and item document changed since it was last applied, and
// deletes the categories and items whose folders left the container. Local
// changes are pushed into the container as the store commits them; what the
// engine wrote itself is recorded as waiting, so that its echo is not
// applied back. Diagnostic lines go to standard output. Main thread; the
// container copies it makes are coordinated and block it while they run.
class ICloudSyncEngine : public std::enable_shared_from_this<ICloudSyncEngine> {
public:
    static constexpr double kMinHackTime = 10.0;
    // How long a start waits for a download to arrive before it gives up.
    static constexpr double kDownloadWaitSeconds = 60.0;
    // Why the last start ended with NO.
    enum class StartFailure { None, NotStarted, NetworkUnavailable, DownloadsIncomplete };
    using SyncStatus = ICloudSyncStatusFile::Status;
    using ProgressBlock = std::function<void(double)>;
    using CompletionBlock = std::function<void(bool)>;
    // file name -> metadata item, per category or item identifier; the items
    // are those of the pass's results, which outlive the handlers' calls.
    using Files = std::map<std::string, const iCloudMetadataItem*>;
    using FileGroups = std::map<std::string, Files>;

    // One committed object of the store, as the push needs it.
    struct LocalChange {
        // The category folder, item folder or key record file of the store.
        std::optional<std::filesystem::path> localRootObjectURL;
        // Deleted in its context and not saved yet.
        bool isDeleted = false;
        // Copies the object's files into the container whose root is given;
        // the container files written.
        std::function<std::vector<std::filesystem::path>(const std::optional<std::filesystem::path>&)>
            updateRemoteFileSystem;
    };

    struct Services {
        // Resolves the container and records its root, then runs the block
        // on the main queue (at once when no account is signed in).
        std::function<void(std::function<void()>)> lookUpContainer;
        // The container root recorded by the look-up; nothing without an account.
        std::function<std::optional<std::filesystem::path>()> containerRoot;
        // A new query over the container.
        std::function<std::unique_ptr<iCloudMetadataQuery>()> makeQuery;
        // Required: the versions and downloads of the container's files.
        std::shared_ptr<iCloudFileVersions> versions;
        ConflictsFolder conflicts{ConflictsFolder::defaultLocation()};
        // This device's identifier: its key record is never taken from the container.
        std::string deviceID;
        // The category dictionary the repair starts from.
        std::filesystem::path repairTemplate;
        // Where the diagnostic lines go; standard output when empty.
        std::function<void(const std::string&)> console;
        // Whether the container's service can be reached now; reachable when empty.
        std::function<bool()> networkAvailable;
        // How long a start waits without any download arriving.
        double downloadWaitSeconds = kDownloadWaitSeconds;
    };

    // The store owns the engine; the engine holds it weakly. Starts nothing.
    ICloudSyncEngine(const std::shared_ptr<ContextObject>& context, Services services);
    ~ICloudSyncEngine();
    ICloudSyncEngine(const ICloudSyncEngine&) = delete;
    ICloudSyncEngine& operator=(const ICloudSyncEngine&) = delete;

    // Starts synchronisation. The blocks report (1.0, then YES) once the
    // files of the first gathering that were not local yet have been
    // downloaded and applied, and the store's database holds what they
    // brought. Without a container, or once the store is gone, the
    // completion gets NO at once; with files still to download it gets NO
    // when the network is off, or when no download arrives for
    // `downloadWaitSeconds` (see startFailure()). A second start replaces
    // the first.
    void startSync(ProgressBlock progress, CompletionBlock completion);
    // Stops the query and the timer and drops both blocks uncalled; a start
    // still waiting for its container look-up is abandoned.
    void stopSync();

    // Writes the object's files into the container (or removes its copy
    // there) and records what was written as waiting for its echo.
    void pushObjectToiCloud(const LocalChange& change);
    // Records each URL's path as waiting, with the current time.
    void saveWaitingURLs(const std::vector<std::filesystem::path>& urls);
    // The local key records, then the local tree, copied into the container
    // where the container's copy is missing or older.
    void mergeDataFromLocalToRemote();
    void mergeDataKeyFromLocalToRemote();
    void mergeDataCatItemFromLocalToRemote();
    // Cleans the container tree (see ICloudContainerRepair), deciding from
    // the query's results; nothing without a query that has gathered.
    void repairiCloudRemoteData();

    // The change test and the recording of the sync status.
    bool metadatItemHasChangedSinceLastUpdade(const iCloudMetadataItem& item) const;
    void metadataItemHasBeenSynced(const iCloudMetadataItem& item);

    // One pass over the query's complete results; `removed` only for an update.
    // The first gathering of a start (`gathering`) also deletes from the
    // store the folders that left the container while the engine was not
    // running (see processDeletionsWhileAway).
    void processQuery(const std::vector<iCloudMetadataItem>& results, const std::vector<iCloudMetadataItem>& removed,
                      bool gathering = false);
    // One pass over an update from what it reports: the results it added or
    // changed and those it removed, with the results earlier passes left
    // unapplied; the same files reach the handlers as in a pass over the
    // complete results, which `results` gives when folders left.
    void processChanges(const std::vector<iCloudMetadataItem>& changed, const std::vector<iCloudMetadataItem>& removed,
                        const std::function<std::vector<iCloudMetadataItem>()>& results);
    void processKeysUpdates(const std::map<std::string, const iCloudMetadataItem*>& keys);
    void processCategoriesUpdates(const FileGroups& categories);
    void processItemUpdates(const FileGroups& items);
    // Deletes from the store the category and item folders that the
    // container no longer holds any file of.
    void processDeletions(const std::vector<iCloudMetadataItem>& removed,
                          const std::vector<iCloudMetadataItem>& results);
    // Deletes from the store the category and item folders that it was in
    // step with in the container (the sync status holds a file of them) and
    // of which the container holds no file any more, neither in the results
    // nor on this device: removed elsewhere while the engine was not
    // running. A folder the container never had is left alone.
    void processDeletionsWhileAway(const std::vector<iCloudMetadataItem>& results);
    // The store file when it was copied now.
    std::optional<std::filesystem::path> syncFileIfNecessary(const iCloudMetadataItem& item);

    // The timer's tick: a console line when the last pass began 10 s ago or more.
    void updateSyncInfo();

    const SyncStatus& syncStatus() const { return syncStatus_; }
    const std::map<std::string, platform::Date>& syncWaintingItem() const { return syncWaintingItem_; }
    const std::optional<platform::Date>& lastSyncDate() const { return lastSyncDate_; }
    bool syncStatusNeedToBeSaved() const { return syncStatusNeedToBeSaved_; }
    bool hasQuery() const { return query_ != nullptr; }
    bool isTimerRunning() const;
    // Why the last start ended with NO; None after a YES or while running.
    StartFailure startFailure() const { return startFailure_; }

    static bool isPathItemRelated(const std::string& path);
    static bool isPathCategoryRelated(const std::string& path);

private:
    void didLookUpContainer(ProgressBlock progress, CompletionBlock completion);
    void initQuery();
    void startHackTimer();
    void stopHackTimer();
    void queryDidNotify(bool gathering);
    void console(const std::string& line) const;
    void endStart(bool result);
    void failStart(StartFailure failure);
    // After each pass of a start: ends it once nothing it waits for is
    // missing, keeps waiting otherwise. `sorted` holds the files the first
    // pass handled; `forgetArrived` drops from the wait what later passes
    // saw local or gone, and says whether anything was.
    void advanceStart(const std::function<bool()>& forgetArrived,
                      const std::vector<const iCloudMetadataItem*>& sorted);
    // Sorts the candidates into key records, categories and items (by their
    // slot in the whole results when `bySlot`, else a later candidate
    // replaces an earlier one), hands them to the handlers, and then the
    // removed files; the files sorted (among the candidates).
    std::vector<const iCloudMetadataItem*> applyCandidates(const std::vector<const iCloudMetadataItem*>& candidates,
                                                    bool bySlot, const std::vector<iCloudMetadataItem>& removed,
                                                    const std::function<std::vector<iCloudMetadataItem>()>& results,
                                                    bool firstGathering = false);
    // The container folders that hold a file of the results.
    static std::set<std::string> foldersHoldingFiles(const std::vector<iCloudMetadataItem>& results);
    // Removes a category or item folder of the store and tells the store.
    static void deleteFromStore(const std::shared_ptr<ContextObject>& context, const std::filesystem::path& local);
    // Whether the sync status holds a file under the container folder.
    bool wasInStepWithContainer(const std::filesystem::path& remote) const;
    // Remembers the results that the change test still reports changed.
    void keepUnapplied(const std::vector<iCloudMetadataItem>& results);
    // Forgets the unapplied results that the change test no longer reports changed.
    void forgetApplied();
    void saveStatusIfNeeded();
    // Replaces the status with the one saved in the store's status file.
    void loadSavedStatus(const ContextObject& context);
    // Makes the pass's copies durable; when they cannot be, the files they
    // came from count as not copied, so that a later pass copies them again.
    void finishPassCopies();
    // Ends the start with YES once the store's queued database work has run.
    void endStartAfterStoreWork();
    void armDownloadWait();
    std::shared_ptr<ContextObject> store() const { return associatedContext_.lock(); }
    // The files of one category or item copied in that order; the last store file copied.
    std::optional<std::filesystem::path> syncFilesInOrder(const Files& files, std::span<const char* const> names);
    void mergeFile(const std::filesystem::path& local, const std::optional<std::filesystem::path>& root);

    std::weak_ptr<ContextObject> associatedContext_;
    Services services_;
    MetadataItemSync itemSync_;
    // The copies into the store of the pass under way, and the files they
    // were taken from (by path): made durable together before the status
    // file or the store's rows can record them.
    StoreCopyPass passCopies_;
    std::vector<std::string> passCopied_;
    std::unique_ptr<iCloudMetadataQuery> query_;
    // The query's whole results as the passes need them, and those of its
    // results (by path) that the last pass left unapplied.
    ContainerResultIndex index_;
    std::map<std::string, iCloudMetadataItem> unapplied_;
    bool gathered_ = false;
    CompletionBlock syncCompletion_;
    ProgressBlock syncProgressBlock_;
    std::shared_ptr<platform::NSTimer> hackTimer_;
    // A start is running: its blocks wait for the end of its downloads.
    bool starting_ = false;
    bool firstPassDone_ = false;
    PendingDownloads pendingDownloads_;
    std::shared_ptr<platform::NSTimer> downloadWait_;
    StartFailure startFailure_ = StartFailure::None;
    SyncStatus syncStatus_;
    // The entries read from the status file, whose dates are whole seconds.
    std::set<std::string> savedEntries_;
    // The saved status has been read since the engine was made.
    bool statusLoaded_ = false;
    std::map<std::string, platform::Date> syncWaintingItem_;
    std::optional<platform::Date> lastSyncDate_;
    bool syncStatusNeedToBeSaved_ = false;
    // Bumped by every start and stop: a look-up answering late is ignored.
    unsigned generation_ = 0;
};

}  // namespace kestrin
