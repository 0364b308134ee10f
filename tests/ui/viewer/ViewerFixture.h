#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/viewer/CustomQuickLookController.h"
#include "ui/viewer/CustomQuickLookControllerDelegate.h"
#include "ui/viewer/QuickLookNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "tests/ui/browse/BrowseItemsFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"

namespace kestrin::test {

// The opener of the viewer in the tests: a list of N items, and a record of
// what the viewer asked of it. Dismissing takes the viewer off the screen.
class FakeViewerDelegate : public CustomQuickLookControllerDelegate {
public:
    std::vector<std::shared_ptr<ItemInterationController>> items;
    int dismissals = 0;
    std::vector<std::shared_ptr<ItemInterationController>> authentications;
    std::weak_ptr<platform::UIViewController> presenter;

    std::shared_ptr<ItemInterationController> CustomQuickLookControllerItemICAtIndex(CustomQuickLookController&,
                                                                                     size_t index) override {
        return index < items.size() ? items[index] : nullptr;
    }
    size_t CustomQuickLookControllerTotalNumberOfPage(CustomQuickLookController&) override { return items.size(); }
    void CustomQuickLookControllerNeedAuthenticationForItemIC(
        CustomQuickLookController&, const std::shared_ptr<ItemInterationController>& item) override {
        authentications.push_back(item);
    }
    void CustomQuickLookControllerDismissOnItemIC(CustomQuickLookController&,
                                                  const std::shared_ptr<ItemInterationController>&) override {
        ++dismissals;
        if (auto p = presenter.lock()) p->dismissViewControllerAnimated(false);
    }
};

// Items of the vault fixture shown in the viewer in a key window on the
// virtual clock, with the load notifications sent to the pages recorded.
class ViewerTest : public BrowseWindowBase<BrowseItemsTest> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        CustomQuickLookController::registerStoryboard();
        for (const char* name : {QuickLookNotifications::kLoadDisplaySize, QuickLookNotifications::kPageNotVisible}) {
            tokens.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& n) {
                    posts.emplace_back(n.name, QuickLookNotifications::indexOf(n.userInfo).value_or(-99));
                }));
        }
    }
    void TearDown() override {
        tokens.clear();
        viewer.reset();
        BrowseWindowBase::TearDown();
    }

    // Shows the viewer over a plain screen on those items, at that page.
    std::shared_ptr<CustomQuickLookController> open(std::vector<std::shared_ptr<ItemInterationController>> items,
                                                    size_t start = 0) {
        auto root = std::make_shared<platform::UIViewController>();
        show(root);
        delegate = std::make_shared<FakeViewerDelegate>();
        delegate->items = std::move(items);
        delegate->presenter = root;
        auto board = platform::UIStoryboard::storyboardWithName(CustomQuickLookController::kStoryboardName);
        auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
        viewer = std::dynamic_pointer_cast<CustomQuickLookController>(navigation->topViewController());
        viewer->setDelegate(delegate);
        viewer->setCurrentPageIndex(start);
        root->presentViewController(navigation, false);
        settle();
        return viewer;
    }

    std::vector<std::shared_ptr<ItemInterationController>> cards(size_t count) {
        std::vector<std::shared_ptr<ItemInterationController>> list;
        for (size_t i = 0; i < count; ++i) list.push_back(addLogin({"Card " + std::to_string(i + 1)}));
        return list;
    }

    // The controller on top of what the key window presents.
    std::shared_ptr<platform::UIViewController> topPresented() {
        auto top = window ? window->rootViewController() : nullptr;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return top;
    }

    // A command of the terminal front end, then half a second of the clock.
    void run(const std::string& command) { runCommand(command, 0.5); }

    std::vector<std::pair<std::string, int64_t>> takePosts() { return std::exchange(posts, {}); }

    // Writes the key window as "screenshots/media/<file>" (a PNG).
    std::filesystem::path screenshot(const std::string& file) {
        const std::filesystem::path folder = screenshotsFolder() / "media";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    std::shared_ptr<FakeViewerDelegate> delegate;
    std::shared_ptr<CustomQuickLookController> viewer;
    std::vector<std::pair<std::string, int64_t>> posts;
    std::vector<std::shared_ptr<platform::NotificationObserver>> tokens;
};

}  // namespace kestrin::test
