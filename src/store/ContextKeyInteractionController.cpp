/*
 * Finds, creates and edits the key record of one device in a store, and keeps the record's file in
 * step with it. The factory methods all end in the overload that pairs a record with its
 * ContextObject, and they give null when either is missing. The setters change the record in
 * memory and raise changeOccurred_; commitContextKey then writes the file and commits the record,
 * but only if that flag is raised. All of this has to run on the main queue, which the methods
 * assert.
 */
#include "store/ContextKeyInteractionController.h"

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/log/DDLog.h"
#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextKey.h"
#include "store/ContextManagement.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

ContextKeyInteractionController::ContextKeyInteractionController(std::shared_ptr<ContextKey> contextKey,
                                                                 std::shared_ptr<ContextObject> contextObject)
    : contextKey_(std::move(contextKey)), contextObject_(std::move(contextObject)) {}

// Null stands for three cases alike: the store has no managed object context, the fetch failed, or
// no record matches. Only the failed fetch is logged.
std::shared_ptr<ContextKey> ContextKeyInteractionController::contextKeyForDeviceID(const std::string& deviceID,
                                                                                   const ContextObject& context) {
    platform::assertMainQueue();
    if (!context.moc()) return nullptr;
    if (!platform::MainRunLoop::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  __func__, __LINE__);
    platform::NSFetchRequest request(ContextKey::kEntityName);
    // The attribute name goes in through %K and the ID through %@, so the ID is compared as a
    // value and is never parsed as part of the predicate.
    request.setPredicate(platform::NSPredicate::predicateWithFormat("%K == %@", {"device_UUID", deviceID}));
    platform::Error error;
    auto found = context.moc()->executeFetchRequest(request, &error);
    if (!found) {
        DDLogError("Error fetching context key for device ID:{}, error: {}", deviceID, error.localizedDescription());
        return nullptr;
    }
    // If several records carry the same device ID, the first one fetched is used and the others
    // are ignored.
    for (const auto& object : *found)
        if (auto key = std::dynamic_pointer_cast<ContextKey>(object)) return key;
    return nullptr;
}

std::shared_ptr<ContextKeyInteractionController>
ContextKeyInteractionController::contextKeyInteractionControllerWithContextKey(std::shared_ptr<ContextKey> contextKey,
                                                                               std::shared_ptr<ContextObject> context) {
    platform::assertMainQueue();
    if (!contextKey || !context) return nullptr;
    return std::make_shared<ContextKeyInteractionController>(std::move(contextKey), std::move(context));
}

std::shared_ptr<ContextKeyInteractionController>
ContextKeyInteractionController::contextKeyInteractionControllerWithContextKey(std::shared_ptr<ContextKey> contextKey,
                                                                               const ContextManagement& registry) {
    platform::assertMainQueue();
    if (!contextKey) return nullptr;
    // A caller without the record's store: it is looked up among the registry's.
    auto store = registry.contextForManagedObjectContext(contextKey->managedObjectContext());
    // When the registry knows no store for the record's context, store is null and the overload
    // called here returns null.
    return contextKeyInteractionControllerWithContextKey(std::move(contextKey), std::move(store));
}

std::shared_ptr<ContextKeyInteractionController>
ContextKeyInteractionController::contextKeyInteractionControllerWithDeviceID(const std::string& deviceID,
                                                                             std::shared_ptr<ContextObject> context) {
    platform::assertMainQueue();
    if (!context) return nullptr;
    auto key = contextKeyForDeviceID(deviceID, *context);
    return contextKeyInteractionControllerWithContextKey(std::move(key), std::move(context));
}

// The new record has no values yet, not even a device ID. The ID has to be set before
// commitContextKey, because the file's path is built from it.
std::shared_ptr<ContextKeyInteractionController> ContextKeyInteractionController::createContextKeyInContext(
    std::shared_ptr<ContextObject> context) {
    platform::assertMainQueue();
    if (!context || !context->moc()) return nullptr;
    auto key =
        std::dynamic_pointer_cast<ContextKey>(context->moc()->insertNewObjectForEntityForName(ContextKey::kEntityName));
    return contextKeyInteractionControllerWithContextKey(std::move(key), std::move(context));
}

// Copies a record into another store by inserting a new one there and transferring each attribute
// by name. The model itself is only read, and relationships are not copied.
std::shared_ptr<ContextKeyInteractionController>
ContextKeyInteractionController::contextKeyInteractionControllerFromModel(const ContextKey& model,
                                                                          std::shared_ptr<ContextObject> context) {
    platform::assertMainQueue();
    auto controller = createContextKeyInContext(std::move(context));
    if (!controller) return nullptr;
    for (const auto& name : model.entity().attributeNames())
        controller->contextKey_->setValue(model.valueForKey(name), name);
    return controller;
}

namespace {

// A missing stored value counts as different from everything, even from another missing value.
// Setting nothing on an empty attribute therefore still marks a change, while setting "a" over "a"
// does not.
template <class T>
bool differs(const std::optional<T>& stored, const std::optional<T>& value) {
    return !stored || stored != value;
}

}  // namespace

// As in the other setters, an equal value returns early and leaves the flag alone, so a commit
// after it causes no needless write. The device ID also decides the file's path, so after a change
// keyURL points to another file, and deleteKeyFile no longer reaches the one written under the old
// ID.
void ContextKeyInteractionController::setDeviceID(const std::optional<std::string>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->device_UUID(), value)) return;
    contextKey_->setdevice_UUID(value);
    changeOccurred_ = true;
}

void ContextKeyInteractionController::setDeviceType(const std::optional<std::string>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->device_type(), value)) return;
    contextKey_->setdevice_type(value);
    changeOccurred_ = true;
}

void ContextKeyInteractionController::setDeviceDescription(const std::optional<std::string>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->device_description(), value)) return;
    contextKey_->setdevice_description(value);
    changeOccurred_ = true;
}

void ContextKeyInteractionController::setDeviceUserInterfaceIdiom(const std::optional<std::string>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->device_userInterfaceIdiom(), value)) return;
    contextKey_->setdevice_userInterfaceIdiom(value);
    changeOccurred_ = true;
}

// This value is stored in the database only, since the file form leaves it out. Changing it still
// raises the flag, so the next commit rewrites the file as well.
void ContextKeyInteractionController::setPasswordType(const std::optional<std::string>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->passwordType(), value)) return;
    contextKey_->setpasswordType(value);
    changeOccurred_ = true;
}

void ContextKeyInteractionController::setSalt(const std::optional<platform::Bytes>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->salt(), value)) return;
    contextKey_->setsalt(value);
    changeOccurred_ = true;
}

// The value is stored as given, so callers must pass the key already encrypted. Salt and iteration
// count have to be set to match it, or the data key cannot be recovered from the record.
void ContextKeyInteractionController::setEncryptionKey(const std::optional<platform::Bytes>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->enc_key(), value)) return;
    contextKey_->setenc_key(value);
    changeOccurred_ = true;
}

void ContextKeyInteractionController::setLastUpdated(const std::optional<platform::Date>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->lastUpdated(), value)) return;
    contextKey_->setlastUpdated(value);
    changeOccurred_ = true;
}

void ContextKeyInteractionController::setIterationCount(const std::optional<int64_t>& value) {
    platform::assertMainQueue();
    if (!differs(contextKey_->iter_cnt(), value)) return;
    contextKey_->setiter_cnt(value);
    changeOccurred_ = true;
}

// The path is worked out anew on each call from the record's current device ID, with an empty
// string standing in for a missing one.
std::filesystem::path ContextKeyInteractionController::keyURL() const {
    platform::assertMainQueue();
    return Keys::keyFilePathForDeviceID(*contextObject_, contextKey_->device_UUID().value_or(std::string()));
}

// Writes the record's present values whether or not changeOccurred_ is raised, and leaves the flag
// as it is.
void ContextKeyInteractionController::saveKeyToFile() {
    platform::assertMainQueue();
    contextObject_->writeDictionnary(FileRepresentation::toDictionary(*contextKey_), keyURL(), nullptr);
}

// Removes only the file; the record stays in the store. The main queue check happens inside
// keyURL.
void ContextKeyInteractionController::deleteKeyFile() { file_structure::removeFile(keyURL()); }

void ContextKeyInteractionController::commitContextKey() {
    platform::assertMainQueue();
    // Both steps are skipped when no setter found a difference. The file is written from the
    // in-memory record, so it already holds the new values before the record is committed.
    if (changeOccurred_) {
        saveKeyToFile();
        contextObject_->commitObject(contextKey_);
    }
    changeOccurred_ = false;
}

}  // namespace kestrin
