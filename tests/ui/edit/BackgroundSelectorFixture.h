#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "tests/support/TestDevice.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "ui/edit/BackgroundSelector.h"
#include "ui/edit/BackgroundSelectorDelegate.h"
#include "ui/edit/backgroundCell.h"

namespace kestrin::test {

// What the chooser told its delegate, in order; it never dismisses the chooser.
class RecordingBackgroundDelegate : public BackgroundSelectorDelegate {
public:
    void BackgroundSelectorImageFile(BackgroundSelector&, const std::string& fileName) override {
        events.push_back("file:" + fileName);
    }
    void BackgroundSelectorReset(BackgroundSelector&) override { events.push_back("reset"); }
    void BackgroundSelectorDismiss(BackgroundSelector&) override { events.push_back("done"); }
    std::vector<std::string> events;
};

// The background chooser in a key window over a resource folder of the test's
// own: a background list written by the test and a few painted pictures
// (backgrounds without picture show empty slots). useShippedResources() goes
// back to the app's resources.
class BackgroundSelectorTest : public BrowseWindowBase<TestDevice> {
protected:
    void SetUp() override {
        BrowseWindowBase::SetUp();
        shippedResources = platform::NSBundle::mainBundle().resourcePath();
        resources = root() / "bundle";
        std::filesystem::create_directories(resources);
        // The selection mark comes from the app's artwork.
        const auto mark = std::string(backgroundCell::kSelectedMarkImage) + "@2x.png";
        std::filesystem::copy_file(shippedResources / "images" / mark, resources / mark);
        platform::NSBundle::setResourcePath(resources);
        platform::UIImage::clearNamedImageCache();
    }
    void TearDown() override {
        window.reset();
        selector.reset();
        platform::NSBundle::setResourcePath(shippedResources);
        platform::UIImage::clearNamedImageCache();
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        BrowseWindowBase::TearDown();
    }

    static platform::Value section(const std::string& id, const std::vector<std::string>& files) {
        platform::Value::Array items;
        for (const auto& file : files) items.push_back(platform::Value::Dictionary{{"fileName", file}});
        return platform::Value::Dictionary{{"id", id}, {"catDesc", "Section " + id}, {"catItems", items}};
    }
    // Three sections: "A" of five backgrounds, "B" of five (the last one also
    // in "A"), then "Other".
    static platform::Value::Array standardList() {
        return {section("A", {"A1.png", "A2.png", "A3.png", "A4.png", "Dup.png"}),
                section("B", {"B1.png", "B2.png", "B3.png", "B4.png", "Dup.png"}), section("Other", {"O1.png"})};
    }
    void writeList(const platform::Value& root) {
        const auto bytes = platform::PropertyList::write(root, platform::PropertyList::Format::XML);
        std::ofstream(resources / "CardBackgrounds.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void writeRawList(const std::string& content) {
        std::ofstream(resources / "CardBackgrounds.plist", std::ios::binary) << content;
    }
    // A plain picture of one colour as "<name>.png" in the resources.
    void paintPicture(const std::string& name, const platform::UIColor& color) {
        auto context = platform::CGContext::createBitmap(54, 34);
        context->setFillColor(color);
        context->fillRect({{0, 0}, {54, 34}});
        auto bytes = platform::ImageEncoder::png(*context->makeImage());
        std::ofstream(resources / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    void useShippedResources() {
        platform::NSBundle::setResourcePath(shippedResources);
        platform::UIImage::clearNamedImageCache();
    }

    // Shows a chooser for that current background in a navigation controller.
    void showSelector(const std::optional<std::string>& openingImage) {
        auto navigation = BackgroundSelector::navController(delegate, openingImage);
        selector = std::dynamic_pointer_cast<BackgroundSelector>(navigation->topViewController());
        ASSERT_TRUE(selector);
        show(navigation);
    }
    std::shared_ptr<backgroundCell> cellAt(long section, long row) {
        return std::dynamic_pointer_cast<backgroundCell>(selector->tableView()->cellForRowAtIndexPath({section, row}));
    }
    static bool isMarked(const std::shared_ptr<platform::UIButton>& button) {
        return button->imageForState(platform::UIControlStateNormal) != nullptr;
    }
    // Taps slot 0 or 1 of a row, as a finger on its button would.
    void tapSlot(long section, long row, int column) {
        auto cell = cellAt(section, row);
        ASSERT_TRUE(cell);
        auto button = column == 0 ? cell->cellButton1() : cell->cellButton2();
        ASSERT_FALSE(button->isHidden());
        button->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    }
    std::filesystem::path screenshot(const std::string& name) {
        const std::filesystem::path folder = screenshotsFolder() / "ui-edit";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / (name + ".png")).string(), &error)) << error;
        return folder / (name + ".png");
    }

    std::filesystem::path shippedResources, resources;
    std::shared_ptr<RecordingBackgroundDelegate> delegate = std::make_shared<RecordingBackgroundDelegate>();
    std::shared_ptr<BackgroundSelector> selector;
};

}  // namespace kestrin::test
