// The preview item handed to the document preview screen, and the preview
// screen that turns to every orientation.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/BasicPreviewItem.h"
#include "ui/viewer/CustomQLPreviewControllerRotation.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIDevice.h"
#include "tests/ui/viewer/ViewerFixture.h"

namespace kestrin::test {
namespace {

using platform::UIDeviceOrientation;
using platform::UIInterfaceOrientation;

TEST(BasicPreviewItemTest, ShowsItsOwnFileUnderItsOwnTitle) {
    auto previewItem = BasicPreviewItem::initWithTitleWithURL("Contract", std::filesystem::path("/tmp/a/contract.pdf"));
    // Reads through the base type, as a preview screen does. It is a reference to the same object,
    // so it also sees the changes made further down.
    const platform::QLPreviewItem& asPreviewed = *previewItem;
    EXPECT_EQ(asPreviewed.previewItemTitle(), "Contract");
    EXPECT_EQ(asPreviewed.previewItemURL(), std::filesystem::path("/tmp/a/contract.pdf"));
    // An item made from a title and a path is tied to no stored item until someone sets one.
    EXPECT_FALSE(previewItem->item);
    // Changing the file or the title changes what is previewed.
    previewItem->URL = std::filesystem::path("/tmp/b/other.pdf");
    // An emptied title is passed on as no title; the adapter itself puts neither the old one nor
    // the file name in its place.
    previewItem->title.reset();
    EXPECT_EQ(asPreviewed.previewItemURL(), std::filesystem::path("/tmp/b/other.pdf"));
    EXPECT_FALSE(asPreviewed.previewItemTitle());
}

// Adds nothing to the viewer fixture; it gives the rotation tests a suite name of their own.
class DocumentPreviewRotationTest : public ViewerTest {};

TEST_F(DocumentPreviewRotationTest, OnAPhoneOnlyTheTurningPreviewGoesUpsideDown) {
    struct Case {
        std::string name;
        std::shared_ptr<platform::UIViewController> preview;
        UIInterfaceOrientation upsideDown;
    };
    // A preview that refuses to go upside down leaves the interface where the step before had put
    // it, so the plain one is expected in LandscapeRight and not in Portrait.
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
        // UIKit names the two from opposite sides: a device turned to landscape left shows its
        // interface in landscape right.
        EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::LandscapeRight);
        device->setOrientation(UIDeviceOrientation::PortraitUpsideDown);
        EXPECT_EQ(app->statusBarOrientation(), c.upsideDown);
        // Brings the interface upright again, so the next case and the next test start from the
        // same position.
        device->setOrientation(UIDeviceOrientation::Portrait);
        EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientation::Portrait);
    }
}

// Documents handed to the preview screen as preview items.
class PreviewItems : public platform::QLPreviewControllerDataSource {
public:
    std::vector<std::shared_ptr<BasicPreviewItem>> items;
    long numberOfPreviewItemsInPreviewController(platform::QLPreviewController&) override {
        return static_cast<long>(items.size());
    }
    std::shared_ptr<platform::QLPreviewItem> previewControllerPreviewItemAtIndex(platform::QLPreviewController&,
                                                                                 long index) override {
        // at() throws for an index past the end. A negative index becomes a huge unsigned number
        // in the cast and is refused in the same way.
        return items.at(static_cast<size_t>(index));
    }
};

TEST_F(DocumentPreviewRotationTest, ThePreviewShowsEachItemUnderItsOwnTitleAndTurnsUpsideDown) {
    auto documents = std::make_shared<PreviewItems>();
    // One document has a title and the other has none, so both sources of the displayed name are
    // covered.
    documents->items = {BasicPreviewItem::initWithTitleWithURL("Lease contract", std::filesystem::path("/tmp/a/lease.pdf")),
                        BasicPreviewItem::initWithTitleWithURL(std::nullopt, std::filesystem::path("/tmp/a/scan.pdf"))};
    auto preview = std::make_shared<CustomQLPreviewControllerRotation>();
    // The data source is set before the preview is shown, so the first document is there when the
    // screen appears.
    preview->setDataSource(documents);
    show(preview);
    settle();
    // The document view is a label holding the file's name, which lets the test tell which
    // document is open independently of the title.
    auto document = std::dynamic_pointer_cast<platform::UILabel>(preview->documentView());
    ASSERT_TRUE(document);

    struct Case {
        long index;
        std::string title, file;
    };
    // The second item has no title of its own: its file names it.
    const std::vector<Case> cases = {{0, "Lease contract", "lease.pdf"}, {1, "scan.pdf", "scan.pdf"}};
    auto device = platform::UIDevice::currentDevice();
    // Puts the shared device upright when the test ends, also after a failed assertion.
    struct Restore {
        std::shared_ptr<platform::UIDevice> device;
        ~Restore() { device->setOrientation(UIDeviceOrientation::Portrait); }
    } restore{device};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        preview->setCurrentPreviewItemIndex(c.index);
        EXPECT_EQ(preview->title(), c.title);
        EXPECT_EQ(preview->titleLabel()->text(), c.title);
        EXPECT_EQ(document->text(), c.file);
        // Must be the very object from the list, not another item with equal texts.
        EXPECT_EQ(preview->currentPreviewItem(), documents->items[static_cast<size_t>(c.index)]);
    }
    // The loop ends on the second document, so the first is chosen again before turning; the title
    // check below then shows that the turn kept both the document and its title.
    preview->setCurrentPreviewItemIndex(0);
    device->setOrientation(UIDeviceOrientation::PortraitUpsideDown);
    settle();
    EXPECT_EQ(platform::UIApplication::sharedApplication()->statusBarOrientation(),
              UIInterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(preview->title(), "Lease contract");
    screenshot("document-preview-upside-down.png");
}

}  // namespace
}  // namespace kestrin::test
