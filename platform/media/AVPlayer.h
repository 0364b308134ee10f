#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Error.h"

namespace platform {

class CGImage;
class NSTimer;

enum class AVPlayerItemStatus { Unknown = 0, ReadyToPlay = 1, Failed = 2 };

// A player of one local video file. The file is read through the media
// reader the app registers (its length and its frames); the player itself
// keeps time on the run loop's clock (the virtual clock in tests): the
// position moves at the rate from where playback started, observers run on
// the main run loop, and the end of the video pauses it at its length and
// tells the end observer. The status is Unknown until the next turn of the
// main queue after creation, then ReadyToPlay or Failed (no reader, a file
// the reader refuses). Main thread only.
class AVPlayer : public std::enable_shared_from_this<AVPlayer> {
public:
    struct MediaReader {
        // The length in seconds; nothing, with the reason, for a file it refuses.
        std::function<std::optional<double>(const std::filesystem::path&, Error*)> duration;
        // The frame shown at a time; null when none decodes.
        std::function<std::shared_ptr<CGImage>(const std::filesystem::path&, double seconds)> frame;
    };
    // Registered once by the app's media layer; an empty reader makes every player fail.
    static void setMediaReader(MediaReader reader);
    static bool hasMediaReader();

    using Observer = std::function<void(AVPlayer&)>;
    using TimeObserver = std::function<void(double seconds)>;

    static std::shared_ptr<AVPlayer> playerWithURL(const std::filesystem::path& url);
    explicit AVPlayer(std::filesystem::path url);
    ~AVPlayer();
    AVPlayer(const AVPlayer&) = delete;
    AVPlayer& operator=(const AVPlayer&) = delete;

    const std::filesystem::path& url() const { return url_; }
    AVPlayerItemStatus status() const { return status_; }
    const std::optional<Error>& error() const { return error_; }
    // Seconds; 0 until ready.
    double duration() const { return duration_; }
    double rate() const { return rate_; }
    double currentTime() const;
    bool allowsExternalPlayback = true;

    void play() { setRate(1.0); }
    void pause() { setRate(0.0); }
    // Plays at that rate (0 pauses); nothing happens before the player is ready.
    void setRate(double rate);
    // Moves to the time, clamped to the video.
    void seekToTime(double seconds);

    // Called when the status changes, when the rate changes, and at the end of the video.
    void setStatusObserver(Observer observer) { statusObserver_ = std::move(observer); }
    void setRateObserver(Observer observer) { rateObserver_ = std::move(observer); }
    void setDidPlayToEndObserver(Observer observer) { endObserver_ = std::move(observer); }
    // Runs the block every `interval` seconds of the clock with the current time; the token ends it.
    [[nodiscard]] int addPeriodicTimeObserverForInterval(double interval, TimeObserver block);
    void removeTimeObserver(int token);

    // The frame at the current time (what a screenshot of the player shows); null when none.
    std::shared_ptr<CGImage> currentFrame() const;

private:
    void load();
    void scheduleEnd();
    void reachEnd();

    std::filesystem::path url_;
    AVPlayerItemStatus status_ = AVPlayerItemStatus::Unknown;
    std::optional<Error> error_;
    double duration_ = 0;
    double rate_ = 0;
    double position_ = 0;      // the time when the rate last changed
    double clockAtPosition_ = 0;
    Observer statusObserver_, rateObserver_, endObserver_;
    std::shared_ptr<NSTimer> endTimer_;
    struct Periodic {
        int token;
        std::shared_ptr<NSTimer> timer;
    };
    std::vector<Periodic> periodic_;
    int nextToken_ = 1;
};

}  // namespace platform
