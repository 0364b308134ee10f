/*
 * Builds item controllers from records, from incoming files and from other items, and carries an
 * item's stored documents between categories and stores. Duplicating an item takes two calls:
 * createNewItemICFromItemIC makes the record and its key record, and moveFileAssociatedWithItemID
 * then carries the files and writes the info file. That second call lists the file types as tasks,
 * hands them one by one to moveFileType, and deletes the source folders last, once the results
 * allow it. The two warning hooks are process-wide state behind one mutex, while the rest works
 * from its arguments and the factory's services.
 */
#include "items/ItemICFactory.h"

#include <mutex>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/FileItemIC.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/NSString+UTI.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSDate+file_Representation.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace fs = std::filesystem;

namespace kestrin {

namespace {

// One mutex guards both hooks. presenter() and tooBigWarning() return bare references to
// function-local statics, so a caller must hold this lock for as long as it uses the reference.
std::mutex presenterMutex;
ItemICFactory::WarningPresenter& presenter() {
    static ItemICFactory::WarningPresenter instance;
    return instance;
}

// Consulted for folders alone, so a plain file is never refused here. The comparison is exact,
// including case: a folder "Plan.key" passes, while "Plan" or "Plan.KEY" does not.
bool isAcceptedPackage(const fs::path& url) {
    const auto extension = url.extension().string();
    return extension == ".pages" || extension == ".numbers" || extension == ".key";
}

ItemICFactory::TooBigForCloudKitWarning& tooBigWarning() {
    static ItemICFactory::TooBigForCloudKitWarning instance;
    return instance;
}

// createNewItemICFromItemIC queues this on the main queue rather than calling it, so the warning
// comes after that method has returned its copy.
void showTooBigForCloudKitWarning() {
    ItemICFactory::TooBigForCloudKitWarning show;
    {
        // The hook is copied under the lock and called after its release. A hook that calls one of
        // the setters would otherwise lock the same non-recursive mutex twice.
        std::lock_guard lock(presenterMutex);
        show = tooBigWarning();
    }
    if (show)
        show();
    else
        DDLogWarn("an item just created is too big to be synchronized with CloudKit");
}

void showUnsupportedWarning() {
    ItemICFactory::WarningPresenter show;
    {
        std::lock_guard lock(presenterMutex);
        show = presenter();
    }
    // The English constants in the header serve as the lookup keys for the translated texts, so
    // changing their wording also changes the keys.
    const auto title = platform::NSLocalizedString(ItemICFactory::kUnsupportedWarningTitle);
    const auto message = platform::NSLocalizedString(ItemICFactory::kUnsupportedWarningMessage);
    if (show)
        show(title, message);
    else
        DDLogWarn("{}", message.c_str());
}

}  // namespace

void ItemICFactory::setWarningPresenter(WarningPresenter value) {
    platform::assertMainQueue();
    std::lock_guard lock(presenterMutex);
    // Setting an empty function takes the presenter away, and showUnsupportedWarning goes back to
    // logging.
    presenter() = std::move(value);
}

void ItemICFactory::setItemCreatedIsTooBigForCloudKitWarning(TooBigForCloudKitWarning warning) {
    platform::assertMainQueue();
    std::lock_guard lock(presenterMutex);
    tooBigWarning() = std::move(warning);
}

ItemICFactory::ItemICFactory(std::shared_ptr<const ItemServices> services) : services_(std::move(services)) {}

std::shared_ptr<ItemInterationController> ItemICFactory::ItemInterationControllerWithItem(
    const std::shared_ptr<ITEM>& item) const {
    platform::assertMainQueue();
    // The null test has to come first, since the next line reads the record to choose the
    // controller's class.
    if (!item) return nullptr;
    if (item->ENC_FILE_NAMEInPlace()) return FileItemIC::fileItemWithItem(item, services_);
    return ItemInterationController::initWithItem(item, services_);
}

std::shared_ptr<ItemInterationController> ItemICFactory::createNewItemICWithFileURL(
    const std::optional<fs::path>& url, const std::string& name,
    const std::shared_ptr<CategoryInteractionController>& categoryIC, bool copyOption) const {
    platform::assertMainQueue();
    // All refusals come before the temporary copy is made, so a refused file leaves nothing behind
    // on disk.
    if (!url || !file_information::fileExist(*url)) return nullptr;
    const int type = UTI::documentType(url->string()).docType();
    if (type == DocumentType::kStandardCard || type == DocumentType::kBackup) return nullptr;
    // Packages are folders on disk, which is why a folder is not refused outright. The type test
    // above applies to files and folders alike.
    if (file_information::isDirectory(*url) && !isAcceptedPackage(*url)) return nullptr;
    // This branch does not return: an unsupported type goes on to become an item like the others.
    if (type == DocumentType::kNotSupported) showUnsupportedWarning();
    // From here on, source is the file the new item takes over: the caller's own file, or the
    // private copy that replaces it under copyOption.
    fs::path source = *url;
    if (copyOption) {
        const fs::path folder = file_structure::URLForTempConfig();
        file_structure::createDirIfNecessary(folder);
        // A name of its own: two imports of files with the same name never
        // meet, and an old leftover is never taken for the new file.
        source = folder / (CryptoHelper::getUUID() + "-" + url->filename().string());
        platform::Error error;
        if (!platform::NSFileManager::copyItemAtPath(*url, source, &error)) {
            DDLogError("import copy failed: {}", error.localizedDescription().c_str());
            // A copy that fails halfway may leave part of a package, which is a folder, so
            // remove_all is used. The error_code overload keeps a failed clean-up from throwing
            // over the null result.
            std::error_code ignored;
            fs::remove_all(source, ignored);
            return nullptr;
        }
    }
    // The file is handed over as Moved in both modes. With copyOption this is what lets the
    // caller's file stay: the item takes over the temporary copy instead.
    auto item = FileItemIC::createNewFileItemICintoCatIC(categoryIC, name, source, ItemInterationController::IncomingFile::Moved, services_);
    // When no item was made, nobody else owns the temporary copy, so it is deleted here. Without
    // copyOption, source is the caller's own file and must be left alone.
    if (!item && copyOption) {
        std::error_code ignored;
        fs::remove_all(source, ignored);
    }
    return item;
}

// The source's form is turned into a record in the destination's managed object context, and then
// the values that must differ from the source are overwritten. The controller is made after that,
// because the key record and the warning both need its store.
std::shared_ptr<ItemInterationController> ItemICFactory::createNewItemICFromItemIC(
    const std::shared_ptr<ItemInterationController>& source,
    const std::shared_ptr<CategoryInteractionController>& categoryIC, bool keepingCreationDate) const {
    platform::assertMainQueue();
    if (!source || !categoryIC || !source->item() || !categoryIC->coreDataCategory()) return nullptr;
    auto catID = categoryIC->catID();
    auto moc = categoryIC->coreDataCategory()->managedObjectContext();
    if (!catID || !moc) return nullptr;
    // The form carries the encrypted attributes and ENCRYPT_DEVICE as they
    // are: the copy stays readable with the same device's data key.
    auto item = File_Representation::createITEMFromDictionary(source->fileInfo(), moc, *catID);
    if (!item) return nullptr;
    // Document paths are built from the item and category identifiers, so the new ITEM_ID also
    // gives the copy file locations of its own.
    item->setITEM_ID(CryptoHelper::getUUID());
    if (!keepingCreationDate) item->setCREATED_DATE(file_Representation::timeStamp());
    item->setCAT_NAME(*catID);
    item->setCURRENT_OPENED_TAB(source->item()->CURRENT_OPENED_TAB());
    // For a source in the config store, these three values are taken straight from its record,
    // whatever the form gave the new one.
    if (source->context() && source->context()->name() == ContextManagement::kConfigContextName) {
        item->setPREVIEW_SET(source->item()->PREVIEW_SET());
        item->setTYPE_REL(source->item()->TYPE_REL());
        item->setSAFEBOX(source->item()->SAFEBOX());
    }
    auto copy = ItemInterationControllerWithItem(item);
    // A copy without a store or without a device identifier gets no key record.
    if (auto store = copy->context(); store && copy->deviceID()) {
        auto key = services_->dataKeys().getDataKeyForDevice(*copy->deviceID());
        Keys::addKeyInContextWithDataKey(store, key, *copy->deviceID());
    }
    // The copy's documents are not in place yet: the source's size tells.
    if (auto store = copy->context(); store && store->isConnectedToRemoteServer() &&
                                      source->isItemFileTooBigForCloudKit())
        platform::DispatchQueue::main()->async([] { showTooBigForCloudKitWarning(); });
    return copy;
}

// Each task is a plain description and touches no file. moveFileAssociatedWithItemID reads back
// just "fileType" and passes its own arguments for the rest.
std::vector<platform::Value> ItemICFactory::possibleFileTypeExcludingInfoAssociatedWithItemID(
    const std::string& itemID, const std::string& categoryID, const std::string& newItemID,
    const std::string& newCategoryID, bool copyOption) {
    platform::assertMainQueue();
    std::vector<platform::Value> tasks;
    for (int type : EncFileManagement::possibleFileTypeForItem()) {
        // The info file is left out because the destination's is written anew from the caller's
        // values, not carried over from the source.
        if (type == FileTypeItemInfo) continue;
        platform::Value task;
        task.set("fileType", static_cast<int64_t>(type));
        task.set("itemID", itemID);
        task.set("oldCat", categoryID);
        task.set("newItemID", newItemID);
        task.set("newCatID", newCategoryID);
        task.set("copyOption", copyOption);
        tasks.push_back(std::move(task));
    }
    return tasks;
}

void ItemICFactory::moveFileType(int type, const std::string& itemID, const std::string& categoryID,
                                 const std::shared_ptr<ContextObject>& context, const std::string& newItemID,
                                 const std::string& newCategoryID, const std::shared_ptr<ContextObject>& newContext,
                                 bool copyOption, const std::function<void(bool)>& completion) {
    platform::assertMainQueue();
    // Each path out of the method goes through done once, which also allows an empty completion.
    auto done = [&completion](bool ok) {
        if (completion) completion(ok);
    };
    if (!context || !newContext) return done(false);
    auto source = file_structure::URLForItem(itemID, categoryID, type, *context);
    auto destination = file_structure::URLForItem(newItemID, newCategoryID, type, *newContext);
    // A missing source counts as success and is tested before the destination, so an absent
    // document type does not fail even when no destination path can be formed.
    if (!source || !file_information::fileExist(*source)) return done(true);
    if (!destination) return done(false);
    file_structure::createParentDirIfNecessary(*destination);
    newContext->sendSyncModificationAtURL(destination->parent_path());
    // One connected side is enough to need coordination: local to connected and connected to local
    // both give true, local to local gives false.
    const bool coordinated = context->isConnectedToRemoteServer() || newContext->isConnectedToRemoteServer();
    bool moved = false;
    // The callback writes to a local variable that is read just below, so moveFileToURL has to
    // call it before returning.
    file_structure::moveFileToURL(*source, *destination, copyOption, coordinated, [&moved](bool ok) { moved = ok; });
    if (!EncFileManagement::documentTypeIsCache(type)) newContext->sendSyncModificationAtURL(*destination);
    done(moved);
}

void ItemICFactory::moveFileAssociatedWithItemID(const std::string& itemID, const std::string& categoryID,
                                                 const std::shared_ptr<ContextObject>& context,
                                                 const std::string& newItemID, const std::string& newCategoryID,
                                                 const std::shared_ptr<ContextObject>& newContext,
                                                 const platform::Value& newItemInfo, bool copyOption,
                                                 const std::function<void(bool)>& completion) {
    platform::assertMainQueue();
    auto done = [&completion](bool ok) {
        if (completion) completion(ok);
    };
    if (!context || !newContext) return done(false);
    // This starts true so that an item without documents can succeed. infoWritten below starts
    // false, so a missing info path counts as a failure.
    bool everyDocument = true;
    auto tasks = possibleFileTypeExcludingInfoAssociatedWithItemID(itemID, categoryID, newItemID, newCategoryID,
                                                                   copyOption);
    // The last task first, as the documents have always travelled.
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
        const int type = static_cast<int>((*task)["fileType"].integer().value_or(0));
        // A failure is noted but does not stop the loop: the remaining types are still carried,
        // and nothing already carried is put back.
        moveFileType(type, itemID, categoryID, context, newItemID, newCategoryID, newContext, copyOption,
                     [&everyDocument, type](bool ok) {
                         // A lost cache can be drawn again; a lost document cannot.
                         if (!ok && !EncFileManagement::documentTypeIsCache(type)) everyDocument = false;
                     });
    }
    bool infoWritten = false;
    if (auto infoURL = file_structure::URLForItem(newItemID, newCategoryID, FileTypeItemInfo, *newContext))
        newContext->writeDictionnary(newItemInfo, *infoURL, [&infoWritten](bool ok) { infoWritten = ok; });
    // This return protects the source. If one of two documents fails to move, the result is false
    // before any folder is removed, and the one left behind stays in place.
    if (!everyDocument || !infoWritten) return done(false);
    if (copyOption) return done(true);
    auto sourceDir = file_structure::URLForItemParentDirectoryForItemID(itemID, categoryID, *context, false);
    if (!sourceDir || !file_information::fileExist(*sourceDir)) return done(false);
    bool removed = false;
    file_structure::removeFileCoordinated(*sourceDir, false, [&removed](bool ok) { removed = ok; });
    context->sendSyncDeleteAtURL(*sourceDir);
    // The cache folder is a separate location from the document folder. Its removal does not
    // affect the answer, which depends on the document folder alone.
    if (auto cacheDir = file_structure::URLForItemParentDirectoryForItemID(itemID, categoryID, *context, true);
        cacheDir && file_information::fileExist(*cacheDir))
        file_structure::removeFile(*cacheDir);
    done(removed);
}

}  // namespace kestrin
