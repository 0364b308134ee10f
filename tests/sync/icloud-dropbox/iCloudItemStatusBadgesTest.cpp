/*
 * Drives the iCloud badges of an item from end to end: the current category is set, a metadata
 * query starts for its folder, and the results handed to that query turn into a status and an icon
 * on the item's controller. The fake query shares its state with the fixture, so a test fills in
 * results and then calls the gathered or updated callback itself. Nothing reacts until install is
 * called, and destroying the badges object ends the link. Status 100 stands for in sync and shows
 * no icon.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "store/NSURL+file_structure.h"
#include "sync/icloud-dropbox/iCloudItemStatusBadges.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"

namespace kestrin::test {
namespace status_badges {

namespace fs = std::filesystem;
using Item = iCloudMetadataItem;

constexpr const char* kCategoryID = "CA7E6021-0000-4000-8000-000000000001";
constexpr const char* kOtherCategoryID = "CA7E6021-0000-4000-8000-000000000002";
constexpr const char* kItemID = "17E30000-0000-4000-8000-000000000001";
constexpr const char* kStoreName = "iCloudAB12";  // named "FileContextiCloudAB12"

// The badges of the app over a connected cloud document store holding one
// category with its folder and one item; a fake query stands for the
// container's.
class iCloudItemStatusBadgesTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        store = openStore(kStoreName);
        // The tests expect real statuses, and an item in a store that is not connected reads 100
        // whatever its files report.
        store->setIsConnectedToRemoteServer(true);
        category = addCategory(*store, kCategoryID, 1);
        addCategory(*store, kOtherCategoryID, 2);
        item = ItemInterationController::initWithItemInContext(addItem(*store, kItemID, kCategoryID), store);
        save(*store);
        // Of the categories in these tests only this one gets a folder on the device. The folder
        // is what lets a query start, so without it queriesMade would stay at 0.
        fs::create_directories(*file_structure::URLForCategoryDir(kCategoryID, *store, false));
        // Both callbacks capture the fixture and look up its members when they are called, so the
        // store has to outlive the badges.
        badges = std::make_unique<iCloudItemStatusBadges>(
            [this] {
                ++queriesMade;
                return std::make_unique<FakeMetadataQuery>(query);
            },
            [this](const std::string& categoryID) {
                return file_structure::URLForCategoryDir(categoryID, *store, false);
            },
            std::make_shared<FakeFileVersions>(), ConflictsFolder(root() / "Conflicts"));
    }
    // Users go before what they use: the observation before the item it watches, and the badges
    // before the store that their folder callback reads.
    void TearDown() override {
        badgeObservation.reset();
        badges.reset();
        CurrentCategoryManager::resetSharedInstance();
        item.reset();
        store.reset();
        StoreRegistryTest::TearDown();
    }

    static void makeCurrent(const std::shared_ptr<CATEGORY>& current) {
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(
            current ? CategoryInteractionController::CategoryInteractionControllerWithCat(current) : nullptr);
    }
    // The item's document as the container reports it.
    Item document(bool uploading) const {
        // The downloading status is current in both variants, so the upload flags alone decide the
        // result: 34 while uploading, 100 otherwise.
        Item file;
        file.url = fs::path("/container/RootUserDocument") / (std::string("c_") + kCategoryID) /
                   (std::string("i_") + kItemID) / "file";
        file.path = file.url.string();
        file.downloadingStatus = Item::kDownloadingStatusCurrent;
        file.isUploaded = !uploading;
        file.isUploading = uploading;
        return file;
    }

    std::shared_ptr<ContextObject> store;
    std::shared_ptr<CATEGORY> category;
    std::shared_ptr<ItemInterationController> item;
    // Shared by every query the factory makes, so a test can still read running after the query
    // itself is gone.
    FakeMetadataQuery::State query;
    int queriesMade = 0;
    std::unique_ptr<iCloudItemStatusBadges> badges;
    std::shared_ptr<platform::NotificationObserver> badgeObservation;
};

TEST_F(iCloudItemStatusBadgesTest, TheCurrentCategoryDrivesTheQueryAndTheItemsBadge) {
    badges->install();
    EXPECT_EQ(queriesMade, 0);  // no category is current yet
    int redraws = 0;
    // The observer is called with a prior flag as well as after the change. Counting only the
    // calls without that flag gives one redraw per change of the icon.
    badgeObservation = item->addObserverForKey("iCloudStatusIconString", [&](const std::string&, bool prior) {
        if (!prior) ++redraws;
    });

    makeCurrent(category);
    ASSERT_EQ(queriesMade, 1);
    EXPECT_EQ(query.pattern, std::string("*c_") + kCategoryID + "/i_*");
    EXPECT_EQ(item->iCloudStatus(), 100u);  // nothing gathered yet

    query.results = {document(true)};
    query.gathered();
    EXPECT_EQ(item->iCloudStatus(), 34u);
    EXPECT_EQ(item->iCloudStatusIconString(), "\uF062");
    EXPECT_EQ(redraws, 1);

    query.results = {document(false)};
    query.updated();
    EXPECT_EQ(item->iCloudStatus(), 100u);
    EXPECT_FALSE(item->iCloudStatusIconString());
    EXPECT_EQ(redraws, 2);

    // A store that is not connected shows no badge whatever the container says.
    query.results = {document(true)};
    query.updated();
    // No callback of the query runs here. The status falls to 100 and comes back to 34 from the
    // results already held, by the connection flag alone.
    store->setIsConnectedToRemoteServer(false);
    EXPECT_EQ(item->iCloudStatus(), 100u);
    store->setIsConnectedToRemoteServer(true);
    EXPECT_EQ(item->iCloudStatus(), 34u);

    // A category without a folder on the device, then none: no query, every item in sync.
    makeCurrent(addCategory(*store, "CA7E6021-0000-4000-8000-000000000003"));
    EXPECT_FALSE(query.running);
    EXPECT_EQ(item->iCloudStatus(), 100u);
    makeCurrent(category);
    // The first query belonged to the first visit of the category, the category without a folder
    // made none, and coming back made the second.
    EXPECT_EQ(queriesMade, 2);
    makeCurrent(nullptr);
    EXPECT_FALSE(query.running);
    EXPECT_FALSE(badges->manager().hasQuery());
}

TEST_F(iCloudItemStatusBadgesTest, InstallingFollowsTheCategoryAlreadyCurrentAndLeavingUnhooks) {
    makeCurrent(category);
    badges->install();
    EXPECT_EQ(queriesMade, 1);
    query.results = {document(true)};
    query.gathered();
    EXPECT_EQ(item->iCloudStatus(), 34u);

    // Destroying the badges stops the query and makes the item read 100 again, although its last
    // result said uploading.
    badges.reset();
    EXPECT_FALSE(query.running);
    EXPECT_EQ(item->iCloudStatus(), 100u);
    makeCurrent(category);  // nothing is told any more
    EXPECT_FALSE(query.running);
}

}  // namespace status_badges
}  // namespace kestrin::test
