#pragma once

#include <filesystem>
#include <memory>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/StoreDataModel.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {

// A store of one of the two models in a fresh device folder, opened as the
// app opens its stores (automatic migration, journal mode DELETE).
class StoreTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        platform::MainRunLoop::makeCurrentThreadMain();
        std::filesystem::create_directories(root() / "stores");
    }
    void TearDown() override {
        platform::MainRunLoop::reset();
        TestDevice::TearDown();
    }

    static platform::Value options() {
        platform::Value o;
        o.set(platform::NSMigratePersistentStoresAutomaticallyOption, true);
        o.set(platform::NSInferMappingModelAutomaticallyOption, true);
        platform::Value pragmas;
        pragmas.set("journal_mode", "DELETE");
        o.set(platform::NSSQLitePragmasOption, pragmas);
        return o;
    }

    std::shared_ptr<platform::NSManagedObjectContext> open(std::shared_ptr<platform::NSManagedObjectModel> model,
                                                           const std::string& file) {
        auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(std::move(model));
        platform::Error error;
        EXPECT_TRUE(coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", root() / "stores" / file,
                                                            options(), &error))
            << error.localizedDescription();
        auto context = std::make_shared<platform::NSManagedObjectContext>(
            platform::NSManagedObjectContextConcurrencyType::MainQueue);
        context->setPersistentStoreCoordinator(coordinator);
        return context;
    }
    std::shared_ptr<platform::NSManagedObjectContext> openUser(const std::string& file = "UserKestrin.sqlite") {
        return open(StoreDataModel::makeUserKestrin(), file);
    }
    std::shared_ptr<platform::NSManagedObjectContext> openConfig(const std::string& file = "KestrinHD.sqlite") {
        return open(StoreDataModel::makeKestrinHD(), file);
    }

    template <class T>
    static std::shared_ptr<T> insert(platform::NSManagedObjectContext& context) {
        return std::dynamic_pointer_cast<T>(context.insertNewObjectForEntityForName(T::kEntityName));
    }
};

}  // namespace kestrin::test
