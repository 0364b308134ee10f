#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "sync/cloudkit/SyncSingletons.h"
#include "tests/ZMExtensions/ZMUITestCase.h"

namespace kestrin::test {
namespace {

class CloudKitAccountSpaceManagerTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        SyncSingletons::resetForTesting();
    }
    void TearDown() override {
        SyncSingletons::resetForTesting();
        ZMUITestCase::TearDown();
    }
    static std::shared_ptr<platform::UIAlertController> shownAlert(const platform::UIViewController& root) {
        return std::dynamic_pointer_cast<platform::UIAlertController>(root.presentedViewController());
    }
};

TEST_F(CloudKitAccountSpaceManagerTest, TheTooBigAlertIsShownOnceWhileOnScreen) {
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);

    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    auto alert = shownAlert(*root);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert, CloudKitAccountSpaceManager::sharedInstance()->alertView());
    EXPECT_EQ(alert->title(), "Warning");
    EXPECT_EQ(alert->message(),
              "One or more items that you have just created are too big to be synchronized with Cloud Kit.\n"
              "You can recognize them thanks to their red corner.");
    EXPECT_EQ(alert->preferredStyle(), platform::UIAlertControllerStyle::Alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions().front()->title(), "OK");
    EXPECT_EQ(alert->actions().front()->style(), platform::UIAlertActionStyle::Cancel);

    // A second too-big item while the alert is up: nothing more.
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_EQ(shownAlert(*root), alert);
    EXPECT_FALSE(alert->presentedViewController());

    // After "OK" the next too-big item shows it again.
    alert->actionTapped(alert->actions().front());
    settle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(CloudKitAccountSpaceManager::sharedInstance()->alertView());
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    auto second = shownAlert(*root);
    ASSERT_TRUE(second);
    EXPECT_NE(second, alert);
}

TEST_F(CloudKitAccountSpaceManagerTest, WithoutAScreenNothingIsShownNorRemembered) {
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_FALSE(CloudKitAccountSpaceManager::sharedInstance()->alertView());
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_TRUE(shownAlert(*root));
}

TEST_F(CloudKitAccountSpaceManagerTest, TheSharedInstanceIsMadeOnceAcrossThreads) {
    std::shared_ptr<CloudKitAccountSpaceManager> a;
    std::thread other([&] { a = CloudKitAccountSpaceManager::sharedInstance(); });
    auto b = CloudKitAccountSpaceManager::sharedInstance();
    other.join();
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace kestrin::test
