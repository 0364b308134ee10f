/*
 * Brings one item folder into the database. The constructor derives the item and category
 * identifiers and the path of the form from the folder's location. The update then reads the form,
 * checks that the files it calls for are there, updates or creates the row, saves, and finally
 * tells the thumbnail delegate and any observers. Each early return before the save leaves the
 * later steps undone, so observers hear only of items that got through.
 */
#include "store/ItemFileObject.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/ItemFileChangeDelegate.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/NSURL+item_file_representation.h"

namespace kestrin {

namespace fs = std::filesystem;
using platform::Value;

ItemFileObject::ItemFileObject(std::shared_ptr<ContextObject> context, fs::path url,
                               std::shared_ptr<platform::NSManagedObjectContext> moc)
    : FileObject(std::move(context), std::move(url), std::move(moc)) {
    // Uses this->url() because the parameter of the same name has been moved from by now; the same
    // goes for this->context() below.
    itemID_ = FileChanges::categoryOrItemIDForUrl(this->url());
    catID_ = FileChanges::categoryIDForItemUrl(this->url());
    infoURL_ = this->url() / "item-info.plist";
    // rfind from position 0 can match only at the start, so this is a prefix test: for prefix
    // "ab", "abc" passes and "cab" does not. Without a context the flag is false.
    isIcloudContext_ = this->context() && this->context()->name().rfind(ContextObject::kiCloudKindName, 0) == 0;
}

std::shared_ptr<ItemFileObject> ItemFileObject::fileObjectAtURL(const fs::path& url,
                                                                const std::shared_ptr<ContextObject>& context) {
    if (!file_information::fileExist(url) || !item_file_representation::isItem(url)) return nullptr;
    return std::make_shared<ItemFileObject>(context, url, context ? context->moc() : nullptr);
}

// Returns an item only when exactly one row has the identifier. Several rows raise a critical
// message and give null, as no match does.
std::shared_ptr<ITEM> ItemFileObject::itemFromDBWithID(const std::string& itemID) const {
    auto found = ContextManagement::itemInManagedObject(
        moc(), platform::NSPredicate::predicateWithFormat("ITEM_ID=%@", {itemID}), {});
    if (!found || found->empty()) return nullptr;
    if (found->size() == 1) return found->front();
    ErrorManagement::displayCriticalErrorMessage(std::string("Multiple Item For ID"));
    return nullptr;
}

void ItemFileObject::updateOrCreateInDBWithNotification(bool notify) {
    auto form = file_structure::readDictCoordinated(infoURL_, isIcloudContext_);
    if (!form || !form->dictionary()) {
        DDLogError("itemInfo is missing for item :{}", itemID_);
        return;
    }
    // A folder that lacks a document its form names would give an item that
    // looks whole without it (a restored backup of such an item included):
    // it is reported and not taken in, the rest of the tree is.
    if ((*form)["HAS_CUSTOM_BACKGROUND"].boolOr(false)) {
        // In iCloud, an icon that is not there is tolerated and only a failed download of a
        // present one stops the update. Elsewhere absence alone stops it: present is false, so
        // !present is true and the method returns.
        const fs::path icon = url() / "icon";
        const bool present = file_information::fileExist(icon);
        if (isIcloudContext_ ? present && !file_structure::downloadAndWait(icon) : !present) {
            DDLogError("itemIcon is missing for item:{}", itemID_);
            return;
        }
    }
    // The key's presence is enough; its value is not looked at. Unlike the icon, the document is
    // required in iCloud too, where the download must succeed.
    if (form->contains("ENC_FILE_NAME")) {
        const fs::path document = url() / "file";
        if (isIcloudContext_ ? !file_structure::downloadAndWait(document) : !file_information::fileExist(document)) {
            DDLogError("itemDocumentFile is missing for item:{}", itemID_);
            return;
        }
    }
    if (!moc()) return;
    auto item = itemFromDBWithID(itemID_);
    if (item) {
        // A form that changes nothing ends here, without a save, outdated thumbnails or
        // notifications, so reading the same folder again stays quiet. A newly created item always
        // goes on.
        if (!File_Representation::updateFromDictionary(*item, *form, catID_, itemID_)) return;
    } else {
        item = File_Representation::createITEMFromDictionary(*form, moc(), catID_, itemID_);
        if (!item) return;
    }
    // The one save for both branches, since neither the update nor the creation saves by itself.
    ContextManagement::saveDBForMOC(moc());
    // Pictures drawn from an earlier content of the item are outdated.
    if (auto delegate = ItemFileChangeDelegate::shared()) delegate->deprecateThumbnails(context(), item);
    // Holds back only the notifications; the save and the delegate call have already happened. The
    // context is tested before its registry is used.
    if (!notify || !context() || !context()->registry()->isUnlocked()) return;
    Value change;
    // The category and item go out as one-element arrays under the list keys, whereas the second
    // notification carries the bare identifier.
    change.set(FileChanges::kCatList, Value(Value::Array{Value(catID_)}));
    change.set(FileChanges::kItemList, Value(Value::Array{Value(itemID_)}));
    change.set(FileChanges::kItemChangeType, Value(FileChanges::kItemChangeUpdateiCloud));
    auto& center = platform::NSNotificationCenter::defaultCenter();
    center.postNotificationName(FileChanges::kChangeOnItem, nullptr, change);
    Value kvo;
    kvo.set(FileChanges::kItemID, Value(itemID_));
    center.postNotificationName(FileChanges::kTriggerKVOOnItem, nullptr, kvo);
}

}  // namespace kestrin
