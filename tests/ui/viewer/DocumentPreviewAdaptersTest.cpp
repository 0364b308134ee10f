// The preview item handed to the document preview screen, and the preview
// screen that turns to every orientation.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/BasicPreviewItem.h"
#include "ui/viewer/CustomQLPreviewControllerRotation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "tests/ui/viewer/ViewerFixture.h"

namespace kestrin::test {
namespace {

using platform::UIDeviceOrientation;
using platform::UIInterfaceOrientation;

TEST(BasicPreviewItemTest, ShowsItsOwnFileUnderItsOwnTitle) {
    auto previewItem = BasicPreviewItem::initWithTitleWithURL("Contract", std::filesystem::path("/tmp/a/contract.pdf"));
    const platform::QLPreviewItem& asPreviewed = *previewItem;
    EXPECT_EQ(asPreviewed.previewItemTitle(), "Contract");
    EXPECT_EQ(asPreviewed.previewItemURL(), std::filesystem::path("/tmp/a/contract.pdf"));
    EXPECT_FALSE(previewItem->item);
    // Changing the file or the title changes what is previewed.
    previewItem->URL = std::filesystem::path("/tmp/b/other.pdf");
    previewItem->title.reset();
    EXPECT_EQ(asPreviewed.previewItemURL(), std::filesystem::path("/tmp/b/other.pdf"));
    EXPECT_FALSE(asPreviewed.previewItemTitle());
}

class DocumentPreviewRotationTest : public ViewerTest {};

TEST_F(DocumentPreviewRotationTest, OnAPhoneOnlyTheTurningPreviewGoesUpsideDown) {
    struct Case {
        std::string name;
        std::shared_ptr<platform::UIViewController> preview;
        UIInterfaceOrientation upsideDown;
    };
    const std::vector<Case> cases = {
        {"the turning preview", std::make_shared<CustomQLPreviewControllerRotation>(),
         UIInterfaceOrientation::PortraitUpsideDown},
        {"the plain preview stays as it was", std::make_shared<platform::QLPreviewController>(),
         UIInterfaceOrientation::LandscapeRight},
    };
    auto device = platform::UIDevice::currentDevice();
    auto app = platform::UIApplication::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.preview);
        EXPECT_TRUE(c.preview->shouldAutorotate());
        device->setOrientation(UIDeviceOrientation::LandscapeLeft);
        EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
        device->setOrientation(UIDeviceOrientation::PortraitUpsideDown);
        EXPECT_EQ(app->statusBarOrientation(), c.upsideDown);
        device->setOrientation(UIDeviceOrientation::Portrait);
        EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    }
}

}  // namespace
}  // namespace kestrin::test
