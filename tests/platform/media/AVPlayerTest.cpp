// The player stand-in: its status, its clock, its observers and its end,
// over a reader that knows a few files.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/MainRunLoop.h"
#include "platform/media/AVPlayer.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {
namespace {

using platform::AVPlayer;
using platform::AVPlayerItemStatus;

class AVPlayerTest : public MainQueueFixture {
protected:
    void SetUp() override {
        MainQueueFixture::SetUp();
        useVirtualClock();
        // Finds a file by its name alone, so no media file has to exist. The reader is static and
        // holds this fixture's pointer, which is why TearDown replaces it before the fixture goes
        // away.
        AVPlayer::setMediaReader({[this](const std::filesystem::path& path, platform::Error* error) -> std::optional<double> {
                                      auto it = lengths.find(path.filename().string());
                                      if (it == lengths.end()) {
                                          // The caller may pass no error slot.
                                          if (error) *error = platform::Error::withDescription("Test", 1, "unreadable");
                                          return std::nullopt;
                                      }
                                      return it->second;
                                  },
                                  nullptr});
    }
    void TearDown() override {
        AVPlayer::setMediaReader({});
        MainQueueFixture::TearDown();
    }
    // With 0 seconds this runs what is already due on the main queue and leaves the time where it
    // is.
    static void settle(double seconds = 0) { platform::MainRunLoop::advanceVirtualClock(seconds); }

    // A length of 0 is still a readable file; a name not listed here is an unreadable one.
    std::map<std::string, double> lengths{{"clip.mp4", 10.0}, {"empty.mp4", 0.0}};
};

TEST_F(AVPlayerTest, StatusIsKnownOnTheNextTurnOfTheMainQueue) {
    struct Case {
        std::string file;
        AVPlayerItemStatus status;
        double duration;
    };
    const std::vector<Case> cases = {
        {"clip.mp4", AVPlayerItemStatus::ReadyToPlay, 10.0},
        {"empty.mp4", AVPlayerItemStatus::ReadyToPlay, 0.0},
        {"broken.mp4", AVPlayerItemStatus::Failed, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto player = AVPlayer::playerWithURL(c.file);
        int calls = 0;
        // Setting the observer after the player was created misses nothing, because the result
        // arrives only with settle(). It is reported once, for a failure as well.
        player->setStatusObserver([&](AVPlayer&) { ++calls; });
        EXPECT_EQ(player->status(), AVPlayerItemStatus::Unknown);
        settle();
        EXPECT_EQ(player->status(), c.status);
        EXPECT_EQ(calls, 1);
        // The duration is 0 for both the empty and the broken file, so only the status and the
        // error tell them apart.
        EXPECT_EQ(player->duration(), c.duration);
        EXPECT_EQ(player->error().has_value(), c.status == AVPlayerItemStatus::Failed);
        // A failed player never plays.
        player->play();
        EXPECT_EQ(player->rate(), c.status == AVPlayerItemStatus::Failed ? 0.0 : 1.0);
        player->pause();
    }
}

TEST_F(AVPlayerTest, PlaysOnTheClockAndStopsAtTheEnd) {
    auto player = AVPlayer::playerWithURL("clip.mp4");
    std::vector<double> ticks;
    int ends = 0, rates = 0;
    player->setDidPlayToEndObserver([&](AVPlayer&) { ++ends; });
    player->setRateObserver([&](AVPlayer&) { ++rates; });
    settle();
    const int token = player->addPeriodicTimeObserverForInterval(1.0, [&](double t) { ticks.push_back(t); });
    player->play();
    settle(2.5);
    EXPECT_NEAR(player->currentTime(), 2.5, 1e-6);
    // After 2.5 s the one-second observer has fired at 1 and at 2.
    EXPECT_EQ(ticks.size(), 2u);
    player->pause();
    // Three seconds pass on the clock, but a paused player does not move with it.
    settle(3);
    EXPECT_NEAR(player->currentTime(), 2.5, 1e-6);
    player->seekToTime(8);
    // Setting a rate also starts the paused player: from 8, half a second at double speed leads to
    // 9.
    player->setRate(2.0);
    settle(0.5);
    EXPECT_NEAR(player->currentTime(), 9.0, 1e-6);
    // Another second at double speed would lead to 11. The player stops at its length of 10,
    // reports the end once and drops its rate to 0.
    settle(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(player->currentTime(), 10.0, 1e-6);
    // The seek to 8 changes the position but not the rate, so it adds no call.
    EXPECT_EQ(rates, 4);  // play, pause, rate 2, end
    player->removeTimeObserver(token);
    const size_t seen = ticks.size();
    settle(5);
    EXPECT_EQ(ticks.size(), seen);
    // Seeks stay inside the video.
    player->seekToTime(-3);
    // Compared exactly, unlike the times above: a seek sets the position to a bound and involves
    // no clock arithmetic.
    EXPECT_EQ(player->currentTime(), 0);
    player->seekToTime(99);
    EXPECT_EQ(player->currentTime(), 10);
}

}  // namespace
}  // namespace kestrin::test
