// The older synchronisation's documents applied to a store: device A is a
// peer process writing into the cloud container, device B this process, each
// with its own device folder, sharing one cloud folder. B's manager applies
// the documents of its copy of the container to B's store.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "store/ContextManagement.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/CustomBackgroundDocument.h"
#include "sync/icloud-dropbox/CustomBackgroundDocumentDelegate.h"
#include "sync/icloud-dropbox/CustomDocumentFile.h"
#include "sync/icloud-dropbox/CustomDocumentFileDelegate.h"
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"
#include "tests/platform/ubiquity/UbiquityPeerDevice.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"

namespace kestrin::test {
namespace document_sync {

namespace fs = std::filesystem;
using platform::Value;
using Manager = iCloudSynchronisationManager;

constexpr const char* kCategoryID = "CA7E6021-0000-4000-8000-0000000000A1";
constexpr const char* kItemID = "17E30000-0000-4000-8000-0000000000B1";
constexpr const char* kStaleCategoryID = "CA7E6021-0000-4000-8000-0000000000A9";
constexpr const char* kStaleItemID = "17E30000-0000-4000-8000-0000000000B9";

// The identifier lives in the folder name alone: "c_" plus the category's, and inside it "i_" plus
// the item's. The forms below either leave it out or carry a different one.
std::string categoryFolder(const std::string& id = kCategoryID) { return "RootUserDocument/c_" + id; }
std::string itemFolder() { return categoryFolder() + "/i_" + kItemID; }

// A property list on one line, as the peer writes the rest of a command line.
std::string plistLine(const Value& value) {
    const auto bytes = platform::PropertyList::write(value, platform::PropertyList::Format::XML);
    std::string text(bytes.begin(), bytes.end());
    // A line break would end the peer's command early. Breaks and tabs inside a string value are
    // lost too, so the forms must not contain them; byte values are written as base64, where white
    // space does not matter.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t'; });
    return text;
}

Value categoryForm(const std::string& name) {
    Value form;
    form.set("class", Value("CATEGORY"));
    form.set("NAME", Value(name));
    form.set("ORDER", Value(3.0));
    return form;
}

Value itemForm(const std::string& xib = "Standard") {
    Value form;
    form.set("class", Value("ITEM"));
    // Differs from the folder's identifier on purpose, so a test can tell which of the two the
    // manager used.
    form.set("ITEM_ID", Value("ANOTHER-ID-IN-THE-FORM"));
    form.set("XIB_NAME", Value(xib));
    form.set("STATUS", Value(1.0));
    // Naming a document ties the form to the "file" beside it: the item must not be made while
    // that file cannot be fetched.
    form.set("ENC_FILE_NAME", Value(platform::toBytes("sealed scan.jpg")));
    return form;
}

// Holds both devices for a test: peer is A, driven by text commands, and agent is B's side of the
// shared cloud folder. The manager under test writes to store and fetches files through
// downloadOnB, so a test can follow a document from A's write to B's record.
class iCloudDocumentSynchronisationTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        // If this fails, GoogleTest skips the test body but still runs TearDown, which is why
        // TearDown checks manager and agent for null.
        ASSERT_TRUE(startUbiquityTwoDevices(root(), network, agent, peer));
        store = openStore("iCloudLEGACY");
        manager = std::make_unique<Manager>(Manager::KeyFolder{}, Manager::KeyServices{},
                                            [this](const fs::path& url) { return downloadOnB(url); });
        manager->setMoc(store->moc());
        manager->setFileRootDir(agent->containerURL() / "RootUserDocument");
    }
    // The order matters. Queued operations may still use the store or call back into downloadOnB,
    // which needs the agent, so the queue is drained first, then the manager goes, and the agent
    // and the store are released after it.
    void TearDown() override {
        if (manager) {
            EXPECT_TRUE(settleUntil([&] { return manager->workingFileQueue().operationCount() == 0; }));
        }
        manager.reset();
        peer.reset();
        if (agent) agent->stop();
        agent.reset();
        store.reset();
        StoreRegistryTest::TearDown();
    }

    // Sends one command and waits for the peer's answer, so A's step has finished before the test
    // goes on. The command is printed if no answer comes.
    void onA(const std::string& command, const std::string& answer) {
        peer->send(command);
        ASSERT_TRUE(peer->waitForLine(answer).has_value()) << command;
    }
    // A writes the file and waits until the service holds it.
    void writeOnA(const std::string& path, const std::string& text) {
        onA("write " + path + " " + text, "written");
        onA("uploaded " + path, "uploaded");
    }
    fs::path onB(const std::string& path) const { return agent->containerURL() / path; }
    bool inStepOnB(const std::string& path) const { return isInStepOnDevice(*agent, path); }
    // B asks for the file's latest version and waits for it, with a bound:
    // on the main thread by running the main queue, elsewhere on the agent's
    // change announcements. A file the service does not hold is refused.
    bool downloadOnB(const fs::path& url) {
        // The agent lists files by their path below the container, so the container's part is cut
        // off: "<container>/RootUserDocument/c_1/file" becomes "RootUserDocument/c_1/file".
        const std::string path = url.lexically_relative(agent->containerURL()).string();
        // A copy that already matches needs no request. A test that expects a newer version must
        // therefore first wait until B has noticed that its copy is out of date.
        if (inStepOnB(path)) return true;
        if (!agent->startDownloadingUbiquitousItemAtURL(url)) return false;
        // Blocking the main thread would also hold up the work queued on it, so here the wait has
        // to keep that queue running.
        if (std::this_thread::get_id() == mainThread) return settleUntil([&] { return inStepOnB(path); });
        std::mutex mutex;
        std::condition_variable changed;
        auto token = agent->observeChanges([&] {
            // Taking the mutex keeps an announcement from falling between the waiter's check and
            // its sleep, where the wake-up would be lost.
            std::lock_guard lock(mutex);
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so a download that ended before the
        // observer was added is still seen. After 20 seconds the result is whatever the last test
        // of the condition gives. The token is declared after the mutex and the condition variable
        // its callback uses, so it is destroyed before them.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return inStepOnB(path); });
    }
    // B knows of the files the service holds.
    void knownOnB(const std::vector<std::string>& paths) {
        // A download of a file the service is not known to hold is refused, so tests call this
        // between A's upload and B's first download.
        ASSERT_TRUE(settleUntil([&] {
            const auto known = agent->knownFiles();
            return std::all_of(paths.begin(), paths.end(), [&](const auto& path) { return known->count(path) > 0; });
        }));
    }
    // Category updates and the full pass can leave work on the manager's queue, so the store is
    // read only after it has emptied.
    void settleQueue() {
        ASSERT_TRUE(settleUntil([&] { return manager->workingFileQueue().operationCount() == 0; }));
    }

    std::shared_ptr<CATEGORY> category(const std::string& id) const { return manager->catFromDBWithID(id); }
    std::shared_ptr<ITEM> item(const std::string& id) const { return manager->itemFromDBWithID(id); }

    std::shared_ptr<std::atomic<bool>> network;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::unique_ptr<PeerProcess> peer;
    std::shared_ptr<ContextObject> store;
    std::unique_ptr<Manager> manager;
    // Set when the fixture is built, on the thread that runs the test. downloadOnB compares
    // against it to choose its way of waiting, as the manager may call it from a queue thread.
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(iCloudDocumentSynchronisationTest, DocumentsWrittenOnAReachBsStoreAndWhatAIsWithoutLeavesIt) {
    // B knows a category and an item that A's container does not hold.
    addCategory(*store, kStaleCategoryID, 1);
    addItem(*store, kStaleItemID, kStaleCategoryID);
    save(*store);

    writeOnA(categoryFolder() + "/category-info.plist", plistLine(categoryForm("Travel")));
    writeOnA(itemFolder() + "/item-info.plist", plistLine(itemForm()));
    writeOnA(itemFolder() + "/file", "sealed scan");
    knownOnB({categoryFolder() + "/category-info.plist", itemFolder() + "/item-info.plist", itemFolder() + "/file"});
    // Only the two forms are fetched here. The item's "file" is left out, so finding it in step
    // later shows that the manager asked for it through its download callback.
    for (const auto& path : {categoryFolder() + "/category-info.plist", itemFolder() + "/item-info.plist"})
        ASSERT_TRUE(downloadOnB(onB(path))) << path;

    manager->startSynchCategoriesAndItems();
    settleQueue();
    ASSERT_TRUE(category(kCategoryID));
    EXPECT_EQ(category(kCategoryID)->NAME(), "Travel");
    ASSERT_TRUE(item(kItemID));
    // The identifiers come from the folders, never from the forms.
    EXPECT_FALSE(item("ANOTHER-ID-IN-THE-FORM"));
    // CAT_NAME holds the category's identifier, not its title, so it is compared with kCategoryID
    // and not with "Travel".
    EXPECT_EQ(item(kItemID)->CAT_NAME(), kCategoryID);
    // The document the form names was brought to B before the item was made.
    EXPECT_TRUE(inStepOnB(itemFolder() + "/file"));
    // Neither stale record has a folder in the container, so the full pass has to drop both the
    // category and the item.
    EXPECT_FALSE(category(kStaleCategoryID));
    EXPECT_FALSE(item(kStaleItemID));

    // A renames the category; then A's item goes.
    writeOnA(categoryFolder() + "/category-info.plist", plistLine(categoryForm("Trips")));
    // Wait until B sees that its copy is old. Without this, downloadOnB could find the earlier
    // version still in step and return at once, and the update would read "Travel" again.
    ASSERT_TRUE(settleUntil([&] { return !inStepOnB(categoryFolder() + "/category-info.plist"); }));
    ASSERT_TRUE(downloadOnB(onB(categoryFolder() + "/category-info.plist")));
    // The test itself reports the change, in the place of a file presenter, and passes the form's
    // URL rather than the folder's.
    manager->iCloudDidUpdateAtURL(onB(categoryFolder() + "/category-info.plist"));
    settleQueue();
    EXPECT_EQ(category(kCategoryID)->NAME(), "Trips");
    // Updating a category must leave the items in it alone.
    EXPECT_TRUE(item(kItemID));

    for (const char* name : {"/item-info.plist", "/file"}) onA(std::string("remove ") + itemFolder() + name, "removed");
    ASSERT_TRUE(settleUntil([&] { return !fs::exists(onB(itemFolder() + "/item-info.plist")); }));
    // Items are reported by their folder, categories by their form. The result is checked straight
    // away, so the deletion has to be done when the call returns.
    manager->iCloudItemDidDeleteAtURL(onB(itemFolder()));
    EXPECT_FALSE(item(kItemID));

    // A has not removed this form, so the category goes because of the report alone and not
    // because its file is missing.
    manager->iCloudDidDeleteAtURL(onB(categoryFolder() + "/category-info.plist"));
    EXPECT_FALSE(category(kCategoryID));
}

TEST_F(iCloudDocumentSynchronisationTest, AnItemWaitsForTheDocumentItNamesAndNothingIsAnnouncedWhileLocked) {
    // Declared before the observers, whose callbacks write to it, so it is still there when they
    // are destroyed at the end of the test.
    std::vector<std::string> posted;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    for (const char* name : {"changeOnCategory", "changeOnItem", "triggerKVOOnItem"})
        observers.push_back(center.addObserverForName(
            name, nullptr, [&posted, name](const platform::NSNotification&) { posted.emplace_back(name); }));

    // The form reaches the service before its document does.
    writeOnA(itemFolder() + "/item-info.plist", plistLine(itemForm()));
    knownOnB({itemFolder() + "/item-info.plist"});
    ASSERT_TRUE(downloadOnB(onB(itemFolder() + "/item-info.plist")));
    // The form is on B's disk, but the document it names is not held by the service, so it cannot
    // be fetched and no item may appear.
    manager->iCloudItemDidUpdateAtURL(onB(itemFolder()));
    EXPECT_FALSE(item(kItemID));

    writeOnA(itemFolder() + "/file", "sealed scan");
    knownOnB({itemFolder() + "/file"});
    // The arrival of the document is not enough in this test: the item is reported a second time,
    // and now the manager can fetch "file" itself, as the test has not downloaded it.
    manager->iCloudItemDidUpdateAtURL(onB(itemFolder()));
    EXPECT_TRUE(item(kItemID));
    // Covers both reports, the one that made no item and the one that did.
    EXPECT_TRUE(posted.empty());
}

TEST_F(iCloudDocumentSynchronisationTest, URLsOutsideTheRootAndUnsafeNamesChangeNothing) {
    addCategory(*store, kStaleCategoryID, 1);
    addItem(*store, kStaleItemID, kStaleCategoryID);
    save(*store);
    // Forms lying outside B's document root, or in folders whose names are no identifiers.
    // The forms name B's own category and item.
    const fs::path outside = root() / "elsewhere" / "RootUserDocument" / ("c_" + std::string(kStaleCategoryID));
    fs::create_directories(outside / ("i_" + std::string(kStaleItemID)));
    file_structure::writeDictToFile(outside / "category-info.plist", categoryForm("Outside"));
    file_structure::writeDictToFile(outside / ("i_" + std::string(kStaleItemID)) / "item-info.plist",
                                    itemForm("Outside"));
    const fs::path rootB = agent->containerURL() / "RootUserDocument";
    // All three are ordinary folder names on disk. What follows the prefix is "..", nothing, and a
    // single letter.
    for (const char* folder : {"c_..", "c_", "c_A"}) {
        fs::create_directories(rootB / folder);
        file_structure::writeDictToFile(rootB / folder / "category-info.plist", categoryForm("Hostile"));
    }
    // The second path begins with B's root and then climbs out of it with "..", so comparing the
    // start of the text would wrongly accept it.
    const std::vector<fs::path> categoryForms = {
        outside / "category-info.plist",
        rootB / ".." / ".." / "elsewhere" / "RootUserDocument" / ("c_" + std::string(kStaleCategoryID)) /
            "category-info.plist",
        rootB / "c_.." / "category-info.plist", rootB / "c_" / "category-info.plist",
        rootB / "c_A" / "category-info.plist"};
    // Each URL goes through both kinds of update and the deletion. An update let through would
    // rename B's category to "Outside", and a deletion let through would remove it.
    for (const auto& url : categoryForms) {
        SCOPED_TRACE(url.string());
        manager->iCloudDidUpdateAtURL(url);
        manager->iCloudCatNotCoordinatedUpdateAtURL(url);
        manager->iCloudDidDeleteAtURL(url);
    }
    manager->iCloudItemDidUpdateAtURL(outside / ("i_" + std::string(kStaleItemID)));
    manager->iCloudItemDidDeleteAtURL(outside / ("i_" + std::string(kStaleItemID)));
    manager->iCloudItemDidDeleteAtURL(rootB / ".." / ".." / "elsewhere" / "RootUserDocument" /
                                      ("c_" + std::string(kStaleCategoryID)) / ("i_" + std::string(kStaleItemID)));
    settleQueue();
    ASSERT_TRUE(category(kStaleCategoryID));
    // Still the name the record had before the loop, neither "Outside" nor "Hostile".
    EXPECT_EQ(category(kStaleCategoryID)->NAME(), std::string("Category ") + kStaleCategoryID);
    ASSERT_TRUE(item(kStaleItemID));
    EXPECT_EQ(item(kStaleItemID)->XIB_NAME(), "Standard");
    EXPECT_FALSE(category("A"));

    // A root that cannot be listed deletes nothing; without a context nothing changes.
    manager->setFileRootDir(root() / "missing" / "RootUserDocument");
    manager->startSynchCategoriesAndItems();
    manager->synchItemsInCategoryAtURL(root() / "missing" / "RootUserDocument" / ("c_" + std::string(kStaleCategoryID)));
    EXPECT_TRUE(category(kStaleCategoryID));
    EXPECT_TRUE(item(kStaleItemID));
    // The root is valid again, so the missing context is the only thing that can stop the next
    // pass. The context is put back before the checks because category() and item() look records
    // up through the manager.
    manager->setFileRootDir(rootB);
    manager->setMoc(nullptr);
    manager->startSynchCategoriesAndItems();
    manager->setMoc(store->moc());
    EXPECT_TRUE(category(kStaleCategoryID));
    EXPECT_TRUE(item(kStaleItemID));
}

TEST(iCloudDocumentLookUpTest, IdentifiersComeOnlyFromSafeFolderNames) {
    struct Case {
        const char* url;
        std::optional<std::string> category;
        std::optional<std::string> catInfo;
        std::optional<std::string> item;
    };
    // A directory look-up reads the last part of the path, and a category look-up for a form or an
    // item reads its parent. For ".../c_CAT1/i_IT1" the parent gives "CAT1" and the last part
    // "IT1", while ".../c_CAT1" itself has the parent "RootUserDocument" and so gives no form's
    // category.
    const Case cases[] = {
        {"/r/RootUserDocument/c_CAT1", "CAT1", std::nullopt, std::nullopt},
        {"/r/RootUserDocument/c_CAT1/category-info.plist", std::nullopt, "CAT1", std::nullopt},
        {"/r/RootUserDocument/c_CAT1/i_IT1", std::nullopt, "CAT1", "IT1"},
        {"/r/RootUserDocument/c_../category-info.plist", std::nullopt, std::nullopt, std::nullopt},
        {"/r/RootUserDocument/c_", std::nullopt, std::nullopt, std::nullopt},
        {"/r/RootUserDocument/c_X/i_", std::nullopt, "X", std::nullopt},
        {"/r/RootUserDocument/x_CAT1/i_..", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Manager::categoryIDForDirectory(c.url), c.category);
        EXPECT_EQ(Manager::categoryIDForCatInfoAtURL(c.url), c.catInfo);
        // Shares the expected value with the line above, since a form and an item folder both lie
        // directly in the category's folder.
        EXPECT_EQ(Manager::catIDForItemURL(c.url), c.catInfo);
        EXPECT_EQ(Manager::itemIDForURL(c.url), c.item);
    }
    EXPECT_TRUE(Manager::isIconFile(std::string("IMG_UUID/icon.png")));
    // Ending in "icon.png" is not enough to count as an icon file.
    EXPECT_FALSE(Manager::isIconFile(std::string("Tarsell_icon.png")));
    EXPECT_FALSE(Manager::isIconFile(std::nullopt));
}

TEST(iCloudSynchNotificationsTest, TheTwoNotificationsSwitchTheQuerysUpdates) {
    // The fake query reports into this object, so it is declared first and outlives the manager
    // that holds the query.
    FakeMetadataQuery::State state;
    Manager manager(Manager::KeyFolder{});
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Without a query they do nothing.
    center.postNotificationName(Manager::kSynchDisableNotification);
    manager.setQuery(std::make_shared<FakeMetadataQuery>(state));
    // Disabling comes first, so that the later true can only come from the enabling notification.
    center.postNotificationName(Manager::kSynchDisableNotification);
    EXPECT_FALSE(state.updatesEnabled);
    center.postNotificationName(Manager::kSynchEnableNotification);
    EXPECT_TRUE(state.updatesEnabled);
    EXPECT_EQ(manager.numberCallToSetVisible(), 0);
    EXPECT_FALSE(manager.filePresenter());
}

// Records what the documents tell their delegate.
struct DocumentsDelegate : CustomBackgroundDocumentDelegate, CustomDocumentFileDelegate {
    void backgroundDocumentContentsUpdated(CustomBackgroundDocument& document) override {
        told.push_back(document.encDocumentImage());
    }
    void CustomDocumentFileContentsUpdated(CustomDocumentFile& document) override {
        told.push_back(document.encDocument());
    }
    std::vector<platform::Bytes> told;
};

TEST(iCloudDocumentsTest, DocumentsKeepTheirBytesAsTheyAreAndTellTheirDelegate) {
    const auto sealed = platform::toBytes("sealed bytes");
    auto delegate = std::make_shared<DocumentsDelegate>();
    CustomBackgroundDocument background;
    CustomDocumentFile file;
    background.setDelegate(delegate);
    file.setDelegate(delegate);
    EXPECT_TRUE(background.loadFromContents(sealed, "public.data"));
    EXPECT_TRUE(file.loadFromContents(sealed, "public.data"));
    EXPECT_EQ(background.contentsForType("public.data"), sealed);
    EXPECT_EQ(file.contentsForType("public.data"), sealed);
    // Two loads give two entries, one from each document.
    EXPECT_EQ(delegate->told, (std::vector<platform::Bytes>{sealed, sealed}));
    // A delegate that is gone is not told.
    delegate.reset();
    // Loading must succeed and replace the bytes even when nobody is left to tell.
    EXPECT_TRUE(file.loadFromContents(platform::toBytes("other"), "public.data"));
    EXPECT_EQ(file.encDocument(), platform::toBytes("other"));
}

}  // namespace document_sync
}  // namespace kestrin::test
