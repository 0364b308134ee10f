/*
 * Tests the status table behind the badges: a manager runs one query per category, folds the
 * states of all files of an item into one code, and announces the items whose code changed. The
 * tests call refreshStatusForCategory first, since that creates the query, and then feed results
 * through gather for the first pass and update for later ones. Conflicts met during a pass go to
 * the sync object, which keeps the losing version in a folder. The codes are 31 to 34 for
 * transfers, 40 for a conflict and 100 for in sync; a last test checks their texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSNotificationCenter.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"
#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "sync/icloud-dropbox/iCloudItemStatusManager.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"
#include "tests/sync/icloud-dropbox/StatusItemChangedRecorder.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using Item = iCloudMetadataItem;

constexpr const char* kCategory = "CAT";

class iCloudItemStatusManagerTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        store = root() / "store";
        container = root() / "cloud";
        // The device side has a folder for this one category. The container side is plain paths in
        // the results, which need not exist on disk for a status to be worked out.
        fs::create_directories(store / "RootUserDocument" / (std::string("c_") + kCategory));
        // Works on the fixture's versions object itself, so conflicts that a test enters later are
        // found during a pass. The manager receives this object by dereference and is therefore
        // built after it and released before it.
        sync = std::make_unique<MetadataItemSync>(versions, ConflictsFolder(root() / "Conflicts"));
        manager = std::make_unique<iCloudItemStatusManager>(
            [this] {
                ++queriesMade;
                return std::make_unique<FakeMetadataQuery>(query);
            },
            [this](const std::string& categoryID) -> std::optional<fs::path> {
                // Gives a path for any category, even one with no folder. It is left to the
                // manager to notice that the folder is missing and to start no query.
                return store / "RootUserDocument" / ("c_" + categoryID);
            },
            *sync);
        // Listens from before the first refresh, so announcements of the first pass are recorded
        // too.
        recorder = std::make_unique<StatusItemChangedRecorder>();
    }
    void TearDown() override {
        recorder.reset();
        manager.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // A container file of an item of the category, in sync unless changed.
    Item file(const std::string& itemID, const std::string& name) const {
        Item item;
        item.url = container / "RootUserDocument" / (std::string("c_") + kCategory) / ("i_" + itemID) / name;
        item.path = item.url.string();
        item.downloadingStatus = Item::kDownloadingStatusCurrent;
        item.isDownloading = false;
        item.isUploaded = true;
        item.isUploading = false;
        item.hasUnresolvedConflicts = false;
        return item;
    }

    // Plays the end of the query's first pass. The callback is checked before the call, so a test
    // that forgot to refresh a category fails with a message here.
    void gather(std::vector<Item> results) {
        query.results = std::move(results);
        ASSERT_TRUE(query.gathered);
        query.gathered();
    }
    // Plays a later change. The results are the full new list and not a difference, so an item
    // missing from them counts as gone.
    void update(std::vector<Item> results) {
        query.results = std::move(results);
        ASSERT_TRUE(query.updated);
        query.updated();
    }

    fs::path store;
    fs::path container;
    FakeFileVersions versions;
    // One state serves all queries of a test: results and callbacks go through it, and running can
    // be read after the manager has dropped its query.
    FakeMetadataQuery::State query;
    int queriesMade = 0;
    std::unique_ptr<MetadataItemSync> sync;
    std::unique_ptr<iCloudItemStatusManager> manager;
    std::unique_ptr<StatusItemChangedRecorder> recorder;
    // Returned by reference so that a test can clear the list between two passes.
    std::vector<std::string>& announced() { return recorder->announced; }
};

TEST_F(iCloudItemStatusManagerTest, TheStatesOfAnItemsFilesMakeItsStatus) {
    using Change = std::function<void(Item&)>;
    const Change notDownloaded = [](Item& f) { f.downloadingStatus = Item::kDownloadingStatusNotDownloaded; };
    const Change notLatest = [](Item& f) { f.downloadingStatus = Item::kDownloadingStatusDownloaded; };
    const Change downloading = [](Item& f) { f.isDownloading = true; };
    const Change notUploaded = [](Item& f) { f.isUploaded = false; };
    const Change uploading = [](Item& f) { f.isUploading = true; };
    const Change conflicted = [](Item& f) { f.hasUnresolvedConflicts = true; };
    // Every attribute becomes absent, which is different from false. The table expects 100 for it,
    // so an absent value must not be taken as not uploaded or not downloaded.
    const Change unreported = [](Item& f) {
        f.downloadingStatus.reset();
        f.isDownloading.reset();
        f.isUploaded.reset();
        f.isUploading.reset();
        f.hasUnresolvedConflicts.reset();
    };
    struct Case {
        const char* what;
        // Changes of "item-info.plist" and of "file".
        std::vector<Change> info;
        std::vector<Change> document;
        int status;
    };
    // Taken together the mixed cases give the ranking 32, 34, 40, 31, 33 and then 100. It does not
    // follow the numbers: a conflict at 40 loses to uploading at 34 but wins over a missing
    // download at 31. The strongest state of either file decides, whichever of the two files
    // carries it.
    const Case cases[] = {
        {"every file in sync", {}, {}, 100},
        {"attributes not reported", {unreported}, {unreported}, 100},
        {"a file not downloaded", {}, {notDownloaded}, 31},
        {"a local copy not the latest", {notLatest}, {}, 31},
        {"a file downloading", {}, {downloading}, 32},
        {"a file not uploaded", {notUploaded}, {}, 33},
        {"a file uploading", {}, {uploading, notUploaded}, 34},
        {"a file in conflict", {}, {conflicted}, 40},
        {"info downloading while the document uploads", {downloading}, {uploading}, 32},
        {"uploading wins over a conflict", {conflicted}, {uploading}, 34},
        {"a conflict wins over a missing download", {notDownloaded}, {conflicted}, 40},
        {"a missing download wins over a missing upload", {notUploaded}, {notDownloaded}, 31},
    };
    manager->refreshStatusForCategory(kCategory);
    std::vector<Item> results;
    // Each case has its own item, ITEM0, ITEM1 and so on, with two files. All of them go through a
    // single pass, which also shows that the files of one item do not affect another.
    for (size_t i = 0; i < std::size(cases); ++i) {
        Item info = file("ITEM" + std::to_string(i), "item-info.plist");
        Item document = file("ITEM" + std::to_string(i), "file");
        for (const auto& change : cases[i].info) change(info);
        for (const auto& change : cases[i].document) change(document);
        results.push_back(info);
        results.push_back(document);
    }
    gather(results);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(manager->iCloudStatusForItem("ITEM" + std::to_string(i)), cases[i].status) << cases[i].what;
    // The results were read with the query's updates off, and they are on again.
    EXPECT_GT(query.updatesDisabledDuringPass, 0);
    EXPECT_TRUE(query.updatesEnabled);
}

TEST_F(iCloudItemStatusManagerTest, ChangesAreAnnouncedPerItem) {
    manager->refreshStatusForCategory(kCategory);
    EXPECT_EQ(query.pattern, "*c_CAT/i_*");
    Item uploading = file("B", "file");
    // B is the one item of the three with a status other than 100, so it alone is announced by the
    // first pass.
    uploading.isUploading = true;
    gather({file("A", "item-info.plist"), uploading, file("C", "icon")});
    // After the first gathering only the items not in sync.
    EXPECT_EQ(announced(), std::vector<std::string>{"B"});

    announced().clear();
    // A second file of A. Its first file stays in sync, yet the item as a whole moves from 100 to
    // 32.
    Item downloading = file("A", "file2");
    downloading.isDownloading = true;
    // A changes, B is done, C leaves the results, D appears in sync, E
    // appears not downloaded: a new item is announced only when not in sync.
    Item notDownloaded = file("E", "file");
    notDownloaded.downloadingStatus = Item::kDownloadingStatusNotDownloaded;
    // Against the previous pass A goes from 100 to 32, B from 34 to 100, C is missing and E
    // arrives with 31. C is announced although it was in sync when it left. D arrives with 100,
    // which is what an unknown item reads anyway, so nothing is said.
    update({file("A", "item-info.plist"), downloading, file("B", "file"), file("D", "file"), notDownloaded});
    EXPECT_EQ(announced(), (std::vector<std::string>{"A", "B", "C", "E"}));
    EXPECT_EQ(manager->iCloudStatusForItem("E"), 31);
    EXPECT_EQ(manager->iCloudStatusForItem("A"), 32);
    EXPECT_EQ(manager->iCloudStatusForItem("B"), 100);
    EXPECT_EQ(manager->iCloudStatusForItem("D"), 100);

    announced().clear();
    // The same list once more: an update that changes no status must stay silent.
    update(query.results);
    EXPECT_TRUE(announced().empty());
}

TEST_F(iCloudItemStatusManagerTest, OnlyItemDocumentsCount) {
    manager->refreshStatusForCategory(kCategory);
    const fs::path category = container / "RootUserDocument" / "c_CAT";
    std::vector<Item> results;
    // Five locations that are not documents of an item: two files of the category itself, the bare
    // item folder, a file name that is not recognised, and a document in a folder whose item
    // identifier is empty.
    for (const fs::path& url : {category / "category-info.plist", category / "categoryIcon", category / "i_X",
                                category / "i_X" / "unknown", category / "i_" / "file"}) {
        Item item = file("X", "file");
        // Only the url is replaced; path still names a proper document of X. The item is ignored
        // all the same, so the url is what decides.
        item.url = url;
        // Marked as uploading so that a wrongly counted entry would show up as 34 and be
        // announced.
        item.isUploading = true;
        results.push_back(item);
    }
    gather(results);
    EXPECT_TRUE(announced().empty());
    // The table has to exist before its emptiness means anything: the pass ran and found nothing
    // to enter.
    ASSERT_TRUE(manager->currentiCloudCatStatus());
    EXPECT_TRUE(manager->currentiCloudCatStatus()->empty());
}

TEST_F(iCloudItemStatusManagerTest, ACategoryWithoutFolderRunsNoQueryAndSwitchingEmptiesTheTable) {
    manager->refreshStatusForCategory("ELSEWHERE");
    EXPECT_FALSE(manager->hasQuery());
    EXPECT_EQ(queriesMade, 0);
    // An item that is not in the table reads as in sync, with or without a query.
    EXPECT_EQ(manager->iCloudStatusForItem("A"), 100);

    manager->refreshStatusForCategory(kCategory);
    Item uploading = file("A", "file");
    uploading.isUploading = true;
    gather({uploading});
    EXPECT_EQ(manager->iCloudStatusForItem("A"), 34);

    // Another category: the old query stops and every item reads 100 at once.
    manager->refreshStatusForCategory("ELSEWHERE");
    EXPECT_FALSE(query.running);
    EXPECT_FALSE(manager->hasQuery());
    EXPECT_EQ(manager->iCloudStatusForItem("A"), 100);
    // This single entry comes from the gathering above. Emptying the table on the switch announces
    // nothing for A, although its status goes from 34 to 100.
    EXPECT_EQ(announced(), std::vector<std::string>{"A"});
}

TEST_F(iCloudItemStatusManagerTest, AConflictMetInAPassIsResolvedWithTheLosingVersionKept) {
    manager->refreshStatusForCategory(kCategory);
    Item conflicted = file("A", "file");
    conflicted.hasUnresolvedConflicts = true;
    fs::create_directories(conflicted.url.parent_path());
    const fs::path losing = root() / "versions" / "1.conflict";
    fs::create_directories(losing.parent_path());
    { std::ofstream(losing) << "sealed bytes of the other edit"; }
    versions.conflicts[conflicted.url] = {{losing, platform::Date::fromTimeIntervalSince1970(1.7e9), "Anna's phone"}};

    gather({conflicted});
    // The status still shows the conflict found in this pass, even though the same pass has
    // already resolved it.
    EXPECT_EQ(manager->iCloudStatusForItem("A"), 40);
    EXPECT_EQ(versions.removed, std::vector<fs::path>{conflicted.url});
    ASSERT_EQ(versions.resolved.size(), 1u);
    // The folder name is built from the version's date and device name: 1.7e9 seconds after 1970
    // is 22:13:20 UTC on 14 November 2023, written with hyphens in place of colons. The file keeps
    // the name of the document and sits under the item's folder name.
    const fs::path kept = root() / "Conflicts" / "i_A" / "2023-11-14 22-13-20 Anna's phone" / "file";
    ASSERT_TRUE(fs::exists(kept));
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "sealed bytes of the other edit");
}

// Code 100 has a description but no attribute, since no single attribute stands for in sync. Codes
// outside the set, such as 35 and 0, give neither.
TEST(iCloudItemStatusTest, DescriptionsAndAttributes) {
    const struct {
        int status;
        std::optional<std::string> description;
        std::optional<std::string> attribute;
    } cases[] = {
        {31, "ZMiCloudStatusNeedToBeDownloaded", "NSMetadataUbiquitousItemDownloadingStatusKey"},
        {32, "ZMiCloudStatusDownloading", "NSMetadataUbiquitousItemIsDownloadingKey"},
        {33, "ZMiCloudStatusToBeUploaded", "NSMetadataUbiquitousItemIsUploadedKey"},
        {34, "ZMiCloudStatusUploading", "NSMetadataUbiquitousItemIsUploadingKey"},
        {40, "ZMiCloudStatusInConflict", "NSMetadataUbiquitousItemHasUnresolvedConflictsKey"},
        {100, "ZMiCloudStatusOK", std::nullopt},
        {35, std::nullopt, std::nullopt},
        {0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iCloudItemStatusTexts::descriptionForStatus(c.status), c.description) << c.status;
        EXPECT_EQ(iCloudItemStatusTexts::metadaKeyForStatus(c.status), c.attribute) << c.status;
    }
}

}  // namespace
}  // namespace kestrin::test
