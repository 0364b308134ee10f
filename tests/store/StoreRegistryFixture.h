/*
 * Gives store tests a process whose shared instances are reset around each test, and helpers that
 * insert category and item records into a store's managed object context. The insert helpers only
 * change the context, so a test calls save when the records must reach the database. Recording
 * kinds registered here write to the fixture's one log, which lets a test read their calls
 * together. A derived fixture has to run this SetUp before it configures shared instances of its
 * own.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "crypto/CoreSingletons.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/CATEGORY.h"
#include "store/ContextObjectFactory.h"
#include "store/ITEM.h"
#include "tests/store/RecordingRemoteStore.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {

// A fresh device with no store open and no remote kind or temporary key known
// to the factory; helpers that put records into a store.
class StoreRegistryTest : public StoreFilesTest {
protected:
    void SetUp() override {
        StoreFilesTest::SetUp();
        CoreSingletons::resetForTesting();
    }
    void TearDown() override {
        // The order of SetUp is reversed: the shared instances go first, while what the base
        // fixture set up is still there.
        CoreSingletons::resetForTesting();
        StoreFilesTest::TearDown();
    }

    static std::shared_ptr<CATEGORY> addCategory(ContextObject& store, const std::string& id, double order = 0,
                                                 std::optional<bool> protectedFlag = std::nullopt,
                                                 bool withPassword = false) {
        auto category =
            std::dynamic_pointer_cast<CATEGORY>(store.moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        category->setcategoryId(id);
        category->setNAME("Category " + id);
        category->setORDER(order);
        // An absent flag is passed on as absent, so a test can tell "not set" from an explicit
        // false.
        category->setIS_MASTER_CODE_PROTECTED(protectedFlag);
        if (withPassword) category->setENC_PASSWORD(platform::toBytes("sealed"));
        return category;
    }

    static std::shared_ptr<ITEM> addItem(ContextObject& store, const std::string& id, const std::string& categoryID,
                                         bool favourite = false, const std::string& xib = "Standard",
                                         double order = 0) {
        auto item = std::dynamic_pointer_cast<ITEM>(store.moc()->insertNewObjectForEntityForName(ITEM::kEntityName));
        item->setITEM_ID(id);
        // This is the id given to addCategory, not the "Category ..." display name, and it links
        // the item to its category.
        item->setCAT_NAME(categoryID);
        item->setXIB_NAME(xib);
        item->setSTATUS(1);
        item->setALL_ORDER(order);
        // A non-favourite item keeps the field unset; no "N" is written.
        if (favourite) item->setIS_FAVORITE(std::string("Y"));
        return item;
    }

    static void save(ContextObject& store) {
        platform::Error error;
        // A failed assertion returns from this helper only, so the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(store.moc()->save(&error)) << error.localizedDescription();
    }

    // A recording kind registered with the factory under its prefix.
    std::shared_ptr<RecordingKind> registerKind(const std::string& prefix) {
        auto kind = std::make_shared<RecordingKind>(prefix, log);
        ContextObjectFactory::registerRemoteKind(prefix, kind);
        return kind;
    }

    std::shared_ptr<RemoteLog> log = std::make_shared<RemoteLog>();
};

}  // namespace kestrin::test
