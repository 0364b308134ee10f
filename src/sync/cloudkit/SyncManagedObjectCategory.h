#pragma once

#include <memory>
#include <string>

#include "sync/cloudkit/SyncManagedObject.h"

namespace kestrin {

// The sync object of a category ("CATEGORY" records): fields map onto the
// category's attributes; applying a record rewrites the category's file, and
// deleting removes the category's folders. A record that would make the
// category one of the built-in views is refused.
class SyncManagedObjectCategory : public SyncManagedObject {
public:
    static constexpr const char* kClassName = "CATEGORY";
    static constexpr const char* kObjectIDKey = "categoryId";

    SyncManagedObjectCategory(std::shared_ptr<platform::NSManagedObject> category, SyncRecordScope scope);

    // The sync object of a category; null for another object.
    static std::shared_ptr<SyncManagedObjectCategory> syncManagedObjectWithManagedObject(
        const std::shared_ptr<platform::NSManagedObject>& object, SyncRecordScope scope);
    // A new category of the scope's store made from the record; null (and
    // nothing inserted) when the record is refused.
    static std::shared_ptr<SyncManagedObjectCategory> syncManagedObjectWithClassName(const std::string& className,
                                                                                     const platform::CKRecord& record,
                                                                                     SyncRecordScope scope);

    SyncRecordResult updateWithRecord(const platform::CKRecord& record) override;
    void deleteConvenientAssociatedObject() override;
    // Its category file.
    std::vector<std::filesystem::path> localVersionFiles() const override;
    // Copies "category-info.plist" into the container.
    std::vector<std::filesystem::path> updateRemoteFileSystem(
        const std::optional<std::filesystem::path>& containerRoot) override;
};

}  // namespace kestrin
