#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureStillImageOutput.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIStoryboard.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/ui/edit/ItemEditFixture.h"
#include "ui/edit/CreateNewCardViewController.h"

namespace kestrin::test {

// The new-item menu as the item lists present it (its navigation controller
// in the key window, the context of the local category), over the editor's
// vault and window fixture.
class NewItemMenuTest : public ItemEditTest {
protected:
    void SetUp() override {
        ItemEditTest::SetUp();
        CreateNewCardViewController::registerStoryboard();
        platform::AVCaptureStillImageOutput::resetPictureSequences();
    }
    void TearDown() override {
        menu.reset();
        ItemEditTest::TearDown();
    }

    void openMenu() {
        auto board = platform::UIStoryboard::storyboardWithName(CreateNewCardViewController::kStoryboardName);
        ASSERT_TRUE(board);
        navigation = std::dynamic_pointer_cast<platform::UINavigationController>(board->instantiateInitialViewController());
        ASSERT_TRUE(navigation);
        menu = std::dynamic_pointer_cast<CreateNewCardViewController>(navigation->topViewController());
        ASSERT_TRUE(menu);
        menu->setCreationContext({categoryIC(), {}});
        menu->setNeedCancelButton(true);
        show(navigation);
    }

    void selectRow(long section, long row) {
        menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), platform::NSIndexPath::indexPathForRow(row, section));
        settle(1);
    }

    // What the menu's navigation controller presents, as its top screen when it is a navigation controller.
    std::shared_ptr<platform::UIViewController> presentedTop() const {
        auto presented = navigation->presentedViewController();
        if (auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(presented))
            return nav->topViewController();
        return presented;
    }
    // The alert shown anywhere above the menu's navigation controller, or null.
    std::shared_ptr<platform::UIAlertController> presentedAlert() const { return alertAbove(navigation); }
    static std::shared_ptr<platform::UIAlertController> alertAbove(const std::shared_ptr<platform::UIViewController>& c) {
        if (!c) return nullptr;
        if (auto alert = std::dynamic_pointer_cast<platform::UIAlertController>(c)) return alert;
        if (auto found = alertAbove(c->presentedViewController())) return found;
        if (auto nav = std::dynamic_pointer_cast<platform::UINavigationController>(c))
            for (const auto& child : nav->viewControllers())
                if (auto found = alertAbove(child->presentedViewController())) return found;
        return nullptr;
    }

    // A card photo of the size given (left half red, right half blue) as the back camera's next picture.
    static void putBackCameraPicture(const std::string& name, double width = 640, double height = 400) {
        auto context = platform::CGContext::createImageContext({width, height}, true, 1.0);
        context->setFillColor(platform::UIColor::redColor());
        context->fillRect(platform::CGRectMake(0, 0, width / 2, height));
        context->setFillColor(platform::UIColor::blueColor());
        context->fillRect(platform::CGRectMake(width / 2, 0, width / 2, height));
        const auto folder = platform::AVCaptureDevice::folderForPosition(platform::AVCaptureDevicePosition::Back);
        std::filesystem::create_directories(folder);
        platform::NSFileManager::writeAtomically(
            folder / name, platform::ImageEncoder::jpeg(*context->makeImage(), 0.95).value_or(platform::Bytes{}));
    }

    std::shared_ptr<CreateNewCardViewController> menu;
};

}  // namespace kestrin::test
