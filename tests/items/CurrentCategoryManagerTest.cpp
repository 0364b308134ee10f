/*
 * Checks the shared manager that holds the current category and section and remembers them in the
 * user defaults. A choice goes in through the manager, is written under the open vault's keys, and
 * is announced both by a notification and to key observers. Reading it back depends on the login
 * state, the idiom and the vault, so those are set before the manager is asked.
 */
#include "store/AuthenticationManagement.h"
#include "store/Vault.h"
#include "tests/items/CategoryViewsFixture.h"

namespace kestrin::test {
namespace {

using CIC = CategoryInteractionController;
using Section = SectionCategoryInteractionController;

// Adds a counter for the change notification and a recorder of changed keys to the category
// fixture, so a test can compare what was stored with what was announced.
class CurrentCategoryManagerTest : public CategoryViewsTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so the observer and the recorder see only the changes made
        // by the test itself.
        CategoryViewsTest::SetUp();
        // The block captures the fixture and raises its counter. The observer handle is kept as a
        // member next to it.
        token = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            kChangedCurrentCategory, nullptr, [this](const platform::NSNotification&) { ++changes; });
        manager = CurrentCategoryManager::sharedInstance();
        recorder.follow(*manager, {"currentCategoryIC", "currentSectionIC"});
    }
    void TearDown() override {
        // The login state belongs to the application's vault, not to this fixture, so a test that
        // logs in must not leave it on for the next one.
        Vault::app()->authentication()->setIsLoggued(false);
        CategoryViewsTest::TearDown();
    }
    // Reads the user defaults directly, so a check sees what was really written and not what the
    // manager holds in memory.
    static std::optional<std::string> stored(const std::string& key) {
        return platform::NSUserDefaults::standardUserDefaults()->stringForKey(key);
    }

    std::shared_ptr<CurrentCategoryManager> manager;
    std::shared_ptr<platform::NotificationObserver> token;
    int changes = 0;
    KeyRecorder recorder;
};

TEST_F(CurrentCategoryManagerTest, RemembersPerVault) {
    auto category = categoryIC("L-A");
    category->setBackgroundForiPad("Wood_Landscape_ItemsBg.png");
    manager->setCategoryICInSectionIC(
        category, Section::SectionCategoryInteractionControllerWithSectionKey(Section::kLocalSectionKey));
    EXPECT_EQ(stored("CategoryIdLastOpen"), "L-A");
    EXPECT_EQ(stored("CatSectionLastOpen"), "CatSectionLocalName");
    // The picture was set with a .png ending but is stored, and answered by the manager, with
    // .jpg.
    EXPECT_EQ(stored("BackgroundImageLastOpen"), "Wood_Landscape_ItemsBg.jpg");
    EXPECT_EQ(manager->backgroundImageName(), "Wood_Landscape_ItemsBg.jpg");
    // Category and section change together in one call: one notification goes out, while the key
    // observers hear of both keys.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"currentCategoryIC", "currentSectionIC"}));

    registry->setFakeSafeState(true);
    // Flipping the switch is enough to hide the real vault's choice: the picture is the decoy's
    // fallback and no category is remembered yet.
    EXPECT_EQ(manager->backgroundImageName(), "Tarsell_BKN_Landscape_ItemsBg.jpg");
    EXPECT_FALSE(manager->getLastCategoryIDOpen());
    EXPECT_EQ(manager->lastSectionOpenKey(), "CatSectionFakeName");
    manager->setCategoryICInSectionIC(
        categoryIC("F-A", decoy), Section::SectionCategoryInteractionControllerWithSectionKey(Section::kFakeSectionKey));
    EXPECT_EQ(stored("CategoryIdLastOpenFake"), "F-A");
    EXPECT_EQ(stored("CatSectionLastOpenFake"), "CatSectionFakeName");
    EXPECT_EQ(stored("CategoryIdLastOpen"), "L-A");  // the real vault's keys keep their values
    EXPECT_EQ(stored("CatSectionLastOpen"), "CatSectionLocalName");
}

TEST_F(CurrentCategoryManagerTest, NoneWritesNothingButStillAnnounces) {
    manager->setCurrentCategoryIC(nullptr);
    EXPECT_FALSE(stored("CategoryIdLastOpen"));
    // Choosing none posts no notification, yet observers of the key are still told, so the two
    // channels do not always go together.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(recorder.keys, std::vector<std::string>{"currentCategoryIC"});
    EXPECT_TRUE(recorder.priorsMatched);

    // The class operations fill in the placeholders.
    manager->setCategoryICInSectionIC(categoryIC(), nullptr);
    EXPECT_EQ(manager->section()->sectionKey(), "CatSectionNotFound");
    manager->setCategoryICInSectionIC(nullptr, nullptr);
    EXPECT_EQ(manager->category()->catID(), "NOCATSELECTED");

    manager->resetCache();
    // After a reset both are null; the placeholders from the calls above are not put back.
    EXPECT_FALSE(manager->category());
    EXPECT_FALSE(manager->section());
}

TEST_F(CurrentCategoryManagerTest, LastCategoryFollowsIdiomAndLock) {
    // The value is written straight into the defaults, as if left by an earlier run, so the
    // manager's memory plays no part.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("ALLCAT"), "CategoryIdLastOpen");
    EXPECT_FALSE(manager->getLastCurrentCategoryIC());  // locked
    Vault::app()->authentication()->setIsLoggued(true);
    // On a phone "ALLCAT" is not shown: the first shown category stands in.
    EXPECT_EQ(manager->getLastCurrentCategoryIC()->catID(), kCategoryID);
    setIdiom(platform::DeviceProfile::Idiom::Pad);
    // A stored search view is not reopened on a Pad either: the all-items view takes its place.
    EXPECT_EQ(manager->getLastCurrentCategoryIC()->catID(), "ALLCARDS");
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("D-A"), "CategoryIdLastOpen");
    EXPECT_EQ(manager->getLastCurrentCategoryIC()->catID(), "D-A");
}

TEST_F(CurrentCategoryManagerTest, CategoryInSection) {
    auto local = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kLocalSectionKey);
    auto empty = Section::SectionCategoryInteractionControllerWithSectionKey(Section::kConfigSectionKey);
    EXPECT_EQ(CurrentCategoryManager::categoryInSectionWithIdWithDefaultCategory(*local, "D-A", false)->catID(), "D-A");
    // The flag asks for the section's first category when the identifier is not found. Without it
    // the answer is null, and a section without categories gives null even with it.
    EXPECT_EQ(CurrentCategoryManager::categoryInSectionWithIdWithDefaultCategory(*local, "NO", true)->catID(),
              kCategoryID);
    EXPECT_FALSE(CurrentCategoryManager::categoryInSectionWithIdWithDefaultCategory(*local, "NO", false));
    EXPECT_FALSE(CurrentCategoryManager::categoryInSectionWithIdWithDefaultCategory(*empty, "NO", true));

    // Only the category identifier is written here, not a section key, and restoring still settles
    // on the local section.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("L-A"), "CategoryIdLastOpen");
    manager->restoreLastCurrentState();
    EXPECT_EQ(manager->category()->catID(), "L-A");
    EXPECT_EQ(manager->section()->sectionKey(), "CatSectionLocalName");
}

}  // namespace
}  // namespace kestrin::test
