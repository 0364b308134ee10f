/*
 * Checks how BlurImageManager turns a bundle picture and a style number into a blurred picture,
 * and where it keeps the result. A request is answered from memory, then from the disk copy, and
 * otherwise by blurring the bundle picture, whose disk copy is written in the background. Because
 * of that write, tests call waitForWrites before they look at or replace a cache file. The fixture
 * swaps the process-wide bundle path for a folder of its own and restores it afterwards.
 */
#include "ui/common/BlurImageManager.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIKitSingletons.h"
#include "store/NSURL+file_structure.h"
#include "tests/support/uikit/UIKitTestCase.h"
#include "tests/support/PaintedImage.h"
#include "tests/support/SettleUntil.h"

namespace fs = std::filesystem;
using platform::CGPixel;
using platform::UIImage;

namespace kestrin::test {
namespace {

// A bundle of its own: an Info.plist with "ZM_BlurVersion" 7 and the
// background picture "Door" (white and black stripes, 60 x 100 pixels, @2x).
class BlurImageManagerTest : public UIKitTestCase {
protected:
    void SetUp() override {
        UIKitTestCase::SetUp();
        // Must be read before setResourcePath below replaces it, since TearDown restores this
        // value.
        originalResources_ = platform::NSBundle::mainBundle().resourcePath();
        resources_ = root() / "bundle";
        fs::create_directories(resources_);
        std::ofstream(resources_ / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>ZM_BlurVersion</key><string>7</string></dict></plist>\n";
        // Columns 0 to 9 are white, 10 to 19 black, and so on. At @2x the 60 x 100 pixels measure
        // 30 x 50 points, the size the tests expect of the blurred picture.
        auto door = paintedImage(60, 100, [](size_t x, size_t) {
            return (x / 10) % 2 ? CGPixel{0, 0, 0, 255} : CGPixel{255, 255, 255, 255};
        });
        const auto png = platform::UIImagePNGRepresentation(door);
        std::ofstream(resources_ / "Door@2x.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
        platform::NSBundle::setResourcePath(resources_);
        // Named pictures are cached across tests, so one loaded from another bundle could
        // otherwise be served here.
        UIImage::clearNamedImageCache();
    }
    void TearDown() override {
        // Comes first so that a background write still under way lands before the bundle and the
        // base fixture's state are taken down.
        waitForWrites();
        platform::NSBundle::setResourcePath(originalResources_);
        UIImage::clearNamedImageCache();
        UIKitTestCase::TearDown();
    }

    fs::path cacheFolder() const { return *kestrin::file_structure::URLForBlurImageMgr(); }
    // Waits (bounded) for the background write of each picture blurred so far.
    void waitForWrites() {
        for (const auto& key : written_)
            settleUntil([&] { return fs::exists(cacheFolder() / key); });
        written_.clear();
    }
    // Requests a picture and notes its cache file name for waitForWrites. A refused request notes
    // nothing, as no file would ever appear to end the wait. Tests call imageNamed directly where
    // they expect a cached answer or a refusal.
    std::shared_ptr<UIImage> blurred(const std::string& name, int style) {
        auto image = BlurImageManager::imageNamed(name, style);
        if (image) written_.push_back(*BlurImageManager::keyForImageName(name, style));
        return image;
    }
    // Creates the folder first, because a test may plant a cache file before the manager has
    // written one; an existing file is overwritten.
    void writeFile(const fs::path& file, const platform::Bytes& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    fs::path originalResources_;
    fs::path resources_;
    std::vector<std::string> written_;
};

TEST_F(BlurImageManagerTest, KeysNameThePictureAndTheStyle) {
    EXPECT_EQ(BlurImageManager::keyForImageName("background", 2), "background-dark");
    EXPECT_EQ(BlurImageManager::keyForImageName("background", 0), "background-extraLight");
    EXPECT_EQ(BlurImageManager::keyForImageName("background", 1), "background-light");
    // Styles run from 0 to 2; a number on either side has no description and therefore no key.
    EXPECT_EQ(BlurImageManager::keyForImageName("background", 3), std::nullopt);
    EXPECT_EQ(BlurImageManager::descForBlurStyle(-1), std::nullopt);
}

TEST_F(BlurImageManagerTest, BlursOnceThenServesFromMemoryAndWritesTheDiskCopy) {
    auto first = blurred("Door", 2);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size().width, 30);
    EXPECT_EQ(first->size().height, 50);
    // The stripes are blurred together and darkened.
    const CGPixel middle = first->cgImage()->pixelAt(30, 50);
    // Pixel column 30 lies in a black stripe of the source (30 / 10 is odd), so a value above 40
    // shows that white has spread into it, and one below 160 that no white stripe survived.
    EXPECT_GT(middle.red, 40);
    EXPECT_LT(middle.red, 160);
    // Compares pointers: the second request must return the very same object, not an equal picture
    // blurred again.
    EXPECT_EQ(BlurImageManager::imageNamed("Door", 2), first);
    waitForWrites();
    const auto file = cacheFolder() / "Door-dark";
    ASSERT_TRUE(fs::exists(file));
    // The cache file is readable and writable by its owner alone, with no rights for group or
    // others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Another style is another picture and another file.
    auto light = blurred("Door", 1);
    ASSERT_TRUE(light);
    EXPECT_NE(light, first);
}

TEST_F(BlurImageManagerTest, MemoryWarningRefillsFromTheDiskCopy) {
    ASSERT_TRUE(blurred("Door", 2));
    waitForWrites();
    // The disk copy replaced by a red picture shows where the next answer comes from.
    auto red = paintedImage(60, 100, [](size_t, size_t) { return CGPixel{255, 0, 0, 255}; }, 2);
    writeFile(cacheFolder() / "Door-dark", *platform::UIImageJPEGRepresentation(red, 0.7));
    EXPECT_EQ(BlurImageManager::sharedInstance()->cacheImage().size(), 1u);
    platform::UIApplication::sharedApplication()->simulateMemoryWarning();
    EXPECT_TRUE(BlurImageManager::sharedInstance()->cacheImage().empty());
    auto again = BlurImageManager::imageNamed("Door", 2);
    ASSERT_TRUE(again);
    // JPEG is lossy, hence a bound rather than exactly 255. The darkened stripes stay far below
    // 240, so this red can come only from the replaced file.
    EXPECT_GT(again->cgImage()->pixelAt(10, 10).red, 240);
    EXPECT_EQ(BlurImageManager::imageNamed("Door", 2), again);
}

TEST_F(BlurImageManagerTest, DamagedDiskCopyIsReplacedNotShown) {
    writeFile(cacheFolder() / "Door-dark", platform::Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    // Matches the bundle's version so that the manager keeps the damaged file when it is created.
    // With another version the file would be deleted first, and the failed decoding would never be
    // reached.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("7"), "ZM_BlurVersion");
    auto image = blurred("Door", 2);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->cgImage());
    EXPECT_EQ(image->size().width, 30);
    waitForWrites();
    EXPECT_TRUE(UIImage::imageWithContentsOfFile((cacheFolder() / "Door-dark").string())->cgImage());
}

TEST_F(BlurImageManagerTest, VersionChangeDeletesTheDiskCache) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        bool kept;
    };
    const Case cases[] = {
        {"same version", "7", true},
        {"older version", "6", false},
        {"no version stored", std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The version is compared when the shared manager is created, so each case needs a new
        // one. The defaults are fetched after the reset, and the old file is planted before
        // sharedInstance runs the comparison.
        platform::UIKitSingletons::resetForTesting();
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        if (c.stored)
            defaults->setObject(platform::Value(*c.stored), "ZM_BlurVersion");
        else
            defaults->removeObjectForKey("ZM_BlurVersion");
        writeFile(cacheFolder() / "Old-dark", platform::Bytes{1, 2, 3});
        BlurImageManager::sharedInstance();
        EXPECT_EQ(fs::exists(cacheFolder() / "Old-dark"), c.kept) << c.what;
        EXPECT_EQ(defaults->stringForKey("ZM_BlurVersion"), "7") << c.what;
        fs::remove_all(cacheFolder());
    }
}

TEST_F(BlurImageManagerTest, HostileNamesAreRefusedAndWriteNothing) {
    // A picture one folder up that a name with ".." could reach.
    const auto outside = root() / "Door@2x.png";
    // From the "bundle" folder, "../Door" leads to this file. It has to exist, or the name would
    // yield no picture merely because nothing was there.
    fs::copy_file(platform::NSBundle::mainBundle().resourcePath() / "Door@2x.png", outside);
    // The explicit length 5 keeps the zero byte inside the name; built from the bare literal, the
    // string would end at "Do".
    const std::string names[] = {"", "../Door", "..", "a/b", "/etc/passwd", "Door\n", std::string("Do\0or", 5),
                                 "Door\x7f", std::string(300, 'x')};
    for (const auto& name : names) {
        EXPECT_EQ(BlurImageManager::keyForImageName(name, 2), std::nullopt) << name;
        EXPECT_FALSE(BlurImageManager::imageNamed(name, 2)) << name;
    }
    // A well-formed name without a picture and a known picture with an unknown style are refused
    // too, and neither leaves an entry in memory.
    EXPECT_FALSE(BlurImageManager::imageNamed("Missing", 2));
    EXPECT_FALSE(BlurImageManager::imageNamed("Door", 5));
    EXPECT_TRUE(BlurImageManager::sharedInstance()->cacheImage().empty());
    // The cache folder may be absent or present but empty; what counts is that no refused name
    // produced a file.
    EXPECT_FALSE(fs::exists(cacheFolder()) && !fs::is_empty(cacheFolder()));
    EXPECT_FALSE(fs::exists(root() / "Door-dark"));
}

}  // namespace
}  // namespace kestrin::test
