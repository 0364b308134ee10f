/*
 * Brings a category folder of a store tree into the database. The constructor derives the
 * identifier, the info file's URL and two flags from the folder's URL and the context. The import
 * then reads the form, updates or creates the category under that identifier, saves, may post a
 * notification, and passes on to the item folders. An early return in the import therefore leaves
 * the items out as well.
 */
#include "store/CategoryFileObject.h"

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/ItemFileObject.h"
#include "store/NSURL+category_file_representation.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

namespace fs = std::filesystem;

CategoryFileObject::CategoryFileObject(std::shared_ptr<ContextObject> context, fs::path url,
                                       std::shared_ptr<platform::NSManagedObjectContext> moc)
    : FileObject(std::move(context), std::move(url), std::move(moc)) {
    // The parameters were moved into the base class, so URL and context are read back through its
    // accessors from here on.
    catID_ = FileChanges::categoryOrItemIDForUrl(this->url());
    // Without a context infoURL_ stays empty, and the import returns at its first check.
    if (this->context()) {
        infoURL_ = file_structure::URLForCategoryInfo(catID_, *this->context());
        needCoordination_ = this->context()->synchronized();
        shouldLaunchDownloadIfNecesary_ = this->context()->shareAcrossMultipleDevice();
    }
}

std::shared_ptr<CategoryFileObject> CategoryFileObject::fileObjectAtURL(
    const fs::path& url, const std::shared_ptr<platform::NSManagedObjectContext>& moc,
    const std::shared_ptr<ContextObject>& context) {
    if (!file_information::fileExist(url) || !category_file_representation::isCategory(url)) return nullptr;
    return std::make_shared<CategoryFileObject>(context, url, moc);
}

bool CategoryFileObject::isIconFile(const std::optional<std::string>& icon) {
    return FileChanges::isCategoryIconFile(icon);
}

std::shared_ptr<CATEGORY> CategoryFileObject::catFromDBWithID(const std::string& categoryID) const {
    auto found = ContextManagement::categoryInManagedContext(
        moc(), platform::NSPredicate::predicateWithFormat("categoryId=%@", {categoryID}));
    // A fetch without a result and an empty one are answered alike, with null.
    if (!found || found->empty()) return nullptr;
    if (found->size() == 1) return found->front();
    ErrorManagement::displayCriticalErrorMessage(std::string("Multiple Cat For ID"));
    return nullptr;
}

std::vector<std::shared_ptr<ItemFileObject>> CategoryFileObject::itemFileObjects() const {
    std::vector<std::shared_ptr<ItemFileObject>> out;
    // Entries that yield no item object are skipped, so the list can be shorter than the folder's
    // listing.
    for (const auto& entry : category_file_representation::itemsFileRepresentation(url()))
        if (auto item = ItemFileObject::fileObjectAtURL(entry, context())) out.push_back(item);
    return out;
}

void CategoryFileObject::updateOrCreateInDBWithNotification(bool notify) {
    if (!infoURL_) return;
    auto form = file_structure::readDictCoordinated(*infoURL_, needCoordination_);
    if (!form || !form->dictionary()) return;
    const auto* icon = (*form)["ICON"].string();
    // Settled before the database is touched: an icon that exists at its URL but fails to download
    // stops the import. An icon with no file there does not stop it.
    if (icon && isIconFile(*icon) && shouldLaunchDownloadIfNecesary_ && context()) {
        auto iconURL = file_structure::URLForCategoryIcon(catID_, *context());
        if (iconURL && file_information::fileExist(*iconURL) && !file_structure::downloadAndWait(*iconURL)) {
            DDLogError("itemIcon is missing for cat:{}", catID_);
            return;
        }
    }
    if (!moc()) return;
    bool changed = false;
    // A created category counts as changed, an existing one only when the update reports a change;
    // otherwise the save and the notification are skipped.
    if (auto category = catFromDBWithID(catID_))
        changed = File_Representation::updateFromDictionary(*category, *form, catID_);
    else
        changed = File_Representation::createCATEGORYFromDictionary(*form, moc(), catID_) != nullptr;
    if (changed) {
        ContextManagement::saveDBForMOC(moc());
        // Posted after the save, so observers are told of a category already saved. While the
        // registry is locked the change is saved without a notification.
        if (notify && context() && context()->registry()->isUnlocked()) {
            platform::Value info;
            info.set(FileChanges::kCatList, platform::Value(platform::Value::Array{platform::Value(catID_)}));
            info.set(FileChanges::kChangeType, platform::Value(FileChanges::kChangeTypeUpdate));
            platform::NSNotificationCenter::defaultCenter().postNotificationName(FileChanges::kChangeOnCategory,
                                                                                 nullptr, info);
        }
    }
    // Runs even when the category did not change, since item folders can differ while the
    // category's own form stays the same.
    for (const auto& item : itemFileObjects()) item->updateOrCreateInDBWithNotification(notify);
}

}  // namespace kestrin
