#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/FileObject.h"

namespace kestrin {

class CATEGORY;
class ItemFileObject;

// A category folder ("c_<category id>") of a store tree: its
// "category-info.plist" becomes the category, then its item folders follow.
class CategoryFileObject : public FileObject {
public:
    CategoryFileObject(std::shared_ptr<ContextObject> context, std::filesystem::path url,
                       std::shared_ptr<platform::NSManagedObjectContext> moc);

    // Null when nothing exists at the URL or it is no category folder.
    static std::shared_ptr<CategoryFileObject> fileObjectAtURL(
        const std::filesystem::path& url, const std::shared_ptr<platform::NSManagedObjectContext>& moc,
        const std::shared_ptr<ContextObject>& context);

    const std::string& catID() const { return catID_; }
    const std::optional<std::filesystem::path>& infoURL() const { return infoURL_; }
    bool needCoordination() const { return needCoordination_; }
    bool shouldLaunchDownloadIfNecesary() const { return shouldLaunchDownloadIfNecesary_; }
    static bool isIconFile(const std::optional<std::string>& icon);
    // The one category of the identifier in the object's context; several
    // show "Multiple Cat For ID" and answer null.
    std::shared_ptr<CATEGORY> catFromDBWithID(const std::string& categoryID) const;

    // The item folders of the category, in listing order.
    std::vector<std::shared_ptr<ItemFileObject>> itemFileObjects() const;

    // The category from its form (saved when created or changed), then every item.
    void updateOrCreateInDBWithNotification(bool notify) override;

private:
    std::string catID_;
    std::optional<std::filesystem::path> infoURL_;
    bool needCoordination_ = false;
    bool shouldLaunchDownloadIfNecesary_ = false;
};

}  // namespace kestrin
