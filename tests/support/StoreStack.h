#pragma once

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSManagedObjectModel.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"

namespace kestrin::test {

// The options every store of the app is opened with.
inline platform::Value storeOptions() {
    platform::Value options;
    options.set(platform::NSMigratePersistentStoresAutomaticallyOption, true);
    options.set(platform::NSInferMappingModelAutomaticallyOption, true);
    platform::Value pragmas;
    pragmas.set("journal_mode", "DELETE");
    options.set(platform::NSSQLitePragmasOption, pragmas);
    return options;
}

// A store's coordinator and the main-queue context on it.
struct Stack {
    std::shared_ptr<platform::NSPersistentStoreCoordinator> coordinator;
    std::shared_ptr<platform::NSManagedObjectContext> context;
};

// A coordinator with the SQLite store at `path` and a main-queue context on it.
inline Stack openStack(const std::filesystem::path& path, std::shared_ptr<platform::NSManagedObjectModel> model,
                       const platform::Value& options = storeOptions(), platform::Error* error = nullptr) {
    Stack s;
    s.coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(std::move(model));
    platform::Error ignored;
    EXPECT_TRUE(s.coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", path, options,
                                                          error ? error : &ignored))
        << (error ? error : &ignored)->localizedDescription();
    s.context =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    s.context->setPersistentStoreCoordinator(s.coordinator);
    return s;
}

}  // namespace kestrin::test
