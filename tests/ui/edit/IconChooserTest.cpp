// The list of the app's icon-type pictures: which bundle files it offers, a
// given list kept, and a tapped row reported.

#include "ui/edit/IconChooser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "tests/support/TestDevice.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/edit/IconChooserDelegate.h"

namespace kestrin::test {
namespace {

class RecordingChooserDelegate : public IconChooserDelegate {
public:
    // Reads the choice from the chooser during the call, so the chooser must have stored its
    // selection before it tells the delegate.
    void iconChooserFinishedSelecting(IconChooser& chooser) override { chosen.push_back(chooser.selectedIcon()); }
    std::vector<std::string> chosen;
};

// The chooser in a key window over a resource folder of the test's own.
class IconChooserTest : public BrowseWindowBase<TestDevice> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        // The resource path belongs to the whole process, so it is remembered here and put back in
        // TearDown; otherwise later tests would look for pictures in this test's folder.
        shippedResources = platform::NSBundle::mainBundle().resourcePath();
        resources = root() / "bundle";
        std::filesystem::create_directories(resources);
        platform::NSBundle::setResourcePath(resources);
        // A picture cached under the same name by an earlier test would hide the file painted
        // here.
        platform::UIImage::clearNamedImageCache();
    }
    void TearDown() override {
        // The screen goes first, while the folder its pictures came from is still the bundle.
        window.reset();
        platform::NSBundle::setResourcePath(shippedResources);
        platform::UIImage::clearNamedImageCache();
        BrowseWindowBase::TearDown();
    }
    void paint(const std::string& file, const platform::UIColor& color) {
        auto context = platform::CGContext::createBitmap(32, 32);
        context->setFillColor(color);
        context->fillRect({{0, 0}, {32, 32}});
        auto bytes = platform::ImageEncoder::png(*context->makeImage());
        // The stream is a temporary, so it is closed and the file complete when this statement
        // ends.
        std::ofstream(resources / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    std::shared_ptr<IconChooser> showChooser(std::optional<std::vector<std::string>> icons = std::nullopt) {
        auto chooser = std::make_shared<IconChooser>();
        // The list has to be there before the screen is shown. With nullopt the chooser is left to
        // look in the bundle itself; an empty list would still be handed over as a given one.
        if (icons) chooser->setIcons(*icons);
        delegate = std::make_shared<RecordingChooserDelegate>();
        chooser->setDelegate(delegate);
        show(std::make_shared<platform::UINavigationController>(chooser));
        settle(1);
        return chooser;
    }

    std::filesystem::path shippedResources;
    std::filesystem::path resources;
    std::shared_ptr<RecordingChooserDelegate> delegate;
};

TEST_F(IconChooserTest, OffersThePngIconTypePicturesWithoutTheDoubleSizedOnes) {
    // Two of these five files qualify. The "@2x" one is the double-sized twin, the boat is no PNG
    // and "Background.png" lacks "IconType" in its name, while the capital ".PNG" ending counts as
    // well.
    paint("CarIconType.png", platform::UIColor::redColor());
    paint("CarIconType@2x.png", platform::UIColor::redColor());
    paint("HouseIconType.PNG", platform::UIColor::blueColor());
    paint("BoatIconType.jpg", platform::UIColor::greenColor());
    paint("Background.png", platform::UIColor::greenColor());
    auto chooser = showChooser();
    // The comparison fixes the order too, so row 0 is the car and row 1, tapped below, is the
    // house.
    EXPECT_EQ(chooser->icons(), (std::vector<std::string>{"CarIconType.png", "HouseIconType.PNG"}));
    ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 2);
    auto cell = chooser->tableView()->cellForRowAtIndexPath(platform::NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "CarIconType.png");
    EXPECT_TRUE(cell->imageView()->image());
    writePicture("icon-chooser.png");

    chooser->tableViewDidSelectRowAtIndexPath(*chooser->tableView(), platform::NSIndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(chooser->selectedIcon(), "HouseIconType.PNG");
    EXPECT_EQ(delegate->chosen, (std::vector<std::string>{"HouseIconType.PNG"}));
    // The tapped row stays marked when the screen appears again.
    EXPECT_FALSE(chooser->clearsSelectionOnViewWillAppear);
}

TEST_F(IconChooserTest, AGivenListIsKeptAsItIs) {
    // This file would be offered by a search of the bundle, and "Background.png" would not: it
    // lacks "IconType" and is not even painted here. The result therefore shows that a given list
    // is neither searched for, filtered nor checked against the disk.
    paint("CarIconType.png", platform::UIColor::redColor());
    auto chooser = showChooser(std::vector<std::string>{"Background.png"});
    EXPECT_EQ(chooser->icons(), (std::vector<std::string>{"Background.png"}));
    chooser->tableViewDidSelectRowAtIndexPath(*chooser->tableView(), platform::NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(delegate->chosen, (std::vector<std::string>{"Background.png"}));
}

}  // namespace
}  // namespace kestrin::test
