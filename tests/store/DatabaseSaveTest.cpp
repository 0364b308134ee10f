/*
 * Exercises saving a managed object context through EncFileManagement, along with finding an
 * item's category and copying a category between stores. Each test opens a store by name, inserts
 * entities straight into its context, then calls the shared file manager. A save answers twice:
 * through its return value and through a callback, and the two differ in time when the call comes
 * from another thread. Failures are also collected by ErrorManagement, whose recorded reports the
 * tests read back.
 */
#include <thread>

#include "platform/coredata/NSFetchRequest.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/CATEGORY.h"
#include "store/ContextKeyInteractionController.h"
#include "store/ContextKey.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/StoreDataModel.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

class DatabaseSaveTest : public StoreFilesTest {
protected:
    // Fetched while the fixture object is being built, so after the StoreFilesTest base is
    // constructed but before any SetUp runs.
    std::shared_ptr<EncFileManagement> files = Vault::app()->files();

    // The entity name comes from T itself, and the cast yields null when the inserted object is
    // not a T. The tests dereference the result directly, so T has to be the class registered for
    // its kEntityName.
    template <class T>
    static std::shared_ptr<T> insert(const std::shared_ptr<platform::NSManagedObjectContext>& context) {
        return std::dynamic_pointer_cast<T>(context->insertNewObjectForEntityForName(T::kEntityName));
    }
    static size_t count(const std::shared_ptr<platform::NSManagedObjectContext>& context, const char* entity) {
        return context->countForFetchRequest(platform::NSFetchRequest(entity)).value_or(999);
    }
};

TEST_F(DatabaseSaveTest, AContextWithoutChangesIsNotSavedAndNothingIsReported) {
    auto store = openStore("Save");
    // Two flags, because a callback that never ran and one that ran with false would otherwise
    // look the same.
    bool called = false, outcome = false;
    EXPECT_TRUE(files->saveDBInContext(store->moc(), [&](bool ok) { called = true, outcome = ok; }));
    EXPECT_TRUE(called);
    EXPECT_TRUE(outcome);
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(DatabaseSaveTest, ASaveAskedForOffTheMainThreadHappensLaterOnTheMainThread) {
    auto store = openStore("Save");
    insert<ITEM>(store->moc())->setITEM_ID(std::string("I-1"));
    // Starts as true so that the false expected below can only come from the call itself.
    bool answered = true;
    std::optional<bool> outcome;
    // The lambdas capture locals by reference. Joining the worker before reading answered orders
    // the two threads; the callback writes outcome later, while this function is still waiting for
    // it.
    std::thread worker([&] { answered = files->saveDBInContext(store->moc(), [&](bool ok) { outcome = ok; }); });
    worker.join();
    EXPECT_FALSE(answered);  // not saved yet
    EXPECT_TRUE(store->moc()->hasChanges());
    // The wait ends as soon as the callback has stored a value. It is an ASSERT because the next
    // line dereferences outcome.
    ASSERT_TRUE(settleUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_FALSE(store->moc()->hasChanges());
}

TEST_F(DatabaseSaveTest, AFailedSaveIsReportedToCallerAndUserAndTheChangesAreKept) {
    // A store opened read-only refuses every save.
    auto store = openStore("Save");
    platform::Value options = store->storeOptions();
    options.set(platform::NSReadOnlyPersistentStoreOption, platform::Value(true));
    // A second coordinator opens the same database file with the read-only option added, so the
    // insert into the new context succeeds and only the save is refused.
    auto coordinator = std::make_shared<platform::NSPersistentStoreCoordinator>(StoreDataModel::makeUserKestrin());
    ASSERT_TRUE(
        coordinator->addPersistentStoreWithType(platform::NSSQLiteStoreType, "", store->dataBasePath(), options));
    auto context =
        std::make_shared<platform::NSManagedObjectContext>(platform::NSManagedObjectContextConcurrencyType::MainQueue);
    context->setPersistentStoreCoordinator(coordinator);
    insert<ITEM>(context)->setITEM_ID(std::string("I-1"));

    std::optional<bool> outcome;
    EXPECT_FALSE(files->saveDBInContext(context, [&](bool ok) { outcome = ok; }));
    // An empty optional does not equal false, so this also fails if the callback was never called.
    EXPECT_EQ(outcome, false);
    EXPECT_TRUE(context->hasChanges());  // nothing entered is lost
    ASSERT_EQ(reportsWithContext("save DB"), 1u);
    const auto report = ErrorManagement::recordedReports().back();
    EXPECT_EQ(report.kind, ErrorManagement::Kind::CriticalError);
    // rfind with position 0 can match only at the start, which makes this a prefix test; whatever
    // follows the prefix is left open.
    EXPECT_EQ(report.message.rfind("save DB : ", 0), 0u);
}

TEST_F(DatabaseSaveTest, TheCategoryOfAnItemIsFoundByItsIdentifier) {
    auto store = openStore("Save");
    auto category = insert<CATEGORY>(store->moc());
    category->setcategoryId(std::string("CAT-1"));
    insert<CATEGORY>(store->moc())->setcategoryId(std::string("CAT-2"));
    auto item = insert<ITEM>(store->moc());
    // CAT_NAME holds the categoryId of the category, not its NAME. CAT-1 must select the first of
    // two categories, while the unknown CAT-X and an absent value both give null.
    item->setCAT_NAME(std::string("CAT-1"));
    EXPECT_EQ(files->getCatForItem(*item), category);
    item->setCAT_NAME(std::string("CAT-X"));
    EXPECT_EQ(files->getCatForItem(*item), nullptr);
    item->setCAT_NAME(std::nullopt);
    EXPECT_EQ(files->getCatForItem(*item), nullptr);
}

TEST_F(DatabaseSaveTest, ACategoryCopiedIntoAnotherStoreBringsItsDevicesKeyRecord) {
    setMainPasswordType(kPasswordType);
    // The key of DEV-A has to be available before the encryption below, which names that device.
    unlockWithKeys({{"DEV-A", "A-data-key-0123456789abcdefghijk"}});
    auto source = openStore("Source");
    auto target = openStore("Target");
    auto model = insert<CATEGORY>(source->moc());
    model->setcategoryId(std::string("CAT-1"));
    model->setNAME(std::string("Cards"));
    model->setENCRYPT_DEVICE(std::string("DEV-A"));
    model->setENC_PASSWORD(files->encryptStringForDeviceRef("category secret", "DEV-A"));
    model->setcreationDate(platform::Date::fromTimeIntervalSince1970(1.5e9));

    auto copy = files->createCategoryIntoDBContext(target->moc(), *target, *model);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->categoryId(), model->categoryId());
    EXPECT_EQ(copy->NAME(), "Cards");
    // The secret is copied without being encrypted again, so the target store can read it only
    // with the key record of DEV-A. That is why the record is looked for afterwards, both through
    // the controller and as a file on disk.
    EXPECT_EQ(copy->ENC_PASSWORD(), model->ENC_PASSWORD());  // still the model device's ciphertext
    EXPECT_EQ(copy->creationDate(), model->creationDate());
    EXPECT_EQ(copy->managedObjectContext(), target->moc());
    EXPECT_TRUE(ContextKeyInteractionController::contextKeyForDeviceID("DEV-A", *target));
    EXPECT_TRUE(file_information::fileExist(target->dataKeyDirectory() / "DEV-A.plist"));
}

}  // namespace
}  // namespace kestrin::test
