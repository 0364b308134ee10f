/*
 * Exercises how changed files of a shared store are carried into the database and announced. A
 * typical test alters device A's tree, passes the changed URL to FileChanges and drains the main
 * queue, then compares the database and the recorded notifications with the tree. A folder that
 * exists is applied, and a missing one is treated as a deletion. Further tests cover batched
 * saving, the classification of URLs, the reconciliation of whole folders and the file objects
 * that import a tree directly. Queued changes may not be checked before the queue has been
 * drained.
 */
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "store/CATEGORY+File_Representation.h"
#include "store/ContextFileObject.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ContextSaveBatch.h"
#include "store/ITEM+File_Representation.h"
#include "store/ItemFileObject.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;

constexpr const char* kCat = "C0FFEE00-0000-4000-8000-000000000001";
constexpr const char* kItem = "1TEM0000-0000-4000-8000-000000000001";
constexpr const char* kOtherItem = "1TEM0000-0000-4000-8000-000000000002";

// A store shared by two devices: device B writes the tree, the tree reaches
// device A's copy of the store (as a synchronisation engine delivers it) and
// device A applies it to its database.
class FileChangesTest : public StoreRegistryTest {
protected:
    // Device B's tree is written before the switch to device A, so A starts with the files in
    // place and an empty database.
    void SetUp() override {
        StoreRegistryTest::SetUp();
        writeTreeOnDeviceB();
        switchToDevice("deviceA");
        ContextObjectFactory::resetSharedInstance();
        store = openStore("DropboxSHARED");
        deliver();
        unlockWithKeys({{"DEVICE-A", "0123456789abcdef0123456789abcdef"}});
        // Registered last, so that nothing posted during set-up is recorded. An empty name
        // receives notifications of any name, hence the filter: the prefix "change" covers
        // changeOnCategory and changeOnItem, and the others are named one by one.
        observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            "", nullptr, [this](const platform::NSNotification& note) {
                if (note.name.rfind("change", 0) == 0 || note.name == FileChanges::kCategoryDeleted ||
                    note.name == FileChanges::kItemHasBeenDeleted || note.name == FileChanges::kTriggerKVOOnItem)
                    notes.push_back(note);
            });
    }
    void TearDown() override {
        // The callback holds a pointer to the fixture, so it is released before the base class is
        // torn down.
        observer.reset();
        StoreRegistryTest::TearDown();
    }

    // Makes two items in one category, the first a favourite, which later tests use to watch an
    // attribute arrive and vanish. The rows are also written out as forms, because files are what
    // device A receives.
    void writeTreeOnDeviceB() {
        switchToDevice("deviceB");
        auto b = openStore("DropboxSHARED");
        auto category = addCategory(*b, kCat, 1);
        auto item = addItem(*b, kItem, kCat, true);
        auto other = addItem(*b, kOtherItem, kCat);
        save(*b);
        writeForm(*b, File_Representation::toDictionary(*category), *file_structure::URLForCategoryInfo(kCat, *b));
        writeForm(*b, File_Representation::toDictionary(*item),
                  *file_structure::URLForItem(kItem, kCat, FileTypeItemInfo, *b));
        writeForm(*b, File_Representation::toDictionary(*other),
                  *file_structure::URLForItem(kOtherItem, kCat, FileTypeItemInfo, *b));
        // Kept as a path, because the store object goes out of scope here while deliver still
        // needs its files.
        treeB = b->contextRootDirectoryPath();
    }

    static void writeForm(ContextObject& store, const Value& form, const fs::path& url) {
        bool ok = false;
        store.writeDictionnary(form, url, [&](bool done) { ok = done; });
        ASSERT_TRUE(ok) << url;
    }

    // The tree of device B reaches device A's copy of the store.
    void deliver() {
        // Merges into A's tree: files of the same name are replaced, and whatever else A has
        // stays.
        fs::copy(treeB, store->contextRootDirectoryPath(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    fs::path categoryDir() const { return store->contextRootDirectoryPath() / (std::string("c_") + kCat); }
    fs::path itemDir(const char* id = kItem) const { return categoryDir() / (std::string("i_") + id); }

    // The analysis leaves work on the queue. Draining it makes the database and the notes final
    // before the caller checks them.
    void apply(const fs::path& url) {
        FileChanges::analyseChangeAtURL(store, url);
        drainMainQueue();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& note : notes) out.push_back(note.name);
        return out;
    }

    // Both counts come from device A's database and not from its folders, so they show what has
    // been applied.
    size_t items() const { return ContextManagement::sharedInstance()->itemCountInContext(*store, nullptr); }
    size_t categories() const { return store->catICs().size(); }

    fs::path treeB;
    std::shared_ptr<ContextObject> store;
    std::shared_ptr<platform::NotificationObserver> observer;
    std::vector<platform::NSNotification> notes;
};

TEST_F(FileChangesTest, ATreeWrittenByAnotherDeviceIsApplied) {
    // The files have been delivered, but they do not reach the database until a change is
    // analysed.
    EXPECT_EQ(categories(), 0u);
    apply(categoryDir());
    ASSERT_EQ(categories(), 1u);
    EXPECT_EQ(store->catICs()[0]->NAME(), std::string("Category ") + kCat);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].name, "changeOnCategory");
    EXPECT_EQ(notes[0].userInfo["changeType"].stringOr(), "update");
    EXPECT_EQ(notes[0].userInfo["catList"], Value(Value::Array{Value(kCat)}));

    notes.clear();
    apply(itemDir());
    auto item = ContextManagement::sharedInstance()->itemInContextWithItemID(*store, kItem);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->CAT_NAME(), kCat);
    EXPECT_EQ(item->IS_FAVORITE(), "Y");
    // An item posts two notifications: changeOnItem carries a list of ids, triggerKVOOnItem a
    // single id.
    EXPECT_EQ(names(), (std::vector<std::string>{"changeOnItem", "triggerKVOOnItem"}));
    EXPECT_EQ(notes[0].userInfo["itemChangeType"].stringOr(), "itemChangeUpdateiCloud");
    EXPECT_EQ(notes[0].userInfo["itemList"], Value(Value::Array{Value(kItem)}));
    EXPECT_EQ(notes[1].userInfo["itemID"].stringOr(), kItem);

    // The same files again: nothing changed, nothing posted.
    notes.clear();
    apply(itemDir() / "item-info.plist");
    apply(categoryDir() / "category-info.plist");
    EXPECT_TRUE(notes.empty());
    // A new category icon is a change even when the form is the same.
    writeFile(categoryDir() / "categoryIcon", "png");
    apply(categoryDir() / "categoryIcon");
    EXPECT_EQ(names(), std::vector<std::string>{"changeOnCategory"});
}

TEST_F(FileChangesTest, UpdatesAndDeletionsFollowTheTree) {
    apply(categoryDir());
    apply(itemDir());
    apply(itemDir(kOtherItem));
    ASSERT_EQ(items(), 2u);

    // Another device changes the item.
    auto form = *platform::PropertyList::readFile(itemDir() / "item-info.plist");
    // A key missing from the form clears the attribute, so the mark goes from "Y" to no value.
    form.erase("IS_FAVORITE");
    ASSERT_TRUE(
        platform::PropertyList::writeFile(form, itemDir() / "item-info.plist", platform::PropertyList::Format::XML));
    notes.clear();
    apply(itemDir() / "item-info.plist");
    EXPECT_EQ(ContextManagement::sharedInstance()->itemInContextWithItemID(*store, kItem)->IS_FAVORITE(), std::nullopt);
    EXPECT_EQ(names(), (std::vector<std::string>{"changeOnItem", "triggerKVOOnItem"}));

    // ... and deletes it.
    notes.clear();
    // The folder is removed before the change is analysed, since its absence is what marks the
    // change as a deletion.
    fs::remove_all(itemDir());
    apply(itemDir());
    EXPECT_EQ(items(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"itemHasBeenDeleted", "changeOnItem"}));
    EXPECT_EQ(notes[0].userInfo["itemID"].stringOr(), kItem) << "a screen tells its own item by it";
    EXPECT_EQ(notes[1].userInfo["itemChangeType"].stringOr(), "itemChangeDeleteiCloud");

    // An item the database never had: only "itemHasBeenDeleted".
    notes.clear();
    // No such folder exists, so this takes the deletion path. No row is removed, so there is no
    // list change to announce.
    apply(categoryDir() / "i_NEVER-KNOWN");
    EXPECT_EQ(names(), std::vector<std::string>{"itemHasBeenDeleted"});
    EXPECT_EQ(notes[0].userInfo["itemID"].stringOr(), "NEVER-KNOWN");

    // The whole category goes, with its items.
    notes.clear();
    // The second item is still in the database and goes with its category: the count drops from 1
    // to 0 without an item notification of its own.
    fs::remove_all(categoryDir());
    apply(categoryDir());
    EXPECT_EQ(categories(), 0u);
    EXPECT_EQ(items(), 0u);
    EXPECT_EQ(names(), (std::vector<std::string>{"categoryDeleted", "changeOnCategory"}));
    EXPECT_EQ(notes[1].userInfo["changeType"].stringOr(), "delete");
}

TEST_F(FileChangesTest, WhileLockedTheDatabaseFollowsButNothingIsAnnounced) {
    // Forms carry encrypted values, so they can be applied without the data key. The change
    // notifications are held back while locked, but itemHasBeenDeleted is still posted.
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    apply(categoryDir());
    apply(itemDir());
    EXPECT_EQ(categories(), 1u);
    EXPECT_EQ(items(), 1u);
    EXPECT_TRUE(notes.empty());
    fs::remove_all(itemDir());
    apply(itemDir());
    EXPECT_EQ(items(), 0u);
    EXPECT_EQ(names(), std::vector<std::string>{"itemHasBeenDeleted"});
}

TEST_F(FileChangesTest, ListRefreshCanBeHeldBack) {
    // Holds back changeOnCategory and changeOnItem, while the database is updated as usual and
    // triggerKVOOnItem still goes out.
    store->setIsCategoryListRefreshAllowed(false);
    apply(categoryDir());
    apply(itemDir());
    EXPECT_EQ(items(), 1u);
    EXPECT_EQ(names(), std::vector<std::string>{"triggerKVOOnItem"});
}

// Changes applied while a batch is open are saved once, behind all of them,
// and announced after that save, in the order they were applied.
TEST_F(FileChangesTest, ABatchSavesOnceBehindItsChangesAndThenAnnounces) {
    // Optional, so that a block that never ran can be told apart from one that found nothing
    // unsaved.
    std::optional<bool> unsavedBeforeTheBatchSaves;
    std::vector<bool> unsavedAtAnnouncement;
    auto probe = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "", nullptr, [&](const platform::NSNotification& note) {
            if (note.name.rfind("change", 0) == 0) unsavedAtAnnouncement.push_back(store->moc()->hasChanges());
        });
    {
        // The end of this scope queues the batch's save, so the probing block has to be queued
        // inside the scope to run before it.
        ContextSaveBatch batch(store);
        FileChanges::analyseChangeAtURL(store, categoryDir());
        FileChanges::analyseChangeAtURL(store, itemDir());
        // Queued behind the changes and before the batch's save.
        store->moc()->performBlock([&] { unsavedBeforeTheBatchSaves = store->moc()->hasChanges(); });
    }
    drainMainQueue();
    EXPECT_EQ(unsavedBeforeTheBatchSaves, true);
    EXPECT_FALSE(store->moc()->hasChanges());
    EXPECT_EQ(categories(), 1u);
    EXPECT_EQ(items(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"changeOnCategory", "changeOnItem", "triggerKVOOnItem"}));
    // The two values belong to changeOnCategory and changeOnItem; triggerKVOOnItem lacks the
    // prefix and adds none. False means that the save had already happened.
    EXPECT_EQ(unsavedAtAnnouncement, std::vector<bool>(2, false));

    // Without a batch every change saves on its own.
    std::optional<bool> unsavedWithoutABatch;
    FileChanges::analyseChangeAtURL(store, itemDir(kOtherItem));
    // Queued directly behind the change, so finding nothing unsaved means that the change saved
    // itself.
    store->moc()->performBlock([&] { unsavedWithoutABatch = store->moc()->hasChanges(); });
    drainMainQueue();
    EXPECT_EQ(unsavedWithoutABatch, false);
    EXPECT_EQ(items(), 2u);
}

// A change that joined a batch but reaches the context after the batch's
// save (queued from another thread meanwhile) saves on its own.
TEST_F(FileChangesTest, AChangeLateForItsBatchSavesOnItsOwn) {
    std::shared_ptr<ContextSaveBatch::Pending> pending;
    {
        ContextSaveBatch batch(store);
        pending = ContextSaveBatch::openFor(*store);
        // A batch opened while another is open joins it, so openFor still returns the same pending
        // object.
        ContextSaveBatch joined(store);
        EXPECT_EQ(ContextSaveBatch::openFor(*store), pending);
    }
    EXPECT_EQ(ContextSaveBatch::openFor(*store), nullptr);
    ASSERT_TRUE(pending);
    // Runs the batch's save, after which anything handed to the pending object is late.
    drainMainQueue();
    apply(categoryDir());
    addItem(*store, "1TEM0000-0000-4000-8000-000000000003", kCat);
    ASSERT_TRUE(store->moc()->hasChanges());
    bool ran = false;
    // The flag becomes true only if the callback runs before saveThen returns and finds the row
    // added above already saved.
    pending->saveThen(store, [&] { ran = !store->moc()->hasChanges(); });
    EXPECT_TRUE(ran);
}

TEST_F(FileChangesTest, ItemsWaitForTheDocumentsTheyName) {
    apply(categoryDir());
    auto form = *platform::PropertyList::readFile(itemDir() / "item-info.plist");
    // The form now promises a background that has not arrived, so the first attempt creates no
    // row.
    form.set("HAS_CUSTOM_BACKGROUND", Value(true));
    ASSERT_TRUE(
        platform::PropertyList::writeFile(form, itemDir() / "item-info.plist", platform::PropertyList::Format::XML));
    apply(itemDir());
    EXPECT_EQ(items(), 0u);
    writeFile(itemDir() / "icon", "png");
    // The icon has arrived, but the form now names a file as well, so the item has to wait again.
    form.set("ENC_FILE_NAME", Value(platform::toBytes("name")));
    ASSERT_TRUE(
        platform::PropertyList::writeFile(form, itemDir() / "item-info.plist", platform::PropertyList::Format::XML));
    apply(itemDir() / "icon");
    EXPECT_EQ(items(), 0u);
    writeFile(itemDir() / "file", "document");
    // The last document arrives, and its own URL is enough to get the whole item applied.
    apply(itemDir() / "file");
    EXPECT_EQ(items(), 1u);
}

TEST_F(FileChangesTest, ChangedURLsAreClassifiedByTheirPlaceInTheTree) {
    using namespace FileChanges;
    const fs::path root = store->contextRootDirectoryPath();
    // Holds one URL and the expected answers, in the order of the checks in the loop. The answers
    // do not exclude each other: an item folder also lies at the first level of its category.
    struct Case {
        fs::path url;
        bool category, item, categoryLevel, document, key;
    };
    // c_X shows that the prefix alone does not make a category, and DEVICE.txt that a key file
    // needs its .plist ending as well as the right folder.
    const Case cases[] = {
        {root / "c_ABCD", true, false, false, false, false},
        {root / "c_X", false, false, false, false, false},
        {root / "c_ABCD" / "i_1234", false, true, true, false, false},
        // Folder URLs may end with a separator.
        {root / "c_ABCD" / "", true, false, false, false, false},
        {root / "c_ABCD" / "i_1234" / "", false, true, true, false, false},
        {root / "c_ABCD" / "categoryIcon", false, false, true, false, false},
        {root / "c_ABCD" / "i_1234" / "file2", false, false, false, true, false},
        {root / "c_ABCD" / "i_1234" / "other", false, false, false, false, false},
        {store->dataKeyDirectory() / "DEVICE.plist", false, false, false, false, true},
        {store->dataKeyDirectory() / "DEVICE.txt", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isURLaCategory(c.url), c.category) << c.url;
        EXPECT_EQ(isURLanItemDirectory(c.url), c.item) << c.url;
        EXPECT_EQ(isURLAtFirstLevelinACategoryDirectory(c.url), c.categoryLevel) << c.url;
        EXPECT_EQ(isURLanItemDocument(c.url), c.document) << c.url;
        EXPECT_EQ(isURLaContextKey(c.url), c.key) << c.url;
    }
    EXPECT_EQ(categoryOrItemIDForUrl(root / "c_ABCD" / "i_1234"), "1234");
    EXPECT_EQ(categoryIDForItemUrl(root / "c_ABCD" / "i_1234"), "ABCD");
    // An empty last component makes the path end in a separator and leaves its filename empty; the
    // ids must come out the same.
    EXPECT_EQ(categoryOrItemIDForUrl(root / "c_ABCD" / "i_1234" / ""), "1234");
    EXPECT_EQ(categoryIDForItemUrl(root / "c_ABCD" / "i_1234" / ""), "ABCD");
    EXPECT_TRUE(isCategoryIconFile(std::string("IMG_UUID/abc.png")));
    EXPECT_FALSE(isCategoryIconFile(std::string("IconCategory_Computer.png")));
    EXPECT_TRUE(inScopeURL(root / "c_ABCD"));
    EXPECT_EQ(contextRelativePathForFile(*store, (store->directoryPath() / "RootUserDocument").string()),
              "/RootUserDocument");

    // An item folder is an item change, not a category change.
    apply(categoryDir());
    notes.clear();
    apply(itemDir());
    // The folder also passes the first-level check for categories, so the item check has to take
    // precedence.
    EXPECT_EQ(names().front(), "changeOnItem");
}

TEST_F(FileChangesTest, FullReconciliationAppliesAndPrunes) {
    // A category the tree no longer has.
    addCategory(*store, "GONE", 5);
    addItem(*store, "GONE-ITEM", "GONE");
    save(*store);
    // GONE has rows but no folder, so the full run removes it together with its item, while the
    // delivered category has a folder and is created.
    FileChanges::startSynchCategoriesAndItems(store);
    drainMainQueue();
    ASSERT_EQ(categories(), 1u);
    EXPECT_EQ(store->catICs()[0]->categoryId(), kCat);
    EXPECT_EQ(ContextManagement::sharedInstance()->itemInContextWithItemID(*store, "GONE-ITEM"), nullptr);

    // Items of the category: applied, and those without a folder pruned.
    addItem(*store, "STALE", kCat);
    save(*store);
    // The tree has folders for two items and none for STALE, so two items remain.
    FileChanges::synchronizeItemsInCategoryAtURL(store, categoryDir());
    drainMainQueue();
    EXPECT_EQ(items(), 2u);
    EXPECT_EQ(ContextManagement::sharedInstance()->itemInContextWithItemID(*store, "STALE"), nullptr);
}

TEST_F(FileChangesTest, AReconciliationThatCannotListTheTreeDeletesNothing) {
    apply(categoryDir());
    apply(itemDir());
    addCategory(*store, "LOCAL-ONLY", 2);
    save(*store);
    // The root is unreadable as a folder.
    const fs::path root = store->contextRootDirectoryPath();
    // A plain file in place of the root makes listing fail. A failure must not be taken for an
    // empty tree, or both categories and the item would be pruned.
    fs::remove_all(root);
    writeFile(root, "not a folder");
    FileChanges::startSynchCategoriesAndItems(store);
    drainMainQueue();
    EXPECT_EQ(categories(), 2u);
    EXPECT_EQ(items(), 1u);
    FileChanges::synchronizeItemsInCategoryAtURL(store, root / "c_MISSING");
    drainMainQueue();
    EXPECT_EQ(items(), 1u);
}

TEST_F(FileChangesTest, DuplicatedItemIdentifiersAreSplitAndTheFileAppliedAfresh) {
    apply(categoryDir());
    addItem(*store, kItem, kCat);
    addItem(*store, kItem, kCat);
    save(*store);
    // Two rows share the id. The count rises from 2 to 3 because both are kept and the file yields
    // a row of its own.
    apply(itemDir());
    EXPECT_EQ(items(), 3u);
    EXPECT_TRUE(ContextManagement::sharedInstance()->itemInContextWithItemID(*store, kItem));
}

TEST_F(FileChangesTest, AStoreWithoutContextIgnoresChanges) {
    // Asking by name gives a store without an open context here. It is tried with an existing
    // folder and then with a missing one, so that neither applying nor deleting goes through.
    auto closed = ContextObject::contextWithName("DropboxSHARED");
    FileChanges::analyseChangeAtURL(closed, itemDir());
    fs::remove_all(itemDir());
    FileChanges::analyseChangeAtURL(closed, itemDir());
    drainMainQueue();
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(items(), 0u);
}

TEST_F(FileChangesTest, FileObjectsImportAWholeTree) {
    auto tree = ContextFileObject::fileObjectAtURL(store->contextRootDirectoryPath(), store);
    ASSERT_TRUE(tree);
    EXPECT_EQ(ContextFileObject::fileObjectAtURL(store->directoryPath() / "missing", store), nullptr);
    ASSERT_EQ(tree->categoryFileObjects().size(), 1u);
    // Imports the category and both items in one call; the results are checked without draining
    // the queue.
    tree->updateOrCreateInDBWithNotification(false);
    EXPECT_EQ(categories(), 1u);
    EXPECT_EQ(items(), 2u);
    EXPECT_TRUE(notes.empty());

    // With notification, one item changed from its files.
    auto form = *platform::PropertyList::readFile(itemDir() / "item-info.plist");
    form.set("IS_FAVORITE", Value("N"));
    ASSERT_TRUE(
        platform::PropertyList::writeFile(form, itemDir() / "item-info.plist", platform::PropertyList::Format::XML));
    auto item = ItemFileObject::fileObjectAtURL(itemDir(), store);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemID(), kItem);
    EXPECT_EQ(item->catID(), kCat);
    // Passing true turns the announcements on, and the item posts the same pair as one applied
    // through analyseChangeAtURL.
    item->updateOrCreateInDBWithNotification(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"changeOnItem", "triggerKVOOnItem"}));
    EXPECT_EQ(ItemFileObject::fileObjectAtURL(categoryDir(), store), nullptr);
}

}  // namespace
}  // namespace kestrin::test
