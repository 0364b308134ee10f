#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "store/FileObject.h"

namespace kestrin {

class ITEM;

// An item folder ("i_<item id>" inside "c_<category id>") of a store tree:
// its "item-info.plist" becomes the item once the documents it names are there.
class ItemFileObject : public FileObject {
public:
    ItemFileObject(std::shared_ptr<ContextObject> context, std::filesystem::path url,
                   std::shared_ptr<platform::NSManagedObjectContext> moc);

    // Null when nothing exists at the URL or it is no item folder.
    static std::shared_ptr<ItemFileObject> fileObjectAtURL(const std::filesystem::path& url,
                                                           const std::shared_ptr<ContextObject>& context);

    const std::string& itemID() const { return itemID_; }
    const std::string& catID() const { return catID_; }
    const std::filesystem::path& infoURL() const { return infoURL_; }
    bool isIcloudContext() const { return isIcloudContext_; }
    // The one item of the identifier; several show "Multiple Item For ID" and answer null.
    std::shared_ptr<ITEM> itemFromDBWithID(const std::string& itemID) const;

    void updateOrCreateInDBWithNotification(bool notify) override;

private:
    std::string itemID_;
    std::string catID_;
    std::filesystem::path infoURL_;
    bool isIcloudContext_ = false;
};

}  // namespace kestrin
