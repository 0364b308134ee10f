#include "store/ContextManagement.h"

#include <algorithm>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/log/DDLog.h"
#include "store/ContextObject+Keys.h"
#include "store/ContextObject.h"
#include "store/StoreDataModel.h"

namespace kestrin {

namespace {

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<ContextManagement>& instanceSlot() {
    static std::shared_ptr<ContextManagement> instance;
    return instance;
}

}  // namespace

std::shared_ptr<ContextManagement> ContextManagement::sharedInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_shared<ContextManagement>();
    return slot;
}

void ContextManagement::resetSharedInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot().reset();
}

void ContextManagement::managedObjectContextForType(
    const std::shared_ptr<ContextObject>& store,
    const std::function<void(bool, std::shared_ptr<platform::NSManagedObjectContext>)>& completion) {
    auto finish = [&](bool ok, std::shared_ptr<platform::NSManagedObjectContext> context) {
        if (completion) completion(ok, std::move(context));
    };
    if (!store) return finish(false, nullptr);
    if (!store->managedObjectModel()) store->setManagedObjectModel(userManagedObjectModel());
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(store->managedObjectModel());
    platform::Error error;
    if (!coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "",
                                                 store->dataBasePathWithDirectoryCreation(), store->storeOptions(),
                                                 &error)) {
        DDLogError("Could Not Start Peristent Store: {}, {}", error.localizedDescription(), error.domain);
        return finish(false, nullptr);
    }
    auto context =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    registerManagedObjectContext(context, store);
    Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
    finish(true, context);
}

void ContextManagement::registerManagedObjectContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                                     const std::shared_ptr<ContextObject>& store) {
    store->setMoc(context);
    std::lock_guard<std::mutex> lock(mutex_);
    availableContext_[store->name()] = store;
}

void ContextManagement::unregisterContext(const ContextObject& store) {
    std::lock_guard<std::mutex> lock(mutex_);
    availableContext_.erase(store.name());
}

std::shared_ptr<ContextObject> ContextManagement::availableContextWithName(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = availableContext_.find(name);
    return it == availableContext_.end() ? nullptr : it->second;
}

std::shared_ptr<ContextObject> ContextManagement::contextForManagedObjectContext(
    const std::shared_ptr<platform::NSManagedObjectContext>& context) const {
    if (!context) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, store] : availableContext_)
        if (store->moc() == context) return store;
    return nullptr;
}

std::vector<std::shared_ptr<ContextObject>> ContextManagement::availableFileContextExcluding(
    const std::vector<std::string>& excluded) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<ContextObject>> out;
    for (const auto& [name, store] : availableContext_) {
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) continue;
        if (fakeSafeState_ != (name == kFakeContextName)) continue;
        out.push_back(store);
    }
    return out;
}

std::vector<std::shared_ptr<ContextObject>> ContextManagement::userAvailableFileContext() const {
    return availableFileContextExcluding({kConfigContextName, "FileContextSmartViews", "FileContextImportBackup",
                                          "FileContextExportBackup", "FileContextExternalImport", "FileContextTest"});
}

bool ContextManagement::fakeSafeState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fakeSafeState_;
}

void ContextManagement::setFakeSafeState(bool state) {
    std::lock_guard<std::mutex> lock(mutex_);
    fakeSafeState_ = state;
}

std::shared_ptr<platform::NSManagedObjectModel> ContextManagement::userManagedObjectModel() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!userModel_) userModel_ = StoreDataModel::makeUserKestrin();
    return userModel_;
}

}  // namespace kestrin
