#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "sync/cloudkit/SyncRecordResult.h"
#include "sync/cloudkit/SyncRecordScope.h"

namespace platform {
class CKRecord;
class NSManagedObject;
}  // namespace platform

namespace kestrin {

// The domain of the errors of the record synchronisation.
inline constexpr const char* kSyncEngineErrorDomain = "SyncEngineErrorDomain";

// A synchronised object of a store wrapped for the record service: it writes
// the object into a record, applies a fetched record to it, and deletes it
// with its files. One adapter per synchronised entity derives from it; the
// base maps the entity's attributes field by field. Holds the object and its
// store strongly. Main thread only, like the store's context.
class SyncManagedObject {
public:
    SyncManagedObject(std::shared_ptr<platform::NSManagedObject> managedObject, std::string className,
                      SyncRecordScope scope);
    virtual ~SyncManagedObject();
    SyncManagedObject(const SyncManagedObject&) = delete;
    SyncManagedObject& operator=(const SyncManagedObject&) = delete;

    // The entity's name, also the record type.
    const std::string& className() const { return className_; }
    // The name of the entity's identity attribute.
    const std::string& objectIDKey() const { return objectIDKey_; }
    void setObjectIDKey(std::string key) { objectIDKey_ = std::move(key); }
    const std::shared_ptr<platform::NSManagedObject>& managedObject() const { return managedObject_; }
    // Where the object's files are on this device (category folder, item
    // folder, key record file); set by whoever wraps the object.
    const std::optional<std::filesystem::path>& localRootObjectURL() const { return localRootObjectURL_; }
    void setLocalRootObjectURL(std::optional<std::filesystem::path> url) { localRootObjectURL_ = std::move(url); }
    // The object's value for its identity attribute; nothing when it has none.
    std::optional<std::string> objectUniqueID() const;
    const SyncRecordScope& scope() const { return scope_; }

    // The object is deleted in its context.
    bool isDeleted() const;

    // Writes the object into the record (a new one of the object's type, or
    // the server's copy being updated). False with an error, and the record
    // untouched, when the object cannot be written.
    virtual bool updateRecord(platform::CKRecord& record, platform::Error* error = nullptr);
    // Applies a fetched record to the object. A record of another type or
    // identity, or one whose values do not fit, is refused and nothing of it
    // is written. The store is not saved here.
    virtual SyncRecordResult updateWithRecord(const platform::CKRecord& record);
    // Removes the object's files, then deletes the object from its context
    // (not saved).
    void deleteObject();
    virtual void createConvenientAssociatedObject() {}
    virtual void deleteConvenientAssociatedObject() {}
    // The files of this device that hold what the object's record carries
    // (those that exist), as the store keeps them. The base has none.
    virtual std::vector<std::filesystem::path> localVersionFiles() const { return {}; }
    // Copies the object's files (from localRootObjectURL) into the cloud
    // document container whose root is given and answers the container files
    // written; empty without a root, a location or anything written. The base
    // copies nothing.
    virtual std::vector<std::filesystem::path> updateRemoteFileSystem(
        const std::optional<std::filesystem::path>& containerRoot) {
        (void)containerRoot;
        return {};
    }

protected:
    using Wrapper = std::function<std::shared_ptr<SyncManagedObject>(std::shared_ptr<platform::NSManagedObject>)>;
    // A new object of the entity inserted into the scope's store, wrapped and
    // given the record. Unless the record is applied the insertion is undone,
    // so that nothing of the record stays; `result` says what became of it.
    static std::shared_ptr<SyncManagedObject> insertFromRecord(const std::string& className,
                                                               const platform::CKRecord& record,
                                                               const SyncRecordScope& scope, const Wrapper& wrap,
                                                               SyncRecordResult* result = nullptr);

    // Whether the record is of the object's type, names the object's identity
    // (when the object has one) and its fields fit the entity.
    bool recordMatchesObject(const platform::CKRecord& record) const;

private:
    std::shared_ptr<platform::NSManagedObject> managedObject_;
    std::string className_;
    std::string objectIDKey_;
    std::optional<std::filesystem::path> localRootObjectURL_;
    SyncRecordScope scope_;
};

}  // namespace kestrin
