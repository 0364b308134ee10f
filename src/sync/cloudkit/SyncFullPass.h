#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "sync/cloudkit/SyncEngineStore.h"
#include "sync/cloudkit/SyncErrorHandler.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"

namespace platform {
class CKRecord;
class CKRecordID;
struct CKUnreadableRecord;
class NSManagedObject;
}  // namespace platform

namespace kestrin {

class AAPLCloudManager;
class ActivityStatusManager;
class SyncManagedObject;
class SyncOperationCounter;
class SyncParkedRecords;
class SyncRecordUploader;

// One full pass of a store: fetches every change of the zone since the
// stored change token and applies it to the local objects through their
// record states, then sends the objects never sent and every owed change.
// A fetch from the start deletes nothing while it runs; only once it has
// completed does it delete the objects whose row is clean and whose record
// it did not see. A failed fetch deletes nothing. The changes of each
// fetched page are saved together before the page's change token is kept,
// the items' files written during the page made durable together first (the
// page comes in one turn of the main queue, so no other write joins them); a
// failed fetch saves what it applied. A fetched version that replaces a
// local edit still owed keeps that edit in the conflicts folder first. A
// fetched record that cannot be read or applied is parked with why (and
// logged once) and the fetch goes on past it; its local object, if any, is
// left as it was. One pass at a time is the caller's rule. Main thread.
class SyncFullPass : public std::enable_shared_from_this<SyncFullPass> {
public:
    using ProgressHandler = std::function<void(double)>;
    struct Services {
        SyncEngineStore store;
        std::shared_ptr<AAPLCloudManager> cloudManager;
        std::shared_ptr<SyncOperationCounter> counter;
        std::shared_ptr<SyncRecordUploader> uploader;
        SyncErrorHandler errors;
        std::shared_ptr<ActivityStatusManager> statusBar;
        // The tables a pass walks, in registration order.
        std::function<std::vector<std::string>()> tables;
        // Redraws the thumbnails of the items applied during a first
        // synchronisation, once, after the pass.
        std::function<void(std::vector<std::string>)> redrawThumbnails;
        // Where a local version that lost to a fetched one is kept.
        ConflictsFolder conflicts{ConflictsFolder::defaultLocation()};
        // The fetched records that could not be read or applied (may be null).
        std::shared_ptr<SyncParkedRecords> parked;
    };
    struct Outcome {
        // The fetch completed without error.
        bool fetched = false;
        // The fetch and the upload of owed rows both succeeded.
        bool success = false;
        long changeCount = 0;
        std::optional<platform::Error> error;
    };

    explicit SyncFullPass(Services services) : services_(std::move(services)) {}
    SyncFullPass(const SyncFullPass&) = delete;
    SyncFullPass& operator=(const SyncFullPass&) = delete;

    void run(ProgressHandler progress, std::function<void(Outcome)> done);
    // Sends every object that has no record state yet, last registered table
    // first; the creations go on by themselves. The completion gets YES.
    void registerUnknownObjectsWithCompletion(std::function<void(bool)> completion);

private:
    struct Run;
    void applyChangedRecord(Run& run, const platform::CKRecord& record);
    void applyDeletedRecord(Run& run, const platform::CKRecordID& recordID);
    void applyUnreadableRecord(Run& run, const platform::CKUnreadableRecord& unreadable);
    // Parks the record's version; logs it when it is new.
    void park(const std::string& recordName, const std::string& recordType, const std::string& recordChangeTag,
              const std::string& reason) const;
    // Keeps the files of the object's local version, which the fetched
    // record is about to replace, in the conflicts folder.
    void keepLosingLocalVersion(const SyncManagedObject& object, const platform::CKRecord& record) const;
    void advanceProgress(Run& run);
    // Puts the page's files in place together, then saves the page's changes.
    void endPage(Run& run);
    void fetchEnded(const std::shared_ptr<Run>& run, std::optional<platform::Error> error);
    // After a complete fetch from the start: deletes the objects whose row is
    // clean and whose record was not among those fetched.
    void removeCleanObjectsNotSeen(const Run& run);
    void postRefresh(const Run& run) const;
    // Sends the objects from `from` on, a group per turn of the main queue,
    // then calls `next`.
    void pushUnknownObjects(std::shared_ptr<std::vector<std::shared_ptr<platform::NSManagedObject>>> objects,
                            size_t from, std::function<void()> next);
    static constexpr size_t kObjectsPerTurn = 200;

    Services services_;
};

}  // namespace kestrin
