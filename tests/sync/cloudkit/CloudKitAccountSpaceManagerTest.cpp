#include "sync/cloudkit/CloudKitAccountSpaceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "sync/cloudkit/SyncSingletons.h"
#include "tests/ZMExtensions/ZMUITestCase.h"
#include "ui/common/WarningAlert.h"

namespace kestrin::test {
namespace {

class CloudKitAccountSpaceManagerTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        SyncSingletons::resetForTesting();
        // The app's presenter: alerts on the top screen.
        CloudKitAccountSpaceManager::setWarningPresenter(&WarningAlert::showOnTopController);
    }
    void TearDown() override {
        CloudKitAccountSpaceManager::setWarningPresenter({});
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
    EXPECT_TRUE(CloudKitAccountSpaceManager::sharedInstance()->isTooBigWarningShown());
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
    EXPECT_FALSE(CloudKitAccountSpaceManager::sharedInstance()->isTooBigWarningShown());
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    auto second = shownAlert(*root);
    ASSERT_TRUE(second);
    EXPECT_NE(second, alert);
}

TEST_F(CloudKitAccountSpaceManagerTest, WithoutAScreenNothingIsShownNorRemembered) {
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_FALSE(CloudKitAccountSpaceManager::sharedInstance()->isTooBigWarningShown());
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    settle();
    EXPECT_TRUE(shownAlert(*root));
}

TEST_F(CloudKitAccountSpaceManagerTest, TheWarningGoesThroughTheInstalledPresenterOnly) {
    // A screen is up, but the warning is the presenter's to show.
    auto root = std::make_shared<platform::UIViewController>();
    auto window = showInWindow(root);
    struct Shown {
        std::string title, message, button;
    };
    std::vector<Shown> shown;
    std::function<void()> close;
    bool answer = true;
    CloudKitAccountSpaceManager::setWarningPresenter(
        [&](const std::string& title, const std::string& message, const std::string& button,
            std::function<void()> closed) {
            shown.push_back({title, message, button});
            close = std::move(closed);
            return answer;
        });
    const auto manager = CloudKitAccountSpaceManager::sharedInstance();
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, CloudKitAccountSpaceManager::kTooBigTitle);
    EXPECT_EQ(shown[0].message, CloudKitAccountSpaceManager::kTooBigMessage);
    EXPECT_EQ(shown[0].button, "OK");
    EXPECT_TRUE(manager->isTooBigWarningShown());
    settle();
    EXPECT_FALSE(root->presentedViewController());
    // Closed: the next one is shown again; a presenter without a screen keeps nothing.
    close();
    EXPECT_FALSE(manager->isTooBigWarningShown());
    answer = false;
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(manager->isTooBigWarningShown());
    // Without a presenter nothing is shown nor kept.
    CloudKitAccountSpaceManager::setWarningPresenter({});
    CloudKitAccountSpaceManager::itemCreatedIsTooBigForCloudKit();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(manager->isTooBigWarningShown());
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
