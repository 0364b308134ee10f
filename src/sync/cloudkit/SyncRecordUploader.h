#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/SyncEngineStore.h"
#include "sync/cloudkit/SyncErrorHandler.h"
#include "sync/cloudkit/SyncUploadGate.h"

namespace kestrin {

class SyncManagedObject;
class SyncOperationCounter;
class SyncRecordStatus;

// Sends local changes to the record service one record at a time: the
// creation, update or deletion a committed object needs, and the loop over
// the rows that still owe one. A change that meets a call under way for the
// same row is recorded on the row and sent after it. A row whose change the
// service refuses for good (see CloudKitErrorClassifier) is parked with its
// error and skipped until its object changes again. A deletion that reaches
// the service leaves no object of the record on this device either. Main thread; every
// completion is called once, on the main queue.
class SyncRecordUploader : public std::enable_shared_from_this<SyncRecordUploader> {
public:
    using Completion = std::function<void(bool, std::optional<platform::Error>)>;

    struct Services {
        SyncEngineStore store;
        std::shared_ptr<AAPLCloudManager> cloudManager;
        std::shared_ptr<SyncOperationCounter> counter;
        SyncErrorHandler errors;
        SyncSpaceReporter space;
        AAPLCloudManager::AlertPresenter showAlert;
    };

    explicit SyncRecordUploader(Services services) : services_(std::move(services)) {}
    SyncRecordUploader(const SyncRecordUploader&) = delete;
    SyncRecordUploader& operator=(const SyncRecordUploader&) = delete;

    // Uploads one local change. Deleting an object that never had a record
    // state succeeds at once, with no call. A store that is gone answers NO
    // with SyncEngineStore::noStoreError at once.
    void pushObjectToCloudKit(const std::shared_ptr<SyncManagedObject>& syncObject, Completion completion);
    // Uploads every row that owes something, oldest first, until none is
    // left (YES) or one fails (NO with its error); parked rows are skipped.
    void uploadDirtyRecordsWithCompletionHandler(Completion completion);

    static SyncActionType actionTypeForSyncDirtyValue(int64_t dirty);

private:
    using Status = std::shared_ptr<SyncRecordStatus>;
    using Object = std::shared_ptr<SyncManagedObject>;

    // Applies the gate to the row; answers whether the call may start.
    bool handlePreviousStuffForAction(SyncActionType action, const Object& syncObject, const Status& status,
                                      const Completion& completion);
    void handleActionType(SyncActionType action, const Object& syncObject, const Status& status,
                          Completion completion);
    void createRecordFromSyncObject(const Object& syncObject, Status status, Completion completion);
    void saveNewRecord(const Object& syncObject, const Status& status, std::shared_ptr<platform::CKRecord> record,
                       Completion completion);
    void creationEnded(const Object& syncObject, const Status& status, std::optional<platform::Error> error,
                       Completion completion);
    void updateObject(const Object& syncObject, const Status& status, Completion completion);
    void deleteObjectWithCurrentStatus(const Status& status, Completion completion);
    // Once the row's record is deleted: deletes the row's object, with its
    // files, when it is still in the store.
    void deleteLocalObjectOf(const SyncRecordStatus& status) const;
    void uploadNextDirtyStatus(std::shared_ptr<Completion> completion);
    // Parks the row when the failure is one the service gives again.
    void parkIfPermanent(const Status& status, const std::optional<platform::Error>& error) const;
    static platform::Error engineError(long code, const std::string& description);
    static platform::Error notWritable(const platform::Error& writeError);

    Services services_;
};

}  // namespace kestrin
