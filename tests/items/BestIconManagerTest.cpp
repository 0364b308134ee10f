// The default item picture by name: aliases, accent- and case-blind keys,
// the first file in name order, and nothing outside the pictures' folder.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "items/BestIconManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Every test gets its own picture folder under the device's root, and the bundle's resource path
// points there. The manager therefore sees only what the test adds, never the pictures shipped
// with the program.
class BestIconManagerTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        // The shipped path has to be read before setResourcePath replaces it; TearDown has no
        // other way to put it back.
        shipped = platform::NSBundle::mainBundle().resourcePath();
        resources = root() / "bundle";
        fs::create_directories(resources / BestIconManager::kFolder);
        platform::NSBundle::setResourcePath(resources);
        // The generated path is overridden with an empty path here, while TearDown passes nullopt
        // to drop the override altogether.
        platform::NSBundle::setGeneratedResourcePath(fs::path());
    }
    void TearDown() override {
        platform::NSBundle::setResourcePath(shipped);
        platform::NSBundle::setGeneratedResourcePath(std::nullopt);
        TestDevice::TearDown();
    }
    // A small real picture under that key, `side` pixels wide.
    void addIcon(const std::string& key, double side = 4) {
        auto image = platform::UIImage::imageWithSize({side, side});
        const auto bytes = platform::UIImageJPEGRepresentation(image, 0.7);
        // ASSERT_TRUE returns from this helper only. If the encoding fails, the test is marked
        // failed but its body goes on without the file.
        ASSERT_TRUE(bytes);
        std::ofstream out(resources / BestIconManager::kFolder / (std::string(BestIconManager::kFilePrefix) + key + ".jpg"),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    fs::path shipped, resources;
};

TEST_F(BestIconManagerTest, NamesFindTheirFileByAliasOrKeyIgnoringCaseAndAccents) {
    // The list is already in name order, as the matcher takes the first hit: "Amazon and bank"
    // contains both keys, and "amazon" wins because its file comes earlier.
    const std::vector<std::string> files = {"item_default_icon_amazon.jpg", "item_default_icon_appleid.jpg",
                                            "item_default_icon_bank.jpg", "item_default_icon_cafe.jpg"};
    struct Case {
        const char* name;
        std::optional<std::string> file;
    } cases[] = {
        {"My Apple account", "item_default_icon_appleid.jpg"},
        {"APPLE", "item_default_icon_appleid.jpg"},
        {"AppleID", "item_default_icon_appleid.jpg"},
        {"Amazon and bank", "item_default_icon_amazon.jpg"},  // the first file listed wins
        {"Le Café du coin", "item_default_icon_cafe.jpg"},     // accents do not matter
        {"BANK", "item_default_icon_bank.jpg"},
        {"Library card", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BestIconManager::bestIconFileForName(std::string(c.name), files), c.file);
    }
    // A missing name gives the same answer as the empty one in the table: no file.
    EXPECT_FALSE(BestIconManager::bestIconFileForName(std::nullopt, files));
    EXPECT_EQ(BestIconManager::keyOfFile("item_default_icon_appleid.jpg"), "appleid");
    // A file whose key is empty would match every name: it is never chosen.
    EXPECT_FALSE(BestIconManager::bestIconFileForName(std::string("Anything"), {"item_default_icon_.jpg"}));
}

TEST_F(BestIconManagerTest, TheFolderIsListedInNameOrderAndTheWinnerLoaded) {
    EXPECT_TRUE(BestIconManager::defaultIconFiles().empty());
    EXPECT_FALSE(BestIconManager::iconWithName(std::string("apple")));
    addIcon("bank");
    // Added after "bank" so that name order differs from creation order. The side of 6 instead of
    // the usual 4 lets the width show below which picture was loaded.
    addIcon("appleid", 6);
    // The unnamed stream is destroyed at the end of this statement, so the file is closed on disk
    // before the folder is listed.
    std::ofstream(resources / BestIconManager::kFolder / "notes.txt") << "not a picture";
    EXPECT_EQ(BestIconManager::defaultIconFiles(),
              (std::vector<std::string>{"item_default_icon_appleid.jpg", "item_default_icon_bank.jpg"}));
    auto icon = BestIconManager::iconWithName(std::string("Apple Music"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size().width, 6);
    // A name is matched against the keys of listed files. This one contains neither "appleid" nor
    // "bank", so no picture comes back.
    EXPECT_FALSE(BestIconManager::iconWithName(std::string("../../etc/passwd")));
}

}  // namespace
}  // namespace kestrin::test
