// ContextObject: the remote-store hooks with their base behaviour, linking
// and unlinking, account registration and the writes into the store tree
// that tell the remote side what changed.
#include "crypto/DataKeyFactory.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/RemoteContextKind.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// Accepts an empty completion, so the callers below can pass theirs on untested. The call is
// direct: the completion runs on the caller's stack, before the reporting method returns.
void succeed(const ContextObject::Completion& completion, bool ok) {
    if (completion) completion(ok);
}

}  // namespace

// Saves the context the object lives in, which need not be this store's own. A null object, or one
// that no longer belongs to a context, falls back to moc_; with neither there is nothing to save
// and the answer is false.
bool ContextObject::commitObject(const std::shared_ptr<platform::NSManagedObject>& object) {
    platform::assertMainQueue();
    std::shared_ptr<platform::NSManagedObjectContext> context = object ? object->managedObjectContext() : moc_;
    if (!context) context = moc_;
    if (!context) return false;
    return EncFileManagement::saveDBInContext(context);
}

// The base has no remote side to wait for, so it reports success with no error at once and never
// calls the progress handler.
void ContextObject::startFullSynchronizationWithHandler(const ProgressHandler&, const SyncCompletion& completion) {
    platform::assertMainQueue();
    if (completion) completion(true, std::nullopt);
}

void ContextObject::forceContextSyncWithProgress(const ProgressHandler&, const Completion& completion) {
    platform::assertMainQueue();
    succeed(completion, true);
}

// Answers synchronously in the base, so connectedToRemoteServerWithcompletion goes straight on to
// register the store. An override may answer later.
void ContextObject::connectedToRemoteSpecifixWithCompletion(const Completion& completion) { succeed(completion, true); }

void ContextObject::specificDisconnectLogicWithCompletion(const Completion& completion) { succeed(completion, true); }

// Links the store: the specific hook runs first, and only its success registers the store and
// makes it the default for synchronisation. A store already linked answers true without running
// the hook again.
void ContextObject::connectedToRemoteServerWithcompletion(const Completion& completion) {
    platform::assertMainQueue();
    if (isConnectedToRemoteServer_) return succeed(completion, true);
    // The lambda holds a shared reference, which keeps the store alive until a hook that answers
    // late has done so.
    auto self = shared_from_this();
    connectedToRemoteSpecifixWithCompletion([self, completion](bool linked) {
        if (linked) {
            self->registerContext();
            ContextManagement::setDefaultSyncContext(self);
            // Set last, once the store is registered and is the default; a failed hook leaves all
            // three steps undone.
            self->setIsConnectedToRemoteServer(true);
        }
        succeed(completion, linked);
    });
}

// Unlinks the store, or answers true at once when it is not linked.
void ContextObject::disconnectToRemoveServerWithCompletion(const Completion& completion) {
    platform::assertMainQueue();
    if (!isConnectedToRemoteServer_) return succeed(completion, true);
    // Cleared before the hook runs, so a second call made while the hook is still working ends at
    // the check above instead of starting the hook twice.
    setIsConnectedToRemoteServer(false);
    // Captures the registry rather than the store: the lambda needs no member of this object when
    // the answer arrives.
    specificDisconnectLogicWithCompletion([completion, stores = registry()](bool unlinked) {
        // The default moves to whichever store the registry offers, and only after the hook has
        // succeeded.
        if (unlinked) ContextManagement::setDefaultSyncContext(stores->availableDefaultContext());
        succeed(completion, unlinked);
    });
}

void ContextObject::disconnectFromServerKeepingCategories(bool keep, const Completion& completion) {
    platform::assertMainQueue();
    // Keeping the categories means unlinking alone; otherwise the call goes to the removal of the
    // store's file data, and the completion is handed to that path.
    if (keep)
        disconnectToRemoveServerWithCompletion(completion);
    else
        removeAllContextFilesDataWithCompletion(completion);
}

void ContextObject::registerAccountID(const std::string& accountID) const {
    platform::assertMainQueue();
    // A store without a context class has nowhere to record the account, so the call then does
    // nothing.
    if (auto kind = contextClass()) kind->registerAccountID(accountID);
}

void ContextObject::unregisterAccountID(const std::string& accountID) const {
    platform::assertMainQueue();
    if (auto kind = contextClass()) kind->unregisterAccountID(accountID);
}

// Here `url` is the destination and `source` the file that goes away. The coordinated helper takes
// them in the opposite order.
void ContextObject::moveAndEncrypFile(const fs::path& source, const std::optional<std::string>& deviceID,
                                      const fs::path& url, const Completion& completion) {
    // File operations complete before they return.
    ContextObject* self = this;
    file_structure::coordonateMoveAndEncryptFile(url, source, deviceID, *registry()->dataKeys(), fileAreCoordinated(),
                                                 [self, source, url, completion](bool ok) {
                                                     if (ok) {
                                                         // A move is told to the remote side as a deletion of
                                                         // the old path followed by a modification of the new
                                                         // one. A failed move sends neither.
                                                         self->sendSyncDeleteAtURL(source);
                                                         self->sendSyncModificationAtURL(url);
                                                     }
                                                     succeed(completion, ok);
                                                 });
}

// The base ignores the path and runs the removal as it is. removeFile goes through this hook, so
// an override can put its own work around the deletion.
bool ContextObject::runLocalRemoval(const fs::path&, const std::function<bool()>& removal) { return removal(); }

void ContextObject::removeFile(const fs::path& url, const Completion& completion) {
    // A file that is already gone counts as removed, but no deletion is sent for it.
    if (!file_information::fileExist(url)) return succeed(completion, true);
    const bool removed = runLocalRemoval(url, [this, &url] {
        // File operations complete before they return.
        bool ok = false;
        // `ok` starts false, so a removal that never reports back counts as failed.
        file_structure::removeFileCoordinated(url, fileAreCoordinated(), [&ok](bool done) { ok = done; });
        return ok;
    });
    if (removed) sendSyncDeleteAtURL(url);
    succeed(completion, removed);
}

void ContextObject::saveData(const platform::Bytes& data, const fs::path& url, const Completion& completion) {
    // The folder creation takes no callback; the result of the write alone decides the answer.
    file_structure::createDirIfNecessaryCoordinated(url.parent_path(), false, nullptr);
    const bool ok = file_structure::writeData(url, data, fileAreCoordinated());
    if (ok) sendSyncModificationAtURL(url);
    succeed(completion, ok);
}

// Works only on the two contexts passed in, not on this store's state. Either may be null, and its
// side is then simply not told.
void ContextObject::moveFileFromContext(const std::shared_ptr<ContextObject>& sourceContext, const fs::path& sourceURL,
                                        const std::shared_ptr<ContextObject>& destinationContext,
                                        const fs::path& destinationURL, bool copyOption, const Completion& completion) {
    file_structure::moveFileToURL(
        sourceURL, destinationURL, copyOption, false,
        [sourceContext, sourceURL, destinationContext, destinationURL, copyOption, completion](bool ok) {
            if (ok) {
                if (destinationContext) destinationContext->sendSyncModificationAtURL(destinationURL);
                // A copy leaves the source where it is, so only a real move sends the deletion,
                // and it goes to the context that held the file.
                if (!copyOption && sourceContext) sourceContext->sendSyncDeleteAtURL(sourceURL);
            }
            succeed(completion, ok);
        });
}

void ContextObject::writeDictionnary(const platform::Value& dictionary, const fs::path& url,
                                     const Completion& completion) {
    // The parent folder must exist before the dictionary is written; the modification is sent only
    // after the write has succeeded.
    file_structure::createParentDirIfNecessary(url);
    ContextObject* self = this;
    file_structure::writeDictToFile(url, dictionary, fileAreCoordinated(), [self, url, completion](bool ok) {
        if (ok) self->sendSyncModificationAtURL(url);
        succeed(completion, ok);
    });
}

}  // namespace kestrin
