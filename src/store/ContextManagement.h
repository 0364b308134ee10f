#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {
class NSManagedObjectContext;
class NSManagedObjectModel;
}  // namespace platform

namespace kestrin {

class ContextObject;

// The registry of the open stores of the process, by store name: it opens a
// store's database stack, knows whether the decoy vault is the one unlocked
// and answers which stores the user sees. Main thread only, like the
// contexts it holds (the shared instance itself is made thread-safely).
class ContextManagement {
public:
    static constexpr const char* kConfigContextName = "FileContextConfig";
    static constexpr const char* kDefaultContextName = "FileContextDefault";
    static constexpr const char* kFakeContextName = "FileContextFake";

    static std::shared_ptr<ContextManagement> sharedInstance();
    // For tests: forgets every store and the decoy state.
    static void resetSharedInstance();

    // Builds the store's stack (coordinator over the user model, SQLite file
    // at the store's database path, a main-queue context), registers it and
    // completes the store's key records from its record files. The block, when
    // given, receives the result and the context; a database that cannot be
    // opened answers NO and registers nothing.
    void managedObjectContextForType(
        const std::shared_ptr<ContextObject>& store,
        const std::function<void(bool, std::shared_ptr<platform::NSManagedObjectContext>)>& completion);
    // Sets the store's context and enters the store as open.
    void registerManagedObjectContext(const std::shared_ptr<platform::NSManagedObjectContext>& context,
                                      const std::shared_ptr<ContextObject>& store);
    void unregisterContext(const ContextObject& store);

    std::shared_ptr<ContextObject> availableContextWithName(const std::string& name) const;
    std::shared_ptr<ContextObject> contextForManagedObjectContext(
        const std::shared_ptr<platform::NSManagedObjectContext>& context) const;

    // The open stores not named in `excluded`: in the decoy state only
    // "FileContextFake", otherwise every one but it; in name order.
    std::vector<std::shared_ptr<ContextObject>> availableFileContextExcluding(
        const std::vector<std::string>& excluded) const;
    // The stores the user sees: not the configuration, smart-views, backup,
    // import or test stores.
    std::vector<std::shared_ptr<ContextObject>> userAvailableFileContext() const;

    bool fakeSafeState() const;
    void setFakeSafeState(bool state);

    // The model every user store uses, built once.
    std::shared_ptr<platform::NSManagedObjectModel> userManagedObjectModel();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ContextObject>> availableContext_;
    std::shared_ptr<platform::NSManagedObjectModel> userModel_;
    bool fakeSafeState_ = false;
};

}  // namespace kestrin
