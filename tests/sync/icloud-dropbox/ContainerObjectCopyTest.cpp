/*
 * Copies categories, key records and items from a store on device A into a cloud folder, then
 * reads that folder into a second store as device B. The fixture holds A's store, the folder and
 * the pair of paths of one item, local and remote; a wrapped object needs its local location
 * before its files can be copied. Documents are copied again by comparing file times, so the tests
 * give files fixed ages relative to one start time. Returned path lists tell what a call copied,
 * and file contents confirm it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "store/ContextKey.h"
#include "store/NSURL+file_structure.h"
#include "sync/cloudkit/SyncManagedObjectFactory.h"
#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

constexpr const char* kCategoryID = "CA7E6021-0000-4000-8000-000000000001";
constexpr const char* kItemID = "17E30000-0000-4000-8000-000000000001";
constexpr const char* kDeviceA = "5E0DE51C-0000-4000-8000-00000000000A";
// Both devices open their store under this name; the device folder is what keeps the two apart.
constexpr const char* kStoreName = "FileContextiCloudAB12";

// A cloud document store on device A whose objects are copied into the one
// cloud folder that device B reads too.
class ContainerObjectCopyTest : public StoreRegistryTest {
protected:
    // Neither the item's files nor its remote folder are made here: the container stays empty
    // until a copy, which the test without a container relies on.
    void SetUp() override {
        StoreRegistryTest::SetUp();
        container = root() / "cloud" / "container";
        fs::create_directories(container);
        storeA = openStore(kStoreName);
        factory = std::make_unique<SyncManagedObjectFactory>(SyncRecordScope{storeA, kDeviceA});
        itemFolder = *file_structure::URLForItemParentDirectoryForItemID(kItemID, kCategoryID, *storeA, false);
        remoteItem = container / "RootUserDocument" / (std::string("c_") + kCategoryID) / (std::string("i_") + kItemID);
    }

    // The location is set here because an object fresh from the factory has none, and its copy
    // would then yield an empty list. EXPECT_TRUE does not end the function, hence the null check
    // before the setter; the caller gets the null pointer.
    std::shared_ptr<SyncManagedObject> wrap(const std::shared_ptr<platform::NSManagedObject>& object,
                                            const fs::path& local) {
        auto sync = factory->syncManagedObjectWithManagedObject(object);
        EXPECT_TRUE(sync);
        if (sync) sync->setLocalRootObjectURL(local);
        return sync;
    }

    // An item with its information, icon and both documents on A.
    std::shared_ptr<SyncManagedObject> itemOnA() {
        auto item = addItem(*storeA, kItemID, kCategoryID);
        platform::Value info;
        info.set("ITEM_ID", platform::Value(kItemID));
        info.set("ENCRYPT_DEVICE", platform::Value(kDeviceA));
        info.set("HAS_CUSTOM_BACKGROUND", platform::Value(true));
        info.set("ENC_FILE_NAME", platform::Value(platform::toBytes("sealed scan.jpg")));
        writePlist(itemFolder / "item-info.plist", info);
        // Five minutes before the start, so that a file later written with age 0 is clearly newer
        // than these.
        writeAged(itemFolder / "icon", "sealed icon", 300);
        writeAged(itemFolder / "file", "sealed scan", 300);
        writeAged(itemFolder / "file2", "sealed page two", 300);
        return wrap(item, itemFolder);
    }

    static void writePlist(const fs::path& path, const platform::Value& value) {
        fs::create_directories(path.parent_path());
        // A failed ASSERT_TRUE leaves just this helper: the failure is recorded and the caller
        // goes on.
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(
            path, platform::PropertyList::write(value, platform::PropertyList::Format::XML)));
    }
    // Written that many seconds before the test's start.
    void writeAged(const fs::path& path, const std::string& content, int ageSeconds) const {
        writeFile(path, content);
        // Set after the write, which would otherwise stamp the current time. With age 300 the file
        // is dated start minus five minutes, with age 0 exactly start.
        fs::last_write_time(path, start - std::chrono::seconds(ageSeconds));
    }

    // B takes in every container file of the item, as its engine does.
    Paths syncItemInto(const fs::path& storeDirectory) {
        // Made anew for each call, as is the pass, so a second call has to tell what is new
        // without state kept in these two objects.
        MetadataItemSync sync(versions, ConflictsFolder(root() / "Conflicts"));
        StoreCopyPass pass;
        Paths copied;
        // The remote folder must exist by now, since the iterator throws on a missing directory; A
        // therefore copies its item first.
        for (const auto& entry : fs::directory_iterator(remoteItem)) {
            iCloudMetadataItem item;
            item.url = entry.path();
            item.path = entry.path().string();
            item.downloadingStatus = iCloudMetadataItem::kDownloadingStatusCurrent;
            // Just the files for which syncFile returns a local path are listed, so a document
            // left alone is absent from the result.
            if (auto local = sync.syncFile(item, storeDirectory, pass)) copied.push_back(local->filename());
        }
        EXPECT_TRUE(pass.finish());
        // Directory iteration has no defined order; sorting gives "file", "file2", "icon",
        // "item-info.plist", which the tests compare literally.
        std::sort(copied.begin(), copied.end());
        return copied;
    }

    // Taken once when the fixture is constructed, so all ages within a test count from the same
    // moment.
    const fs::file_time_type start = fs::file_time_type::clock::now();
    fs::path container;
    std::shared_ptr<ContextObject> storeA;
    std::unique_ptr<SyncManagedObjectFactory> factory;
    fs::path itemFolder;
    fs::path remoteItem;
    FakeFileVersions versions;
};

TEST_F(ContainerObjectCopyTest, EachAdapterCopiesItsFilesIntoTheContainer) {
    // A category: its information file.
    auto category = addCategory(*storeA, kCategoryID, 1);
    const fs::path categoryFolder = *file_structure::URLForCategoryDir(kCategoryID, *storeA, false);
    writeFile(categoryFolder / "category-info.plist", "category form");
    // Present locally just to show that the category's copy leaves it out.
    writeFile(categoryFolder / "categoryIcon", "category icon");
    const fs::path remoteCategory = container / "RootUserDocument" / (std::string("c_") + kCategoryID);
    EXPECT_EQ(wrap(category, categoryFolder)->updateRemoteFileSystem(container),
              Paths{remoteCategory / "category-info.plist"});
    EXPECT_EQ(readFile(remoteCategory / "category-info.plist"), "category form");
    EXPECT_FALSE(fs::exists(remoteCategory / "categoryIcon"));

    // A key record: the record file, under "iCloudKeys".
    auto key = std::dynamic_pointer_cast<ContextKey>(storeA->moc()->insertNewObjectForEntityForName("ContextKey"));
    key->setdevice_UUID(std::string(kDeviceA));
    const fs::path keyFile = storeA->directoryPath() / "contextKeys" / (std::string(kDeviceA) + ".plist");
    auto keySync = wrap(key, keyFile);
    // The key's file does not exist yet, which gives an empty list and no failure. The same
    // wrapper copies it once it is written, so existence is looked up at each call.
    EXPECT_TRUE(keySync->updateRemoteFileSystem(container).empty());
    writeFile(keyFile, "key record");
    const fs::path remoteKey = container / "iCloudKeys" / (std::string(kDeviceA) + ".plist");
    EXPECT_EQ(keySync->updateRemoteFileSystem(container), Paths{remoteKey});
    EXPECT_EQ(readFile(remoteKey), "key record");

    // An item on its first copy: every file, in a folder kept out of device backups.
    auto item = itemOnA();
    // Unlike the sorted lists of syncItemInto, this one is compared in the order the copy returns:
    // information, icon, then documents.
    EXPECT_EQ(item->updateRemoteFileSystem(container),
              (Paths{remoteItem / "item-info.plist", remoteItem / "icon", remoteItem / "file", remoteItem / "file2"}));
    EXPECT_EQ(readFile(remoteItem / "file"), "sealed scan");
    EXPECT_TRUE(platform::NSFileManager::isExcludedFromBackup(remoteItem));
    // The copies keep the times of their content.
    EXPECT_EQ(fs::last_write_time(remoteItem / "file"), fs::last_write_time(itemFolder / "file"));
}

TEST_F(ContainerObjectCopyTest, WithoutAContainerNothingIsWritten) {
    auto category = addCategory(*storeA, kCategoryID, 1);
    const fs::path categoryFolder = *file_structure::URLForCategoryDir(kCategoryID, *storeA, false);
    writeFile(categoryFolder / "category-info.plist", "category form");
    auto item = itemOnA();
    // Two ways of having no container: no path at all and an empty path. The local files exist, so
    // the empty results come from the root.
    for (const auto& root : {std::optional<fs::path>(), std::optional<fs::path>(fs::path())}) {
        EXPECT_TRUE(wrap(category, categoryFolder)->updateRemoteFileSystem(root).empty());
        EXPECT_TRUE(item->updateRemoteFileSystem(root).empty());
    }
    // Nor for an object without a location, or one outside the store's tree.
    auto stray = factory->syncManagedObjectWithManagedObject(category);
    EXPECT_TRUE(stray->updateRemoteFileSystem(container).empty());
    // With a location now set, the empty result must come from where it points.
    stray->setLocalRootObjectURL(storeA->dataBasePath());
    EXPECT_TRUE(stray->updateRemoteFileSystem(container).empty());
    // Checks the disk as well as the returned lists: not even an empty folder may be left behind.
    EXPECT_TRUE(fs::is_empty(container));
}

TEST_F(ContainerObjectCopyTest, ALaterCopyTakesDocumentsOnlyWhenTheStoresAreNewer) {
    auto item = itemOnA();
    ASSERT_EQ(item->updateRemoteFileSystem(container).size(), 4u);
    // Nothing changed: the information and the icon again, not the documents.
    EXPECT_EQ(item->updateRemoteFileSystem(container), (Paths{remoteItem / "item-info.plist", remoteItem / "icon"}));
    // The scan replaced on A: "file" goes, "file2" stays.
    writeAged(itemFolder / "file", "sealed new scan", 0);
    // "file" is now dated start against start minus 300 seconds in the container, so it is copied;
    // "file2" has equal times on both sides and is not.
    EXPECT_EQ(item->updateRemoteFileSystem(container),
              (Paths{remoteItem / "item-info.plist", remoteItem / "icon", remoteItem / "file"}));
    EXPECT_EQ(readFile(remoteItem / "file"), "sealed new scan");
    // A container copy newer than the store's is not overwritten.
    writeAged(remoteItem / "file2", "sealed page two from elsewhere", 0);
    // Here the container's "file2" is dated start and the store's is 300 seconds older, so the
    // copy must skip it.
    item->updateRemoteFileSystem(container);
    EXPECT_EQ(readFile(remoteItem / "file2"), "sealed page two from elsewhere");
}

TEST_F(ContainerObjectCopyTest, AReplacedScanOnAReachesB) {
    auto item = itemOnA();
    ASSERT_EQ(item->updateRemoteFileSystem(container).size(), 4u);

    // Device B: its own device folder and store, the same cloud folder.
    const fs::path deviceA = platform::DeviceFolder::home();
    // The home of A is saved before this call, since home() answers for the current device
    // afterwards.
    switchToDevice("deviceB");
    ASSERT_NE(platform::DeviceFolder::home(), deviceA);
    auto storeB = openStore(kStoreName);
    ASSERT_NE(storeB->directoryPath(), storeA->directoryPath());
    // Swaps A's store directory for B's while keeping the path below it; this is path arithmetic
    // and needs no file on B.
    const fs::path itemOnB =
        storeB->directoryPath() / itemFolder.lexically_relative(storeA->directoryPath());
    EXPECT_EQ(syncItemInto(storeB->directoryPath()), (Paths{"file", "file2", "icon", "item-info.plist"}));
    EXPECT_EQ(readFile(itemOnB / "file"), "sealed scan");
    // A pass with nothing new leaves B's documents alone.
    EXPECT_EQ(syncItemInto(storeB->directoryPath()), (Paths{"icon", "item-info.plist"}));

    // A replaces the scan and pushes the item again.
    writeAged(itemFolder / "file", "sealed new scan", 0);
    // itemFolder was resolved in SetUp, before the device switch, so the new scan went into A's
    // store and this call carries it to the container.
    item->updateRemoteFileSystem(container);
    EXPECT_EQ(syncItemInto(storeB->directoryPath()), (Paths{"file", "icon", "item-info.plist"}));
    EXPECT_EQ(readFile(itemOnB / "file"), "sealed new scan");
    // The untouched second document must survive the replacement of the first.
    EXPECT_EQ(readFile(itemOnB / "file2"), "sealed page two");
}

}  // namespace
}  // namespace kestrin::test
