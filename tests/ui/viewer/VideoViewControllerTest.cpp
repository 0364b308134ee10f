// The time texts of the video page.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/viewer/VideoViewController.h"

namespace kestrin {
namespace {

TEST(VideoViewControllerTest, TimeTextsShowHoursOnlyFromOneHour) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "00:00"},          {75.9, "01:15"},     {59.99, "00:59"},
        {10, "00:10"},         {3599.9, "59:59"},   {3600, "1:00:00"},
        {3725, "1:02:05"},     {36000 + 61, "10:01:01"},
        {-5, "00:00"},         {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& [seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(VideoViewController::timeDurationForDuration(seconds), text);
    }
}

}  // namespace
}  // namespace kestrin

// ---- The page over a short clip made with FFmpeg's libraries ----

#include <fstream>
#include <iterator>

#include "ui/viewer/ItemInterationController+ItemDetailController.h"
#include "platform/media/AVPlayer.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "ui/common/CustomUISlider.h"
#include "tests/media/MediaFixtures.h"
#include "tests/ui/viewer/ViewerFixture.h"

namespace kestrin::test {
namespace {

// The viewer's controls, lent to the page under test.
class ControlsHolder : public CustomQuickLookDetailControllerDelegate {
public:
    QuickLookSharedControls controls{
        std::make_shared<platform::UIBarButtonItem>(std::string(), platform::UIBarButtonItemStyle::Plain),
        std::make_shared<platform::UIButton>(), std::make_shared<CustomUISlider>(),
        std::make_shared<platform::UILabel>(), std::make_shared<platform::UILabel>(), nullptr};
    int actions = 0;
    void CustomQuickLookDetailControllerDidMakeAction(CustomQuickLookDetailViewController&, int) override { ++actions; }
    QuickLookSharedControls quickLookSharedControls() override { return controls; }
};

class VideoPageTest : public ViewerTest {
protected:
    void TearDown() override {
        platform::AVPlayer::setMediaReader({});
        ViewerTest::TearDown();
    }
    // A video page for a file item of those bytes, in front, with the controls.
    std::shared_ptr<VideoViewController> pageFor(const std::string& bytes) {
        auto item = addFile("clip.mp4", bytes);
        if (!item) return nullptr;
        auto page = std::dynamic_pointer_cast<VideoViewController>(
            ItemDetailController::itemDetailViewControllerAtIndex(item, 0, nullptr));
        if (!page) return nullptr;
        page->setDelegate(holder);
        show(page);
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            QuickLookNotifications::kLinkButtonItemsController, nullptr, QuickLookNotifications::userInfoForIndex(0));
        return page;
    }
    std::string clipBytes(double seconds) {
        const auto path = root() / "made.mp4";
        std::vector<platform::CGPixel> frames(size_t(seconds * 10), media::test::kRed);
        frames.back() = media::test::kBlue;
        EXPECT_TRUE(media::test::writeVideo(path, 64, 48, 10, frames));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string title() { return holder->controls.playButton->title().value_or(""); }

    std::shared_ptr<ControlsHolder> holder = std::make_shared<ControlsHolder>();
};

TEST_F(VideoPageTest, AClipPlaysToItsEndAndComesBackToItsStart) {
    auto page = pageFor(clipBytes(2.0));
    ASSERT_TRUE(page);
    EXPECT_EQ(title(), "Play");
    EXPECT_FALSE(holder->controls.playButtonBig->isHidden());
    page->playMovie();
    EXPECT_TRUE(page->isLoading());
    settle(0.5);
    ASSERT_TRUE(page->player());
    EXPECT_FALSE(page->isLoading());
    EXPECT_NEAR(page->totalVideoTime(), 2.0, 0.15);
    EXPECT_EQ(page->player()->rate(), 1.0);
    EXPECT_EQ(title(), "Pause");
    EXPECT_TRUE(holder->controls.playButtonBig->isHidden());
    settle(0.6);
    EXPECT_EQ(holder->controls.leftTextSlider->text(), "00:01");
    screenshot("page-video-playing.png");
    // The pager dragged: the video pauses.
    page->pageStartScroll();
    EXPECT_EQ(page->player()->rate(), 0.0);
    EXPECT_EQ(title(), "Play");
    page->playMovie();
    settle(3);
    // At its end the video is back at its start, paused, with its whole length left.
    EXPECT_EQ(page->player()->rate(), 0.0);
    EXPECT_EQ(page->player()->currentTime(), 0.0);
    EXPECT_EQ(title(), "Play");
    EXPECT_EQ(holder->controls.leftTextSlider->text(), "00:00");
    EXPECT_EQ(holder->controls.rightTextSlider->text().value_or("").substr(0, 5), "-00:0");
    // Leaving the neighbourhood drops the player.
    page->pageIsNotVisible();
    EXPECT_FALSE(page->player());
    EXPECT_EQ(holder->controls.leftTextSlider->text().value_or(""), "");
}

// The viewer's own timing slider, dragged by a finger while the video plays:
// the page in front pauses at the start of the drag, follows the slider, and
// plays again 0.4 s after the finger leaves.
TEST_F(VideoPageTest, TheViewersTimingSliderScrubsTheVideoInFront) {
    auto clip = addFile("clip.mp4", clipBytes(4.0));
    ASSERT_TRUE(clip);
    open({clip});
    auto page = std::dynamic_pointer_cast<VideoViewController>(viewer->currentDetailController());
    ASSERT_TRUE(page);
    const auto slider = viewer->quickLookSharedControls().timingSlider;
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->delegate().get(), static_cast<CustomUISliderDelegate*>(page.get()))
        << "the page in front listens to the slider";
    page->playMovie();
    settle(0.5);
    ASSERT_TRUE(page->player());
    ASSERT_EQ(page->player()->rate(), 1.0);

    // A drag from the slider's start to three quarters of its width.
    const auto frame = slider->convertRectToView(slider->bounds(), nullptr);
    const auto y = std::to_string(int(frame.origin.y + frame.size.height / 2));
    const auto at = [&](double part) { return std::to_string(int(frame.origin.x + frame.size.width * part)) + "," + y; };
    runCommand("stroke " + at(0.02) + " " + at(0.4) + " " + at(0.75), 0);
    EXPECT_EQ(page->player()->rate(), 0.0) << "paused while the finger is on the slider";
    EXPECT_NEAR(page->player()->currentTime(), 4.0 * slider->value(), 0.11);
    EXPECT_GT(slider->value(), 0.6);
    screenshot("viewer-video-scrubbed.png");
    settle(0.5);
    EXPECT_EQ(page->player()->rate(), 1.0) << "playing again after the drag";
}

TEST_F(VideoPageTest, AVideoThatCannotBePlayedShowsThatItFailed) {
    auto page = pageFor("these bytes are no video");
    ASSERT_TRUE(page);
    page->playMovie();
    settle(1);
    EXPECT_TRUE(page->hasFailed());
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(holder->controls.playButton->isEnabled());
    EXPECT_TRUE(holder->controls.playButtonBig->isHidden());
}

}  // namespace
}  // namespace kestrin::test
