// ItemInterationController: creation of an item from a template.
#include <cstdint>
#include <random>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "items/CategoryInteractionController.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/ITEM.h"
#include "store/NSDate+file_Representation.h"
#include "store/TYPE.h"

namespace kestrin {

namespace {

uint32_t randomDraw() {
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}

}  // namespace

// Null when no configuration context is available, so callers must test the result before using
// it.
std::shared_ptr<platform::NSManagedObjectContext> ItemInterationController::DEPRECATED_CONFIG_MOC() {
    platform::assertMainQueue();
    auto config = ItemServices::app()->stores().availableConfigContext();
    return config ? config->moc() : nullptr;
}

std::shared_ptr<ITEM> ItemInterationController::getSpecificItemGenericPicture() {
    return getSpecificItemGenericPicture(ItemServices::app()->stores());
}

// The LIKE pattern has no wildcard, so the whole name must match, with [CD] ignoring case and
// accents: "generic_picture" is found, "Generic_Picture_2" is not. No sort order is given, so with
// several matches nothing here decides which one comes first. A missing configuration context, a
// failed fetch and an empty result all give null.
std::shared_ptr<ITEM> ItemInterationController::getSpecificItemGenericPicture(const ContextManagement& stores) {
    platform::assertMainQueue();
    auto config = stores.availableConfigContext();
    if (!config) return nullptr;
    auto found = ContextManagement::itemInContext(
        *config,
        platform::NSPredicate::predicateWithFormat("XIB_NAME LIKE[CD] %@", {platform::Value("Generic_Picture")}),
        std::vector<platform::NSSortDescriptor>{});
    return found && !found->empty() ? found->front() : nullptr;
}

// Does nothing, without a message, when there is no store, when the file size leaves encryption
// off or when no data key is found. The missing key is reported later, by
// initEncryptionPropertiesWithFileSize, which repeats the size test and the key lookup on the new
// item.
void ItemInterationController::makeKeyRecordForNewItemsIntoCatIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC, int64_t fileSize,
    std::shared_ptr<const ItemServices> services) {
    platform::assertMainQueue();
    auto store = categoryIC ? categoryIC->context() : nullptr;
    if (!store) return;
    services = ItemServices::orApp(std::move(services));
    if (!services->files().AES256EncryptionActiveForFileSize(fileSize)) return;
    // The configuration store uses one fixed device ID, other stores the ID of this device.
    // initEncryptionPropertiesWithFileSize makes the same choice, and the two must stay in step,
    // or the item would name a device whose key record was not added here.
    const std::string device = store->name() == ContextManagement::kConfigContextName
                                   ? std::string(DataKeyFactory::kConfigurationDeviceID)
                                   : CryptoHelper::getDeviceID();
    if (auto key = services->dataKeys().getDataKeyForDevice(device))
        Keys::addKeyInContextWithDataKey(store, key, device);
}

// True covers two cases: the item stays clear, or it is set up for a device whose key exists. The
// device ID is set before the key is looked up, so after false the item already names a device
// without a key, and the caller has to discard it.
bool ItemInterationController::initEncryptionPropertiesWithFileSize(int64_t fileSize) {
    platform::assertMainQueue();
    // Files above the user's size limit stay clear: the item names no device.
    if (!services().files().AES256EncryptionActiveForFileSize(fileSize)) return true;
    // An item without a context counts as an ordinary one and gets this device's ID.
    const bool config = context_ && context_->name() == ContextManagement::kConfigContextName;
    setDeviceID(config ? std::string(DataKeyFactory::kConfigurationDeviceID) : CryptoHelper::getDeviceID());
    if (!services().dataKeys().getDataKeyForDevice(*itemDeviceID_)) {
        DDLogError("Error : not key available");
        return false;
    }
    changeOccuredAndIsVisibleInThumbnail(false, true);
    return true;
}

// Runs in a fixed order: check the inputs, add the key record, insert the item and fill its plain
// attributes, choose its device, and only then write title, background and field values. Null is
// returned when an input is missing, the insert fails or the device has no key.
std::shared_ptr<ItemInterationController>
ItemInterationController::createNewItemInterationControllerIntoCatICUsingTemplateWithFileSize(
    const std::shared_ptr<CategoryInteractionController>& categoryIC,
    const std::shared_ptr<ItemInterationController>& templateIC, int64_t fileSize) {
    platform::assertMainQueue();
    // A missing category is shown to the user, while a category without a context or a missing
    // template is only logged.
    if (!categoryIC) {
        ErrorManagement::displayCriticalErrorMessage(std::string(kCreationFailedMessage));
        return nullptr;
    }
    auto category = categoryIC->coreDataCategory();
    auto moc = category ? category->managedObjectContext() : nullptr;
    auto templateItem = templateIC ? templateIC->dbItem() : nullptr;
    if (!moc || !templateItem) {
        DDLogError("item creation needs a stored category and an available template");
        return nullptr;
    }

    // The new item is of the template's vault.
    const std::shared_ptr<const ItemServices>& services = templateIC->sharedServices();

    // The store's key record of the item's device is made before the item
    // exists: making it saves the store at once, and that save must never
    // carry a half-made item.
    makeKeyRecordForNewItemsIntoCatIC(categoryIC, fileSize, services);

    auto item = std::dynamic_pointer_cast<ITEM>(moc->insertNewObjectForEntityForName(ITEM::kEntityName));
    if (!item) return nullptr;
    // Both identifiers start out equal.
    const std::string identifier = CryptoHelper::getUUID();
    item->setITEM_ID(identifier);
    item->setitemIdAtCreation(identifier);
    item->setdefaultIcon(templateItem->defaultIcon());
    auto type = templateItem->TYPE_REL();
    // Kept by the template: the next item made from it reads it from the context.
    templateIC->templateTypeInUse_ = type;
    // A template without a type leaves the new item without a type name.
    item->setCONFIG_TYPENAME(type ? type->NAME() : std::nullopt);
    const bool templateIsDefault = templateIC->isDefaultConfig();
    // Only an ordinary template is recorded by its ID. An item made from a default one carries no
    // template ID from here and gets its type relationship further down instead.
    if (!templateIsDefault) item->setTEMPLATE_ITEMNAME(templateItem->ITEM_ID());
    item->setXIB_NAME(templateIC->XIBName());
    item->setCREATED_DATE(file_Representation::timeStamp());
    item->setCAT_NAME(categoryIC->catID());
    item->setSTATUS(kStatusInCreation);
    if (templateIsDefault) {
        // A default item copied in its own store becomes a template of its type.
        item->setTYPE_REL(type);
        item->setIS_DEFAULT(std::string("P"));
    }

    // The template's services are passed on, so the new controller works with the same keys and
    // files as the template.
    auto created = initWithItem(item, services);
    // This must come before any title or field value is set, because those are encrypted for the
    // device chosen here.
    if (!created->initEncryptionPropertiesWithFileSize(fileSize)) {
        // No half-made item may ever reach the store.
        moc->deleteObject(item);
        // The controller still refers to the deleted item, so it is marked in case anything else
        // holds on to it.
        created->markAsUnusable();
        return nullptr;
    }

    // A generic template gives an empty title instead of its own.
    created->setTitle(templateIC->templateIsGeneric() ? std::optional<std::string>(std::string())
                                                      : templateIC->title());
    created->setCustomBackgoundImageFile(templateIC->getBackgroundImageFile());

    // The template's prefilled values become the new item's, encrypted for
    // its device. They are read from the template's own rows: the
    // configuration store is only read here, never given empty rows.
    if (!created->context_ || created->context_->name() != ContextManagement::kConfigContextName) {
        for (const auto& templateField : templateIC->FieldInteractionControllers()) {
            // The definition comes from the template, but the field is bound to the new item, so
            // the setters below write to the new item's rows.
            auto field = FieldInteractionController::FieldInteractionControlleWithITEM_FIELD(
                templateField->configField(), created->dbItem(), services);
            auto templateRow = templateField->existingFieldValue();
            // The reader is bound to the template's item, as the stored row belongs to that item
            // and not to the new one. A template field without a row has no reader, and nullopt is
            // passed for its value, path and URL.
            auto reader = templateRow ? FieldInteractionController::FieldInteractionControllerForFieldValue(
                                            templateRow, templateItem, services)
                                      : nullptr;
            created->setValueForFieldIC(reader ? reader->value() : std::nullopt, *field);
            created->setJavaPathForFieldIC(reader ? reader->javaPath() : std::nullopt, *field);
            created->setURLForFieldIC(reader ? reader->urlPath() : std::nullopt, *field);
        }
    }

    // Just past the category's highest order, by a random step of 0.01 to
    // 1.00, so two items made in a row need not keep their creation order.
    const double order =
        static_cast<double>(categoryIC->maxOrder() + 1) + static_cast<double>(randomDraw() % 100 + 1) / 100.0;
    // With a highest order of 7 and a draw of 249, 249 % 100 + 1 is 50, so the order is 8 + 0.50 =
    // 8.50. For that category the possible range is 8.01 to 9.00. The item starts with the same
    // position in all three orders.
    created->setOrder(order);
    created->setAllOrder(order);
    created->setFavoriteOrder(order);
    return created;
}

// Passes a file size of 0 to the encryption decision. The web-form values are made last because
// they are read from Username and Password, which the creation step has just copied from the
// template.
std::shared_ptr<ItemInterationController>
ItemInterationController::createNewItemInterationControllerIntoCatICUsingTemplateCreateWebFormFields(
    const std::shared_ptr<CategoryInteractionController>& categoryIC,
    const std::shared_ptr<ItemInterationController>& templateIC, bool createWebFormFields) {
    platform::assertMainQueue();
    auto created = createNewItemInterationControllerIntoCatICUsingTemplateWithFileSize(categoryIC, templateIC, 0);
    if (created && createWebFormFields && created->isBasedUponAWebTemplate())
        created->createDefaultWebFormFieldValues();
    return created;
}

std::shared_ptr<ItemInterationController> ItemInterationController::createNewItemInterationControllerIntoCatIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC,
    const std::shared_ptr<ItemInterationController>& templateIC) {
    platform::assertMainQueue();
    return createNewItemInterationControllerIntoCatICUsingTemplateCreateWebFormFields(categoryIC, templateIC, true);
}

// When the generic picture item is not found, a null template is passed on, and the creation step
// logs that and returns null.
std::shared_ptr<ItemInterationController> ItemInterationController::createNewItemInterationControllerGenericIntoCatIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC) {
    platform::assertMainQueue();
    auto generic = getSpecificItemGenericPicture();
    return createNewItemInterationControllerIntoCatIC(categoryIC, generic ? initWithItem(generic) : nullptr);
}

}  // namespace kestrin
