#pragma once

#include <filesystem>
#include <memory>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/StoreDataModel.h"
#include "tests/support/StoreFolderTest.h"
#include "tests/support/StoreStack.h"

namespace kestrin::test {

// A store of one of the two models in a fresh device folder, opened as the
// app opens its stores (automatic migration, journal mode DELETE).
class StoreTest : public StoreFolderTest {
protected:
    static platform::Value options() { return storeOptions(); }

    std::shared_ptr<platform::NSManagedObjectContext> open(std::shared_ptr<platform::NSManagedObjectModel> model,
                                                           const std::string& file) {
        return openStack(storesFolder() / file, std::move(model)).context;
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
