/*
 * Checks the colour themes of categories and the choice of the default category for the real and
 * the decoy vault. A category stores only the name of a background picture, and its theme is
 * worked out from that name through a reverse map, so several names may lead to one theme. The
 * default category is remembered by identifier under keys that depend on the open vault, and the
 * first category of the section stands in when that identifier is absent or leads nowhere.
 */
#include "items/CategoryInteractionController+Theme.h"
#include "items/DefaultCategoryManager.h"
#include "items/SectionCategoryInteractionController.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using ColorThemeTest = ItemsTest;

TEST_F(ColorThemeTest, TheThemeTable) {
    struct Case {
        int theme;
        const char* name;
        // Channels are whole numbers from 0 to 255 here and fractions in the theme colour:
        // Purple's red of 204 becomes 204 / 255 = 0.8.
        int red, green, blue;
        const char* background;
    };
    const std::vector<Case> cases = {
        {1, "Purple", 204, 115, 225, "Safe_WT_Landscape_ItemsBg.png"},
        {2, "Green", 76, 217, 100, "Zen_BK_Landscape_ItemsBg.png"},
        {3, "Blue", 27, 173, 248, "All_WT_Landscape_ItemsBg.png"},
        {4, "Yellow", 234, 187, 0, "Home_BK_Landscape_ItemsBg.png"},
        {5, "Brown", 162, 132, 94, "DarkWood_WT_Landscape_ItemsBg.png"},
        {6, "Red", 255, 59, 48, "Work_BK_Landscape_ItemsBg.png"},
        {7, "Orange", 255, 149, 0, "Wallet_WT_Landscape_ItemsBg.png"},
        {8, "Gray", 117, 146, 156, "carbonfiber_WT_Landscape_ItemsBg.png"},
        {9, "Pink", 236, 105, 164, "pinkwallet_BK_Landscape_ItemsBg.png"},
        {10, "Lavender", 143, 160, 248, "BlueWallet_BK_Landscape_ItemsBg.png"},
        {11, "Light gray", 218, 218, 218, "brushedalu_WT_Landscape_ItemsBg.png"},
        {12, "Extra light gray", 231, 231, 231, "Login_BK_Landscape_ItemsBg.png"},
        {13, "Colorful", 27, 173, 248, "Home_BK_Landscape_ItemsBg.png"},
        {0, "Error !!!", 27, 173, 248, "Home_BK_Landscape_ItemsBg.png"},
        {14, "Error !!!", 27, 173, 248, "Home_BK_Landscape_ItemsBg.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Theme::colorNameForColorTheme(c.theme), c.name) << c.theme;
        EXPECT_EQ(Theme::colorForColorTheme(c.theme),
                  (Theme::ThemeColor{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0}))
            << c.theme;
        EXPECT_EQ(Theme::valueForColorTheme(c.theme), c.background) << c.theme;
        // Themes 13, 0 and 14 are left out because they share theme 4's picture, and the reverse
        // map can hold only one theme for a name.
        if (c.theme >= 1 && c.theme <= 12) {
            EXPECT_EQ(Theme::colorMapping().at(c.background), c.theme);
        }
    }
    // The twelve pictures of themes 1 to 12 and one extra name make 13. The extra name leads to
    // theme 8, as that theme's own picture does.
    EXPECT_EQ(Theme::colorMapping().size(), 13u);
    EXPECT_EQ(Theme::colorMapping().at("Damier_WT_Landscape_ItemsBg.png"), 8);
    EXPECT_EQ(Theme::defaultColorTheme(), 3);
    // Themes 11 and 12 have a name, a colour and a picture but are not among those offered.
    EXPECT_EQ(Theme::availableColorTheme(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(ColorThemeTest, ACategorysThemeFollowsItsBackground) {
    auto category = categoryIC();
    struct Case {
        std::optional<std::string> background;
        int theme;
    };
    // A missing picture and an unknown one both fall back to the default theme, 3. Theme 8 is
    // reached from two different names.
    for (const Case& c : {Case{std::nullopt, 3}, Case{std::string("carbonfiber_WT_Landscape_ItemsBg.png"), 8},
                          Case{std::string("Damier_WT_Landscape_ItemsBg.png"), 8}, Case{std::string("custom.png"), 3},
                          Case{std::string("Zen_BK_Landscape_ItemsBg.png"), 2}}) {
        category->cat()->setBACKGROUND(c.background);
        EXPECT_EQ(Theme::colorTheme(*category), c.theme) << c.background.value_or("none");
    }
    // Only the picture is kept, not the number. Themes 13 and 0 both write theme 4's picture, so 4
    // is what comes back.
    for (int theme : {13, 0}) {
        Theme::setBackgroundColor(*category, theme);
        EXPECT_EQ(category->cat()->BACKGROUND(), "Home_BK_Landscape_ItemsBg.png");
        EXPECT_EQ(Theme::colorTheme(*category), 4);
    }
    Theme::setBackgroundColor(*category, 6);
    EXPECT_EQ(Theme::colorTheme(*category), 6);
    EXPECT_EQ(Theme::backgroundColorTheme(*category), Theme::colorForColorTheme(6));
}

TEST_F(ColorThemeTest, DefaultCategoryPerVault) {
    // Order 0.5 puts this category at the head of the local section, so the first category and the
    // remembered one can be told apart below.
    addCategory(*local(), "CAT-0", 0.5);
    auto fake = ContextManagement::sharedInstance()->availableFakeContext();
    ASSERT_TRUE(fake);
    addCategory(*fake, "FAKE-1", 1.0);
    addCategory(*fake, "FAKE-2", 2.0);
    save(*local());
    save(*fake);

    // One manager serves both vaults: it works out its keys at the time of a call, so flipping the
    // switch needs no new manager.
    const DefaultCategoryManager defaults(Vault::app());
    // Nothing stored: the section's first category.
    EXPECT_EQ(defaults.getDefaultCategoryIc()->catID(), "CAT-0");
    defaults.setDefaultCategoryIC(categoryIC());
    EXPECT_EQ(defaults.getLastCategoryIDOpen(), kCategoryID);
    EXPECT_EQ(defaults.getDefaultCategoryIc()->catID(), kCategoryID);
    // A smart view or none is refused; the default stays.
    defaults.setDefaultCategoryIC(
        CategoryInteractionController::CategoryInteractionControllerSmartView(CategoryInteractionController::kAllCards));
    defaults.setDefaultCategoryIC(nullptr);
    EXPECT_EQ(defaults.getLastCategoryIDOpen(), kCategoryID);

    // The decoy vault keeps its own.
    ContextManagement::sharedInstance()->setFakeSafeState(true);
    EXPECT_EQ(defaults.categoryKeyId(), "defaultFakeCatId");
    EXPECT_EQ(defaults.sectionKeyId(), "CatSectionFakeName");
    // The real vault's choice is already stored, but the decoy reads its own key and finds
    // nothing, so its first category answers.
    EXPECT_FALSE(defaults.getLastCategoryIDOpen());
    EXPECT_EQ(defaults.getDefaultCategoryIc()->catID(), "FAKE-1");
    defaults.setDefaultCategoryIC(categoryIC("FAKE-2", fake));
    EXPECT_EQ(defaults.getDefaultCategoryIc()->catID(), "FAKE-2");
    ContextManagement::sharedInstance()->setFakeSafeState(false);
    // Back in the real vault the earlier choice is still there, untouched by the one made in the
    // decoy.
    EXPECT_EQ(defaults.getDefaultCategoryIc()->catID(), kCategoryID);

    // The remembered category deleted: the first one again.
    local()->moc()->deleteObject(categoryIC()->cat());
    // The stored identifier now leads to no record. The manager has to notice this and must not
    // answer with a deleted category.
    save(*local());
    EXPECT_EQ(defaults.getDefaultCategoryIc()->catID(), "CAT-0");
    EXPECT_FALSE(SectionCategoryInteractionController::SectionCategoryInteractionControllerWithSectionKey("Other")
                     ->categorieICs());
}

}  // namespace
}  // namespace kestrin::test
