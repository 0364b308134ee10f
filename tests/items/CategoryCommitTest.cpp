/*
 * Checks how a category's changes travel from its controller to the store, the information and
 * icon files, and the posted notifications. Each test changes the shared category "L-A" or a new
 * one, commits, then compares the files, the database context and the recorded notification names.
 * Failures are produced by putting a folder where a file should be written, or by deleting the
 * record under the controller. After a failed write the change must stay pending, so that a second
 * commit succeeds without setting it again.
 */
#include <filesystem>

#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "items/CategoryErrors.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using CIC = CategoryInteractionController;

class CategoryCommitTest : public CategoryViewsTest {
protected:
    // The observers write into this fixture through `this`. Their tokens are members declared
    // after `posted`, so they are released before the vector they append to.
    void SetUp() override {
        CategoryViewsTest::SetUp();
        for (const char* name : {kChangedCurrentCategory, kRootControllerRefreshData})
            tokens.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& n) { posted.push_back(n.name); }));
        category = categoryIC("L-A");
        ASSERT_TRUE(category);
        infoURL = *file_structure::URLForCategoryInfo("L-A", *local());
        iconURL = *file_structure::URLForCategoryIcon("L-A", *local());
    }
    // A folder where the file should go makes its atomic write fail.
    static void block(const fs::path& url) { fs::create_directories(url / "obstacle"); }
    // The folder holds an "obstacle" entry, so remove_all is needed; a plain remove refuses a
    // folder that is not empty.
    static void unblock(const fs::path& url) { fs::remove_all(url); }

    std::vector<std::string> posted;
    std::vector<std::shared_ptr<platform::NotificationObserver>> tokens;
    std::shared_ptr<CIC> category;
    fs::path infoURL, iconURL;
};

// A commit with nothing to save counts as a success, even with notification asked for.
TEST_F(CategoryCommitTest, UnchangedCommitWritesAndPostsNothing) {
    EXPECT_TRUE(category->commitChangesWithChangeNotification(true));
    EXPECT_FALSE(fs::exists(infoURL));
    EXPECT_TRUE(posted.empty());
}

TEST_F(CategoryCommitTest, ChangedCommitWritesFileSavesStoreAndPosts) {
    category->setName("Renamed");
    category->setName("Renamed");  // same value: nothing more
    ASSERT_TRUE(category->commitChangesWithChangeNotification(true));
    ASSERT_TRUE(fs::exists(infoURL));
    EXPECT_EQ(*(*platform::PropertyList::readFile(infoURL))["NAME"].string(), "Renamed");
    EXPECT_FALSE(local()->moc()->hasChanges());
    // Comparing vectors checks the order as well as the names: the current-category notification
    // comes before the refresh of the root.
    EXPECT_EQ(posted, (std::vector<std::string>{kChangedCurrentCategory, kRootControllerRefreshData}));

    // Once committed, a later commit writes and posts again; without notify only the current-category one.
    posted.clear();
    ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
    EXPECT_EQ(posted, std::vector<std::string>{kChangedCurrentCategory});
}

// A failed write must neither announce the change nor forget it: nothing is posted and
// shouldCommitDataChange stays true.
TEST_F(CategoryCommitTest, FailedFileWriteIsReportedAndRetried) {
    category->setDescription("text");
    block(infoURL);
    platform::Error error;
    EXPECT_FALSE(category->commitChangesWithChangeNotification(true, &error));
    EXPECT_EQ(error.domain, CategoryErrors::kDomain);
    EXPECT_EQ(error.code, CategoryErrors::kFileNotWritten);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(category->shouldCommitDataChange());

    unblock(infoURL);
    // The description is not set again, so this commit can only write the file because the change
    // was still pending.
    EXPECT_TRUE(category->commitChangesWithChangeNotification(true, &error));
    // The obstacle was a folder at the same path, so the test asks for a regular file and not just
    // for something that exists.
    EXPECT_TRUE(fs::is_regular_file(infoURL));
}

// The new picture is held in memory until its file is written. A failed commit keeps both the
// bytes and the pending flag; a successful one clears both, and iconImage is then empty.
TEST_F(CategoryCommitTest, IconThatFailedToSaveStaysPending) {
    const platform::Bytes png = platform::toBytes("\x89PNG picture bytes");
    category->setIconImage(png);
    ASSERT_TRUE(category->iconImageNeedToBeSaved());
    block(iconURL);
    platform::Error error;
    EXPECT_FALSE(category->commitChangesWithChangeNotification(false, &error));
    EXPECT_EQ(error.code, CategoryErrors::kFileNotWritten);
    EXPECT_TRUE(category->iconImageNeedToBeSaved());
    EXPECT_EQ(category->iconImage(), png);

    unblock(iconURL);
    ASSERT_TRUE(category->commitChangesWithChangeNotification(false, &error));
    EXPECT_FALSE(category->iconImageNeedToBeSaved());
    EXPECT_FALSE(category->iconImage());
    // Sealed with the shared key: not the picture in the clear, and readable back.
    platform::Bytes stored = *platform::NSFileManager::contentsAtPath(iconURL);
    // The decryption works in place on `stored`, so the comparison with the sealed bytes has to
    // come before it.
    EXPECT_NE(stored, png);
    ASSERT_TRUE(Crypto::decryptWithDeviceIDIfNecessary(stored, std::string(DataKeyFactory::kConfigurationDeviceID),
                                                       *Vault::app()->dataKeys()));
    EXPECT_EQ(stored, png);
}

TEST_F(CategoryCommitTest, DeletedCategoryCannotCommit) {
    category->setName("x");
    // The record is deleted and saved through the context directly, while the controller still
    // holds it with an unsaved name. The commit has to notice this and report it.
    local()->moc()->deleteObject(category->cat());
    save(*local());
    platform::Error error;
    EXPECT_FALSE(category->commitChangesWithChangeNotification(true, &error));
    EXPECT_EQ(error.code, CategoryErrors::kCategoryNotAvailable);
}

TEST_F(CategoryCommitTest, NewCategoryHasTheDefaults) {
    auto created = CIC::CatICNewinMoc(local()->moc(), 7.0);
    ASSERT_TRUE(created);
    // 36 is the length of a UUID written as text: 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(created->catID()->size(), 36u);
    EXPECT_EQ(created->cat()->CUSTOM_STANDARD(), "C");
    EXPECT_EQ(created->iconName(), "IconCategory_Box.png");
    EXPECT_FALSE(created->isDoubleProtected());
    EXPECT_EQ(created->backgroundForiPad(), "Home_BK_Landscape_ItemsBg.jpg");
    EXPECT_EQ(created->backgroundForiPhone(), "iPhone");
    EXPECT_DOUBLE_EQ(created->catOrder(), 7.0);
    // A new category counts as changed from the start, so it can be committed without any setter
    // being called.
    EXPECT_TRUE(created->shouldCommitDataChange());
    ASSERT_TRUE(created->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(categoryIC(*created->catID()));
}

}  // namespace
}  // namespace kestrin::test
