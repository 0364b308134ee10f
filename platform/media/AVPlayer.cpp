/*
 * Simulates playback by arithmetic on a clock. playerWithURL queues load, which asks the
 * registered reader for the length and settles the status; from then on setRate and seekToTime
 * store a position together with the clock reading it belongs to, and currentTime is worked out
 * from that pair. Each such change also replaces the one-shot timer that leads to reachEnd. The
 * reader is shared by all players under a mutex, and timers and queued blocks hold their player
 * weakly.
 */
#include "platform/media/AVPlayer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/CGImage.h"

namespace platform {

namespace {

std::mutex& readerMutex() {
    static std::mutex m;
    return m;
}

AVPlayer::MediaReader& registeredReader() {
    static AVPlayer::MediaReader reader;
    return reader;
}

// Returns a copy, so the reader's functions run without the mutex held.
AVPlayer::MediaReader currentReader() {
    std::lock_guard lock(readerMutex());
    return registeredReader();
}

constexpr const char* kErrorDomain = "AVFoundationErrorDomain";
constexpr long kErrorCannotOpen = -11829;

}  // namespace

void AVPlayer::setMediaReader(MediaReader reader) {
    std::lock_guard lock(readerMutex());
    registeredReader() = std::move(reader);
}

bool AVPlayer::hasMediaReader() {
    std::lock_guard lock(readerMutex());
    return bool(registeredReader().duration);
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithURL(const std::filesystem::path& url) {
    auto player = std::make_shared<AVPlayer>(url);
    std::weak_ptr<AVPlayer> weak = player;
    // Deferred so that the caller, on the main thread, has the player in hand and can set a status
    // observer before load reports.
    DispatchQueue::main()->async([weak] {
        if (auto me = weak.lock()) me->load();
    });
    return player;
}

AVPlayer::AVPlayer(std::filesystem::path url) : url_(std::move(url)) {}

AVPlayer::~AVPlayer() {
    if (endTimer_) endTimer_->invalidate();
    for (auto& p : periodic_) p.timer->invalidate();
}

void AVPlayer::load() {
    if (status_ != AVPlayerItemStatus::Unknown) return;
    const auto reader = currentReader();
    Error error;
    std::optional<double> length;
    if (reader.duration) length = reader.duration(url_, &error);
    else error = Error::withDescription(kErrorDomain, kErrorCannotOpen, "No media reader");
    // A length that is NaN, infinite or negative fails the player; zero is accepted.
    if (length && std::isfinite(*length) && *length >= 0) {
        duration_ = *length;
        status_ = AVPlayerItemStatus::ReadyToPlay;
    } else {
        // The reader's own reason is kept when it gave one.
        if (error.domain.empty()) error = Error::withDescription(kErrorDomain, kErrorCannotOpen, "Cannot Open");
        error_ = error;
        status_ = AVPlayerItemStatus::Failed;
    }
    // The observer may drop the last outside reference to the player; this one keeps it alive
    // until the call returns.
    auto keep = shared_from_this();
    if (statusObserver_) statusObserver_(*this);
}

double AVPlayer::currentTime() const {
    if (rate_ == 0) return position_;
    // With position_ 2, rate 1.5 and 4 seconds gone by on the clock, this gives 2 + 6 = 8, or 7
    // when the video is 7 seconds long.
    return std::clamp(position_ + (Clock::now() - clockAtPosition_) * rate_, 0.0, duration_);
}

void AVPlayer::setRate(double rate) {
    // Written as !(rate >= 0) so that NaN is refused along with negative rates.
    if (status_ != AVPlayerItemStatus::ReadyToPlay || !(rate >= 0) || rate == rate_) return;
    // Playing from the end starts again from the beginning, as the platform does.
    position_ = rate > 0 && currentTime() >= duration_ ? 0 : currentTime();
    // The position has to be computed before these two assignments, because currentTime reads the
    // old clock value and the old rate.
    clockAtPosition_ = Clock::now();
    rate_ = rate;
    scheduleEnd();
    auto keep = shared_from_this();
    if (rateObserver_) rateObserver_(*this);
}

void AVPlayer::seekToTime(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    // duration_ is 0 until the player is ready, so an earlier seek lands on 0.
    position_ = std::clamp(seconds, 0.0, duration_);
    clockAtPosition_ = Clock::now();
    scheduleEnd();
}

void AVPlayer::scheduleEnd() {
    if (endTimer_) endTimer_->invalidate();
    endTimer_.reset();
    if (rate_ <= 0) return;
    std::weak_ptr<AVPlayer> weak = shared_from_this();
    // Clock seconds left at this rate: a 10 second video at position 4 and rate 2 ends in 3
    // seconds.
    endTimer_ = NSTimer::scheduledTimerWithTimeInterval((duration_ - position_) / rate_, false, [weak](NSTimer&) {
        if (auto me = weak.lock()) me->reachEnd();
    });
}

void AVPlayer::reachEnd() {
    endTimer_.reset();
    // Set to the exact length, so that setRate sees the end and the next play starts from 0.
    position_ = duration_;
    clockAtPosition_ = Clock::now();
    rate_ = 0;
    auto keep = shared_from_this();
    if (rateObserver_) rateObserver_(*this);
    if (endObserver_) endObserver_(*this);
}

int AVPlayer::addPeriodicTimeObserverForInterval(double interval, TimeObserver block) {
    const int token = nextToken_++;
    std::weak_ptr<AVPlayer> weak = shared_from_this();
    // Intervals below 0.01 second, zero and negative ones included, are raised to it. The timer
    // repeats while the player is paused too, passing the same time again.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(std::max(interval, 0.01), true,
                                                         [weak, block](NSTimer&) {
                                                             auto me = weak.lock();
                                                             if (me && block) block(me->currentTime());
                                                         });
    periodic_.push_back({token, timer});
    return token;
}

void AVPlayer::removeTimeObserver(int token) {
    auto it = std::find_if(periodic_.begin(), periodic_.end(), [token](const Periodic& p) { return p.token == token; });
    if (it == periodic_.end()) return;
    it->timer->invalidate();
    periodic_.erase(it);
}

std::shared_ptr<CGImage> AVPlayer::currentFrame() const {
    if (status_ != AVPlayerItemStatus::ReadyToPlay) return nullptr;
    const auto reader = currentReader();
    return reader.frame ? reader.frame(url_, currentTime()) : nullptr;
}

}  // namespace platform
