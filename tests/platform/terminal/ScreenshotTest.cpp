/*
 * Exercises the presenter's screenshot command and the numbered pictures a script writes when a
 * screenshot directory is set. Each test launches the demo app, then runs either a single command
 * or a small script file written under the test's root folder. The results are judged by image
 * size, sampled pixels, file mode, byte comparison between pictures, and the status and error text
 * on failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/terminal/DemoScreenTree.h"
#include "platform/terminal/TerminalPresenter.h"
#include "tests/platform/terminal/DarkPixels.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "tests/support/uikit/UIKitTestCase.h"

namespace kestrin::test {
namespace {

using namespace platform;

class ScreenshotTest : public UIKitTestCase {
protected:
    // The delegate has to be in place before the launch, as the launch is what calls it to put up
    // the demo's window. Each test gets a new delegate.
    void SetUp() override {
        UIKitTestCase::SetUp();
        UIApplication::sharedApplication()->setDelegate(std::make_shared<DemoAppDelegate>());
        UIApplication::sharedApplication()->launchWithOptions();
    }

    // Null covers both a file that cannot be read as an image and an image without pixels behind
    // it, so one truth check on the result proves a usable picture.
    std::shared_ptr<CGImage> load(const std::filesystem::path& path) {
        auto image = UIImage::imageWithContentsOfFile(path.string());
        return image ? image->cgImage() : nullptr;
    }

    std::ostringstream out, err;
    TerminalPresenter presenter{out, err};
};

TEST_F(ScreenshotTest, CommandWritesTheKeyWindowAsAnOwnerOnlyPng) {
    const auto path = root() / "demo.png";
    std::string error;
    ASSERT_TRUE(presenter.runCommand("screenshot " + path.string(), &error)) << error;
    auto image = load(path);
    ASSERT_TRUE(image);
    const double scale = UIScreen::mainScreen()->scale();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Points times scale gives pixels: a 320 point wide screen at scale 2 must yield 640 columns.
    EXPECT_EQ(image->width(), size_t(screen.width * scale));
    EXPECT_EQ(image->height(), size_t(screen.height * scale));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The navigation bar's light grey, the table's white, the row's title in dark text.
    const CGPixel bar = image->pixelAt(size_t(5 * scale), size_t(30 * scale));
    // Sampled 5 points from the left and 30 from the top, with red accepted from 244 to 250.
    EXPECT_NEAR(bar.red, 247, 3);
    EXPECT_EQ(image->pixelAt(size_t(300 * scale), size_t(screen.height - 20) * size_t(scale)),
              (CGPixel{255, 255, 255, 255}));
    // Searches from x 15 to 215 and y 64 to 264, in points; one dark pixel is enough.
    EXPECT_TRUE(hasDarkPixel(*image, {{15, 64}, {200, 200}}, scale));
}

TEST_F(ScreenshotTest, CommandWithoutAFileOrAWritablePlaceSaysWhy) {
    std::string error;
    EXPECT_FALSE(presenter.runCommand("screenshot", &error));
    EXPECT_EQ(error, "screenshot needs a file name");
    // The folder named missing is never created, so opening the file for writing fails.
    EXPECT_FALSE(presenter.runCommand("screenshot " + (root() / "missing" / "x.png").string(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);

    // A script stops on the line whose picture cannot be written.
    const auto script = root() / "steps.script";
    // The screenshot is the script's second line, which is why the message looked for below
    // carries ":2:".
    std::ofstream(script) << "tap GitHub\nscreenshot " << (root() / "missing" / "y.png").string() << "\nback\n";
    // Empties the error stream so that only what the script writes is searched.
    err.str("");
    EXPECT_EQ(presenter.runScript(script.string()), 1);
    EXPECT_NE(err.str().find(":2: cannot write"), std::string::npos) << err.str();
}

TEST_F(ScreenshotTest, ScriptPicturesTheScreenItPrintsAfterTheCommand) {
    const auto script = root() / "steps.script";
    const auto picture = root() / "detail.png";
    std::ofstream(script) << "tap GitHub\nscreenshot " << picture.string() << "\n";
    const auto folder = root() / "shots";
    presenter.setScreenshotDirectory(folder.string());
    ASSERT_EQ(presenter.runScript(script.string()), 0) << err.str();
    // The third printed screen is the one after the screenshot command.
    ASSERT_TRUE(load(picture));
    // Equal bytes require the command's picture and the automatic one to show the same screen and
    // to be encoded identically.
    EXPECT_EQ(*NSFileManager::contentsAtPath(picture), *NSFileManager::contentsAtPath(folder / "screen-003.png"));
}

TEST_F(ScreenshotTest, ScriptWritesOnePicturePerPrintedScreen) {
    const auto script = root() / "steps.script";
    std::ofstream(script) << "tap GitHub\nback\n";
    // Neither shots nor demo exists yet, so the presenter has to create both levels.
    const auto folder = root() / "shots" / "demo";
    presenter.setScreenshotDirectory(folder.string());
    ASSERT_EQ(presenter.runScript(script.string()), 0) << err.str();
    // Two commands give three pictures, because the screen is also printed once before the first
    // command: the list, the detail screen after the tap, and the list again after back.
    for (const char* name : {"screen-001.png", "screen-002.png", "screen-003.png"}) {
        EXPECT_TRUE(load(folder / name)) << name;
    }
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(folder / "screen-004.png"));
    // The detail screen differs from the list it came from and went back to.
    EXPECT_NE(*NSFileManager::contentsAtPath(folder / "screen-001.png"), *NSFileManager::contentsAtPath(folder / "screen-002.png"));
    // Going back must restore the list to the same pixels, with no trace such as a row left
    // highlighted.
    EXPECT_EQ(*NSFileManager::contentsAtPath(folder / "screen-001.png"), *NSFileManager::contentsAtPath(folder / "screen-003.png"));
}

TEST_F(ScreenshotTest, ScriptStopsWhenItsFolderCannotBeMade) {
    const auto script = root() / "steps.script";
    std::ofstream(script) << "tap GitHub\n";
    // A regular file stands where a parent folder would be needed, so creating shots beneath it
    // must fail.
    std::ofstream(root() / "file") << "x";
    presenter.setScreenshotDirectory((root() / "file" / "shots").string());
    // The status is 2 here, against 1 for a script line that fails.
    EXPECT_EQ(presenter.runScript(script.string()), 2);
    EXPECT_NE(err.str().find("cannot make the folder"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::test
