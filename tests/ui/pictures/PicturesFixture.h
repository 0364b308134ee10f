#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/AVCaptureStillImageOutput.h"
#include "platform/media/AudioServices.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/items/ItemsFixture.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/pictures/ImportMediaManager.h"

namespace kestrin::test {

// The JPEG with an EXIF block holding only an orientation (1 to 8), put
// right after its start marker, as cameras write it.
inline platform::Bytes withExifOrientation(const platform::Bytes& jpeg, int orientation) {
    const platform::Bytes exif = {0xFF, 0xE1, 0x00, 34,   'E',  'x',  'i',  'f',  0,    0,    'M',  'M',
                                  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
                                  0x00, 0x00, 0x00, 0x01, 0x00, uint8_t(orientation), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    platform::Bytes out = jpeg;
    out.insert(out.begin() + 2, exif.begin(), exif.end());
    return out;
}

// The picture screens over an unlocked vault, in a key window under a
// navigation controller, with the cameras, the photo library and the network
// of the device set up by each test.
class PicturesTest : public BrowseWindowBase<ItemsTest> {
protected:
    void SetUp() override {
        BrowseWindowBase<ItemsTest>::SetUp();
        platform::AVCaptureStillImageOutput::resetPictureSequences();
        platform::AudioServicesRecorder::reset();
        platform::Reachability::reachabilityForInternetConnection()->stopNotifier();
    }
    void TearDown() override {
        platform::Reachability::reachabilityForInternetConnection()->stopNotifier();
        navigation.reset();
        BrowseWindowBase<ItemsTest>::TearDown();
    }

    // A picture of `width` x `height` pixels: the left half red, the right half blue.
    static platform::Bytes twoColourJPEG(double width, double height) {
        auto context = platform::CGContext::createImageContext({width, height}, true, 1.0);
        context->setFillColor(platform::UIColor::redColor());
        context->fillRect(platform::CGRectMake(0, 0, width / 2, height));
        context->setFillColor(platform::UIColor::blueColor());
        context->fillRect(platform::CGRectMake(width / 2, 0, width / 2, height));
        return platform::ImageEncoder::jpeg(*context->makeImage(), 0.95).value_or(platform::Bytes{});
    }
    static std::filesystem::path putCameraPicture(platform::AVCaptureDevicePosition position, const std::string& name,
                                                  const platform::Bytes& data) {
        const auto folder = platform::AVCaptureDevice::folderForPosition(position);
        std::filesystem::create_directories(folder);
        platform::NSFileManager::writeAtomically(folder / name, data);
        return folder / name;
    }
    static std::filesystem::path putLibraryFile(const std::string& name, const platform::Bytes& data, int age = 0) {
        const auto path = platform::PhotoLibrary::folder() / name;
        std::filesystem::create_directories(path.parent_path());
        platform::NSFileManager::writeAtomically(path, data);
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(age));
        return path;
    }
    // Shows the controller as the root of a navigation controller in the key window.
    void showInNavigation(const std::shared_ptr<platform::UIViewController>& root) {
        navigation = std::make_shared<platform::UINavigationController>(root);
        show(navigation);
    }
    std::shared_ptr<platform::UIViewController> top() const {
        auto presented = navigation ? navigation->presentedViewController() : nullptr;
        if (auto presentedNavigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented))
            return presentedNavigation->topViewController();
        if (presented) return presented;
        return navigation ? navigation->topViewController() : nullptr;
    }
    // What the navigation controller presents (screens inside it present through it).
    std::shared_ptr<platform::UIViewController> presented() const {
        return navigation ? navigation->presentedViewController() : nullptr;
    }
    // The report a photo-library import with failures ends on, once the
    // import has ended; null when none comes within the bound.
    std::shared_ptr<platform::UIAlertController> importReport() {
        std::shared_ptr<platform::UIAlertController> report;
        const bool shown = settleUntil([&] {
            settle(0.1);
            report = std::dynamic_pointer_cast<platform::UIAlertController>(presented());
            return report && report != ImportMediaManager::sharedInstance()->alertController() &&
                   !ImportMediaManager::sharedInstance()->isImporting();
        });
        return shown ? report : nullptr;
    }
    // Writes the key window as "screenshots/media-pictures/<file>".
    std::filesystem::path photograph(const std::string& file) {
        const auto folder = screenshotsFolder() / "media-pictures";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    std::shared_ptr<platform::UINavigationController> navigation;
};

}  // namespace kestrin::test
