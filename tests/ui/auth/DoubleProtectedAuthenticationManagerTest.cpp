/*
 * Checks how items of closed protected categories are masked and that the category's password
 * lifts the mask. The fixture supplies the vault and its categories, itemIn() adds items to them,
 * and a manager is asked for titles, texts and pictures before and after
 * authenticateWithPassword(). A manager knows the categories as they were when it was made or last
 * refreshed, so the tests set up categories and passwords first and build the manager afterwards.
 * What has been opened belongs to that one manager. The last test turns to the panel where a
 * password is set up or entered.
 */
#include "auth/DoubleProtectedAuthenticationManager.h"
#include "items/ItemInterationController.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "store/ITEM.h"
#include "tests/ui/auth/CategoryScreenFixture.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"

namespace kestrin::test {
namespace {

// The masks of closed protected categories on an unlocked vault; "CAT-A" is
// protected and has no password until a test gives it one.
class DoubleProtectedAuthenticationManagerTest : public CategoryScreenTest {
protected:
    // An item of the category with that title (not saved).
    static std::shared_ptr<ItemInterationController> itemIn(const std::string& categoryID, const std::string& title) {
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        auto record = std::dynamic_pointer_cast<ITEM>(store->moc()->insertNewObjectForEntityForName(ITEM::kEntityName));
        // The ID joins category and title, "ITEM-CAT-C-Shop" for instance, so two items of one
        // test need a different title or category to stay distinct.
        record->setITEM_ID("ITEM-" + categoryID + "-" + title);
        record->setCAT_NAME(categoryID);
        record->setSTATUS(1);
        auto item = ItemInterationController::initWithItem(record);
        // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(item->setTitle(title));
        return item;
    }
    static std::shared_ptr<platform::UIImage> named(const char* name) { return platform::UIImage::imageNamed(name); }
    static bool samePicture(const std::shared_ptr<platform::UIImage>& a, const std::shared_ptr<platform::UIImage>& b) {
        // Name and size are compared, not pixels. Null on either side answers false, so a passing
        // EXPECT_TRUE also shows that both pictures were found.
        return a && b && a->name() == b->name() && a->size().width == b->size().width &&
               a->size().height == b->size().height;
    }
};

TEST_F(DoubleProtectedAuthenticationManagerTest, TitlesKeepTwoCharactersAndFifteenBullets) {
    const std::string bullets = DoubleProtectedAuthenticationManager::kMaskedTitleSuffix;
    // Characters are counted as a reader sees them, not as bytes: in the last title e and the
    // combining accent CC 81 are one character, so the c is the second one kept. The literal is
    // split after the accent because c is a hex digit and would otherwise be read as part of the
    // escape.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, bullets}, {"", bullets}, {"A", "A" + bullets}, {"Bank", "Ba" + bullets},
        {"Élan", "Él" + bullets}, {"e\xCC\x81" "cole", "e\xCC\x81" "c" + bullets},
    };
    for (const auto& [title, masked] : cases) {
        SCOPED_TRACE(title.value_or("(none)"));
        EXPECT_EQ(DoubleProtectedAuthenticationManager::maskedTitle(title), masked);
    }
    EXPECT_EQ(bullets, "•••••••••••••••");
}

TEST_F(DoubleProtectedAuthenticationManagerTest, AClosedCategoryMasksTitlesTextsAndPicturesUntilItsPasswordIsGiven) {
    auto noPasswordYet = addCategory("CAT-B", true);
    auto plain = addCategory("CAT-C", false);
    givePassword(category, "1234");
    DoubleProtectedAuthenticationManager manager;
    auto secret = itemIn(kCategoryID, "Bank");
    auto open = itemIn("CAT-C", "Shop");

    EXPECT_FALSE(manager.isOpen(*category));
    EXPECT_TRUE(manager.isOpen(*noPasswordYet)) << "no password yet: shown";
    EXPECT_TRUE(manager.isOpen(*plain));
    EXPECT_EQ(manager.offuscatedTitleForItem(*secret), "Ba•••••••••••••••");
    EXPECT_EQ(manager.offuscatedInformationForItem("FR76 3000 4000", *secret), "••••••••••••••••••");
    // The mask for texts does not follow their length: an empty text gives the same bullets as a
    // long one, so it does not show whether anything is stored.
    EXPECT_EQ(manager.offuscatedInformationForItem("", *secret), "••••••••••••••••••");
    EXPECT_TRUE(samePicture(manager.offuscatedThumbnailForItem(*secret, false), named("CardStatusProtected")));
    EXPECT_TRUE(samePicture(manager.offuscatedThumbnailForItem(*secret, true), named("CardStatusProtected")));
    EXPECT_TRUE(samePicture(manager.offuscatedThumbnailListModeCardOrIconIfAvailableForItem(*secret),
                            named("Icon-CardStatusProtected")));
    EXPECT_EQ(manager.offuscatedTitleForItem(*open), "Shop");

    // A wrong password leaves the category closed and does not keep the same manager from taking
    // the right one next.
    manager.authenticateWithPassword("9999");
    EXPECT_FALSE(manager.isVisible(*secret));
    manager.authenticateWithPassword("1234");
    EXPECT_TRUE(manager.isVisible(*secret));
    EXPECT_EQ(manager.offuscatedTitleForItem(*secret), "Bank");
    EXPECT_EQ(manager.offuscatedInformationForItem("FR76 3000 4000", *secret), "FR76 3000 4000");
    EXPECT_FALSE(samePicture(manager.offuscatedThumbnailForItem(*secret, false), named("CardStatusProtected")));

    DoubleProtectedAuthenticationManager fresh;
    EXPECT_FALSE(fresh.isVisible(*secret)) << "a new manager closes the category again";
}

TEST_F(DoubleProtectedAuthenticationManagerTest, OnePasswordOpensEveryCategoryItBelongsTo) {
    auto twin = addCategory("CAT-D", true);
    auto other = addCategory("CAT-E", true);
    givePassword(category, "1234");
    givePassword(twin, "1234");
    givePassword(other, "5555");
    DoubleProtectedAuthenticationManager manager;
    // The search does not stop at the first match: 1234 opens both categories that have it and
    // leaves the one with 5555 closed.
    manager.authenticateWithPassword("1234");
    EXPECT_TRUE(manager.isOpen(*category));
    EXPECT_TRUE(manager.isOpen(*twin));
    EXPECT_FALSE(manager.isOpen(*other));

    // This category is unprotected and would be open if the manager knew it. One it has not read
    // yet counts as closed, so a forgotten refreshData() hides items rather than showing them.
    auto later = addCategory("CAT-F", false);
    EXPECT_FALSE(manager.isOpen(*later)) << "unknown until the next refresh";
    manager.refreshData();
    EXPECT_TRUE(manager.isOpen(*later));
}

TEST_F(DoubleProtectedAuthenticationManagerTest, ThePanelOffersSetUpUntilAPasswordExists) {
    auto panel = std::make_shared<CategoryDoubleProtectionViewController>();
    window = showInWindow(panel);
    panel->update();
    settle();
    EXPECT_EQ(panel->enterOrSetupPasscodeButton()->titleForState(platform::UIControlStateNormal), "Setup Password");
    EXPECT_TRUE(panel->changePasscodeButton()->isHidden());
    EXPECT_NE(screenText().find("A password is required"), std::string::npos) << screenText();
    picture("category-protection-panel-setup.png");

    givePassword(category, "1234");
    // The password was given outside the panel, so update() runs again to bring the buttons from
    // set-up to entry.
    panel->update();
    settle();
    EXPECT_EQ(panel->enterOrSetupPasscodeButton()->titleForState(platform::UIControlStateNormal), "Enter");
    EXPECT_FALSE(panel->changePasscodeButton()->isHidden());
    picture("category-protection-panel-enter.png");
}

}  // namespace
}  // namespace kestrin::test
