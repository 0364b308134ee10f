#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "items/CategoryPasswordBridge.h"
#include "items/CurrentCategoryManager.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/ui/browse/BrowseItemsFixture.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"
#include "ui/browse/BrowseStoryboards.h"
#include "ui/edit/EditScreens.h"
#include "ui/viewer/CustomQuickLookController.h"
#include "ui/browse/MultipleItemViewController.h"

namespace kestrin::test {

// The items vault with the browsing screens registered, on the virtual clock,
// the test's thread as main: a container is shown in a navigation controller
// of a key window and driven through the terminal front end's commands.
class BrowseScreenTest : public BrowseWindowBase<BrowseItemsTest> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        CurrentCategoryManager::resetSharedInstance();
        CategoryPasswordBridge::install(CurrentCategoryManager::sharedInstance());
        LoginScreens::registerStoryboard();
        TriPinScreens::registerScreens();
        BrowseStoryboards::registerStoryboards();
        // The detail, editor and viewer the browsing screens open.
        EditScreens::registerScreens();
        CustomQuickLookController::registerStoryboard();
    }
    void TearDown() override {
        window.reset();
        CurrentCategoryManager::resetSharedInstance();
        BrowseWindowBase::TearDown();
    }

    // A container over the category (or the smart view), shown in a navigation controller.
    std::shared_ptr<MultipleItemViewController> showContainer(
        const std::shared_ptr<CategoryInteractionController>& category, int smartViewType = 0) {
        auto container = std::make_shared<MultipleItemViewController>();
        container->setSmartViewType(smartViewType);
        if (category) container->setCatIc(category);
        navigation = std::make_shared<platform::UINavigationController>(container);
        show(navigation);
        return container;
    }

    // Runs a terminal command; fails the test when it cannot run.
    void run(const std::string& command) { runCommand(command, 0); }
    std::string screenText() { return windowText(); }
    // Writes the key window as "screenshots/ui-browse/<name>.png".
    std::filesystem::path screenshot(const std::string& name) { return writePicture(name + ".png"); }
    // The controller on top of everything presented over the window's root.
    std::shared_ptr<platform::UIViewController> topPresented() const {
        std::shared_ptr<platform::UIViewController> top = navigation;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return top;
    }

    std::shared_ptr<platform::UINavigationController> navigation;
};

}  // namespace kestrin::test
