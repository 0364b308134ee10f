/*
 * Checks that a category with its own password stays covered and masked on the browse screen until
 * that password is accepted, and closes again afterwards. The fixture protects one category
 * holding one login and stores a four-digit password for it. The tests show a container, then
 * unlock it through its success callback instead of typing into a password screen. They look at
 * the panel, the row masking, the navigation buttons and, for the lock, a picture opened full
 * screen. The container has to be on screen first, since the callback is made on it.
 */
#include <gtest/gtest.h>

#include "auth/DoubleProtectedAuthenticationManager.h"
#include "crypto/PasswordTypes.h"
#include "items/CategoryInteractionController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UINavigationItem.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "tests/ui/browse/BrowseScreenFixture.h"
#include "ui/auth/CategoryAuthenticationViewController.h"
#include "ui/auth/CategoryDoubleProtectionViewController.h"
#include "ui/browse/DisplayModeFactory.h"
#include "ui/browse/XibCardLayout.h"
#include "ui/cards/ItemImageRendererUIKit.h"

namespace kestrin::test {
namespace {

class MultipleItemViewControllerProtectionTest : public BrowseScreenTest {
protected:
    static constexpr const char* kPassword = "8642";

    void SetUp() override {
        BrowseScreenTest::SetUp();
        // Set before a container exists. The strength test relies on this mode for the masked
        // password text in the row.
        DisplayModeFactory::setCurrentDisplayMode(*DisplayModeFactory::passwordStrenghList(true));
        addLogins({{"Bank", "ann", "Tr0ub4dor&3xyz!"}});
        auto category = categoryIC();
        category->setDoubleProtected(true);
        // A fatal failure in SetUp keeps the test body from running, as its checks mean nothing
        // over an unprotected category.
        ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(categoryIC());
        // The flag alone gives nothing to unlock with, so a password is stored too; 8642 has the
        // four digits that its declared type calls for.
        ASSERT_TRUE(PasswordClass::categoryPassword()->setPasswordForTheFirstTime(
            std::string(kPassword), std::string(PasswordTypes::kFourDigit), "", "", "", ""));
    }
    void TearDown() override {
        // The provider is set through a static call, so it is cleared here before the base class
        // takes its own state down.
        PasswordClassCategory::setCurrentCategoryProvider(nullptr);
        BrowseScreenTest::TearDown();
    }
};

TEST_F(MultipleItemViewControllerProtectionTest, ClosedCategoryIsCoveredAndMaskedUntilItsPassword) {
    auto container = showContainer(categoryIC());
    ASSERT_TRUE(container->categoryDoubleProtectionViewController());
    EXPECT_TRUE(container->navigationItem()->rightBarButtonItems().empty());
    auto text = screenText();
    EXPECT_NE(text.find("Enter"), std::string::npos) << text;
    EXPECT_NE(text.find("Change Password"), std::string::npos) << text;
    screenshot("protection-panel");

    // The rows under the panel are masked.
    auto item = container->dataModel()->itemICatIndex(0);
    ASSERT_TRUE(item);
    // Two letters of the title stay readable: Bank becomes Ba followed by the suffix.
    EXPECT_EQ(container->doubleProtectedManager()->offuscatedTitleForItem(*item),
              std::string("Ba") + DoubleProtectedAuthenticationManager::kMaskedTitleSuffix);
    EXPECT_FALSE(container->canOpenItemAtIndexPath({0, 0}));

    container->doubleProtectedManager()->authenticateWithPassword(kPassword);
    auto screen = std::make_shared<CategoryAuthenticationViewController>();
    container->userDidAuthenticateSuccessfully(*screen, kPassword);
    settle(1);
    EXPECT_FALSE(container->categoryDoubleProtectionViewController());
    EXPECT_FALSE(container->navigationItem()->rightBarButtonItems().empty());
    EXPECT_TRUE(container->canOpenItemAtIndexPath({0, 0}));
    EXPECT_NE(screenText().find("Bank"), std::string::npos);

    // Leaving for another category and coming back closes it again.
    container->setCatIc(CategoryInteractionController::CategoryInteractionControllerSmartView(3));
    container->setCatIc(categoryIC());
    EXPECT_TRUE(container->categoryDoubleProtectionViewController());
    EXPECT_FALSE(container->canOpenItemAtIndexPath({0, 0}));
}

TEST_F(MultipleItemViewControllerProtectionTest, StrengthModeMasksThePasswordUntilRevealed) {
    auto container = showContainer(categoryIC());
    auto screen = std::make_shared<CategoryAuthenticationViewController>();
    container->userDidAuthenticateSuccessfully(*screen, kPassword);
    settle(1);
    auto text = screenText();
    // Absence of the password alone would also hold for an empty row, so the mask text is looked
    // for as well.
    EXPECT_EQ(text.find("Tr0ub4dor&3xyz!"), std::string::npos) << text;
    EXPECT_NE(text.find(DoubleProtectedAuthenticationManager::kMaskedInformation), std::string::npos) << text;
    screenshot("list-password-strength-masked");
}

TEST_F(MultipleItemViewControllerProtectionTest, TheLockClosesTheViewerOverAProtectedCategory) {
    registerItemImages(std::make_shared<XibCardLayout>());
    auto picture = addFile("safe.png", pictureBytes());
    ASSERT_TRUE(picture);
    picture->regenerateCacheInformation();
    // Checked here so that an absent cached file fails at this point and not later, when the
    // viewer is expected.
    ASSERT_TRUE(picture->fileExistForType(26));
    auto container = showContainer(categoryIC());
    auto screen = std::make_shared<CategoryAuthenticationViewController>();
    container->userDidAuthenticateSuccessfully(*screen, kPassword);
    settle(1);
    auto path = container->dataModel()->indexPathForItemIC(picture);
    ASSERT_TRUE(path);
    container->didSelectItemAtIndexPath(*path);
    settle(1);
    ASSERT_TRUE(container->customFullScreenPreviewController());
    // Something must lie over the navigation controller now; otherwise the closing checks below
    // would pass without a viewer ever having opened.
    ASSERT_NE(topPresented(), navigation);

    // The door starts closing: nothing of the category stays on screen behind it.
    platform::NSNotificationCenter::defaultCenter().postNotificationName("LockDoorWillClose");
    settle(1);
    EXPECT_FALSE(container->customFullScreenPreviewController());
    EXPECT_EQ(topPresented(), navigation);
}

}  // namespace
}  // namespace kestrin::test
