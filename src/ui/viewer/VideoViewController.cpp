/*
 * Plays a decrypted copy of the item's video and keeps the viewer's shared controls in step with
 * it. Play without a player shows a spinner and loads on a later turn of the main queue; once the
 * player reports ready, the picture fades in, the length is recorded and playback starts. From
 * then on the rate observer drives the buttons, and a periodic time observer drives the text,
 * slider and frame. A total time of zero means the length is not known, which blanks the time
 * display. Teardown detaches the observers before stopping the player.
 */
#include "ui/viewer/VideoViewController.h"

#include <cmath>
#include <cstdio>

#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "media/VideoStillDecoder.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/media/AVPlayer.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/common/CustomUISlider.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

constexpr platform::UIViewAutoresizing kFlexibleSize =
    platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;

// The player reads videos through the bounded decoder of the media layer.
void useVideoDecoder() {
    // The reader is set on the player class, not on one player, so later videos find it in place.
    if (platform::AVPlayer::hasMediaReader()) return;
    platform::AVPlayer::setMediaReader(
        {[](const std::filesystem::path& path, platform::Error* error) {
             return VideoStillDecoder::durationOfVideo(path, error);
         },
         [](const std::filesystem::path& path, double seconds) {
             return VideoStillDecoder::copyFrameAtTime(path, seconds).image;
         }});
}

}  // namespace

std::string VideoViewController::timeDurationForDuration(double seconds) {
    // Converting a non-finite value to an integer is undefined, and a remaining time can fall just
    // below zero through rounding; both are shown as zero.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds, shown as "1:02:05"; 65.9 seconds have no
    // hour part and give "01:05", the fraction being cut off.
    const long long h = static_cast<long long>(std::floor(seconds / 3600));
    const long long m = static_cast<long long>(std::floor((seconds - 3600.0 * double(h)) / 60));
    const long long s = static_cast<long long>(seconds - 60.0 * double(m) - 3600.0 * double(h));
    char text[64];
    if (h >= 1) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld", m, s);
    }
    return text;
}

std::shared_ptr<VideoViewController> VideoViewController::selfVideo() {
    // Needs the page to be owned by a shared_ptr, so it cannot be used in the destructor.
    return std::static_pointer_cast<VideoViewController>(shared_from_this());
}

VideoViewController::~VideoViewController() {
    // Detaches and stops the player without touching the shared controls, unlike
    // removeVideoPlayer, which also refreshes them.
    if (player_) {
        if (timeObserver_) player_->removeTimeObserver(*timeObserver_);
        player_->setStatusObserver(nullptr);
        player_->setRateObserver(nullptr);
        player_->setDidPlayToEndObserver(nullptr);
        player_->pause();
    }
}

void VideoViewController::viewDidLoad() {
    CustomQuickLookDetailViewController::viewDidLoad();
    lastPostion_ = 0;
}

void VideoViewController::viewDidAppear(bool animated) {
    CustomQuickLookDetailViewController::viewDidAppear(animated);
    if (openedFromPeekAndPop_) playMovie();
}

void VideoViewController::viewWillDisappear(bool animated) {
    CustomQuickLookDetailViewController::viewWillDisappear(animated);
    if (player_) {
        player_->pause();
        // The player is kept but rewound, so the next play starts from the beginning.
        player_->seekToTime(0);
    }
}

void VideoViewController::loadVeryLightRepresentationOfFile() {
    if (!itemIC()) return;
    displayImage(itemIC()->getImageForDocumentType(FileTypeVideoPreview), true, false, 4);
}

void VideoViewController::linkButtonItem() {
    const auto& c = sharedControls();
    // The controls are shared, so the slider's events must be directed to this page when it takes
    // them over.
    if (c.timingSlider) c.timingSlider->setDelegate(selfVideo());
    refreshVideoController();
    refreshProgressVideo();
    refreshPlayButtonBig();
    if (c.playButton) {
        c.playButton->setEnabled(!hasFailed() && !isLoading());
        if (!player_ || player_->rate() == 0) c.playButton->setTitle(platform::NSLocalizedString("Play"));
    }
    if (c.leftTextSlider) c.leftTextSlider->setHidden(false);
    if (c.rightTextSlider) c.rightTextSlider->setHidden(false);
    if (c.timingSlider) c.timingSlider->setHidden(false);
}

void VideoViewController::pageIsNotVisible() {
    // Releasing the player here means that the next play goes through the whole load again,
    // decryption included.
    if (itemIC() && itemIC()->docType() == DocumentType::kVideo && player_) removeVideoPlayer();
}

void VideoViewController::pageStartScroll() {
    if (player_) player_->pause();
    refreshVideoController();
}

void VideoViewController::pageEndScroll() {
    // The placeholder carries the video's frames and may still be transparent from loading.
    if (player_ && mpPlaceHolder_) mpPlaceHolder_->setAlpha(1);
    refreshVideoController();
}

void VideoViewController::doubleTap() {
    if (!player_ || !mpPlaceHolder_) return;
    fill_ = !fill_;
    mpPlaceHolder_->setContentMode(fill_ ? platform::UIViewContentMode::ScaleAspectFill
                                         : platform::UIViewContentMode::ScaleAspectFit);
}

// ---- Loading and playing ----

void VideoViewController::playMovie() {
    // Hidden first, whichever way the method continues: a failed video stops here, a loaded one
    // resumes, and otherwise loading begins.
    if (const auto& big = sharedControls().playButtonBig) big->setHidden(true);
    if (hasFailed()) return;
    if (player_) {
        player_->play();
        return;
    }
    startPlayingMovie();
}

void VideoViewController::stopVideoButtonPressed() {
    if (player_) player_->pause();
}

void VideoViewController::startPlayingMovie() {
    // A repeated start replaces the old spinner, so two never lie on top of each other.
    removeSpinner();
    activityIndicator_ = std::make_shared<platform::UIActivityIndicatorView>(
        platform::UIActivityIndicatorViewStyle::WhiteLarge);
    activityIndicator_->setAutoresizingMask(kFlexibleSize);
    view()->addSubview(activityIndicator_);
    activityIndicator_->startAnimating();
    activityIndicator_->setCenter({view()->bounds().size.width / 2, view()->bounds().size.height / 2});
    if (const auto& play = sharedControls().playButton) play->setEnabled(false);
    // The spinner is drawn before the file is decrypted.
    std::weak_ptr<VideoViewController> weak = selfVideo();
    platform::DispatchQueue::main()->async([weak] {
        if (auto me = weak.lock()) me->loadVideoPreview();
    });
}

void VideoViewController::loadVideoPreview() {
    // This also drops the placeholder, so the block below builds a fresh one for the new player.
    if (player_) removeVideoPlayer();
    totalVideoTime_ = 0;
    if (!mpPlaceHolder_) {
        mpPlaceHolder_ = std::make_shared<platform::UIImageView>(view()->bounds());
        mpPlaceHolder_->setAutoresizingMask(kFlexibleSize);
        mpPlaceHolder_->setUserInteractionEnabled(false);
        mpPlaceHolder_->setClipsToBounds(true);
        mpPlaceHolder_->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
        mpPlaceHolder_->setBackgroundColor(platform::UIColor::blackColor());
        view()->addSubview(mpPlaceHolder_);
    }
    // A page without an item takes the same path as a failed decryption.
    const auto copy = itemIC() ? itemIC()->fileNotEncryptedOnDisk(false) : std::nullopt;
    if (!copy) {
        DDLogError("player item status failed: the video could not be decrypted");
        showFailedState();
        return;
    }
    useVideoDecoder();
    player_ = platform::AVPlayer::playerWithURL(*copy);
    player_->allowsExternalPlayback = true;
    std::weak_ptr<VideoViewController> weak = selfVideo();
    // The page owns the player and the player owns these callbacks; a strong pointer to the page
    // would form a cycle and keep both alive.
    player_->setStatusObserver([weak](platform::AVPlayer&) {
        if (auto me = weak.lock()) me->playerStatusChanged();
    });
    player_->setRateObserver([weak](platform::AVPlayer&) {
        if (auto me = weak.lock()) me->refreshVideoController();
    });
    player_->setDidPlayToEndObserver([weak](platform::AVPlayer& player) {
        auto me = weak.lock();
        if (!me) return;
        // Pause comes before the rewind so the video does not run on from the start. The page then
        // shows the frame at zero with the controls back in play mode.
        player.pause();
        player.seekToTime(0);
        me->refreshFrame();
        me->refreshVideoController();
    });
    // Transparent until the status turns ready, when playerStatusChanged fades it in.
    mpPlaceHolder_->setAlpha(0);
}

void VideoViewController::playerStatusChanged() {
    if (!player_) return;
    switch (player_->status()) {
        case platform::AVPlayerItemStatus::Unknown:
            DDLogInfo("player item status is unknown");
            break;
        case platform::AVPlayerItemStatus::ReadyToPlay: {
            // The rest of the start-up waits for the fade to finish: length, start position, first
            // frame, then playback.
            removeSpinner();
            std::weak_ptr<VideoViewController> weak = selfVideo();
            platform::UIView::animateWithDuration(
                0.3,
                [weak] {
                    if (auto me = weak.lock(); me && me->mpPlaceHolder_) me->mpPlaceHolder_->setAlpha(1);
                },
                [weak](bool) {
                    auto me = weak.lock();
                    // The page or its player may have gone during the fade, for instance when the
                    // user moved on to another page.
                    if (!me || !me->player_) return;
                    // Set before playback starts, because the time text and the slider stay blank
                    // and disabled while this is zero.
                    me->totalVideoTime_ = float(me->player_->duration());
                    if (const auto& slider = me->sharedControls().timingSlider) slider->setEnabled(true);
                    me->player_->seekToTime(me->lastPostion_);
                    me->refreshFrame();
                    me->playMovie();
                });
            break;
        }
        case platform::AVPlayerItemStatus::Failed:
            DDLogError("player item status failed");
            showFailedState();
            break;
    }
}

void VideoViewController::showFailedState() {
    removeSpinner();
    if (!failedLabel_) {
        failedLabel_ = std::make_shared<platform::UILabel>();
        // A strip 40 points high around the middle with 10 points free on both sides: a view 320
        // wide gives a label 300 wide. The maximum keeps the width from going negative in a view
        // narrower than 20.
        failedLabel_->setFrame({{10, view()->bounds().size.height / 2 - 20},
                                {std::max(0.0, view()->bounds().size.width - 20), 40}});
        failedLabel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                          platform::UIViewAutoresizingFlexibleTopMargin |
                                          platform::UIViewAutoresizingFlexibleBottomMargin);
        failedLabel_->setText(platform::NSLocalizedString(kFailedText));
        failedLabel_->setTextColor(platform::UIColor::whiteColor());
        failedLabel_->setBackgroundColor(platform::UIColor::blackColor());
        failedLabel_->setTextAlignment(platform::NSTextAlignment::Center);
        view()->addSubview(failedLabel_);
    }
    if (const auto& play = sharedControls().playButton) play->setEnabled(false);
    if (const auto& big = sharedControls().playButtonBig) big->setHidden(true);
}

void VideoViewController::removeVideoPlayer() {
    if (player_) {
        // Done while player_ is still set, as the time observer can be removed only through its
        // player.
        cancelMonitoringVideoProgress();
        // The observers go before the pause and the rewind, so neither can call back into the page
        // halfway through the teardown.
        player_->setStatusObserver(nullptr);
        player_->setRateObserver(nullptr);
        player_->setDidPlayToEndObserver(nullptr);
        player_->pause();
        player_->seekToTime(0);
        player_.reset();
    }
    if (mpPlaceHolder_) {
        mpPlaceHolder_->removeFromSuperview();
        mpPlaceHolder_.reset();
    }
    removeSpinner();
    // Zeroed before the refresh, which then empties the time texts and resets the slider; with no
    // player left, the frame part does nothing.
    totalVideoTime_ = 0;
    refreshProgressVideo();
}

void VideoViewController::removeSpinner() {
    if (activityIndicator_) activityIndicator_->removeFromSuperview();
    activityIndicator_.reset();
}

// ---- Controls ----

void VideoViewController::refreshVideoController() {
    // The player's rate decides, not the last button pressed, so a pause from scrolling or from
    // the end of the video is shown correctly too.
    if (player_ && player_->rate() != 0) {
        setPlayVideoButtonInModePlay(false);
        startMonitoringVideoProgress(kProgressInterval);
    } else {
        setPlayVideoButtonInModePlay(true);
        cancelMonitoringVideoProgress();
        // Grabbing the slider pauses the video and leads here; moving the thumb now would pull it
        // from under the finger.
        if (!userIsSliding_) {
            refreshProgressVideoText();
            refreshProgressVideoSliderAnimated(true);
        }
    }
}

void VideoViewController::setPlayVideoButtonInModePlay(bool play) {
    const auto& button = sharedControls().playButton;
    if (button) {
        std::weak_ptr<VideoViewController> weak = selfVideo();
        button->setTitle(platform::NSLocalizedString(play ? "Play" : "Pause"));
        // Title and action change together, so a tap does what the button says.
        button->setTargetAction(weak, play ? "playMovie" : "stopVideoButtonPressed",
                                [weak, play](platform::UIBarButtonItem&) {
                                    auto me = weak.lock();
                                    if (!me) return;
                                    if (play) me->playMovie();
                                    else me->stopVideoButtonPressed();
                                });
        button->setEnabled(!hasFailed() && !isLoading());
    }
    refreshPlayButtonBig();
}

void VideoViewController::refreshPlayButtonBig() {
    const auto& big = sharedControls().playButtonBig;
    if (!big) return;
    // The big button shows for a video that is at rest and has not failed, and hides while the
    // pages scroll.
    const bool show = !pageIsScrolling() && itemIC() && itemIC()->docType() == DocumentType::kVideo &&
                      (!player_ || player_->rate() == 0) && !hasFailed();
    big->setHidden(!show);
    // Removed before it is added again, so repeated refreshes do not pile up several playMovie
    // calls for one tap.
    big->removeTarget(nullptr, std::string(), platform::UIControlEventTouchUpInside);
    if (show) {
        std::weak_ptr<VideoViewController> weak = selfVideo();
        big->addTarget(weak, "playMovie", [weak](platform::UIControl&) {
            if (auto me = weak.lock()) me->playMovie();
        }, platform::UIControlEventTouchUpInside);
    }
}

void VideoViewController::refreshProgressVideo() {
    refreshProgressVideoText();
    refreshProgressVideoSliderAnimated(false);
    refreshFrame();
}

void VideoViewController::refreshFrame() {
    if (!player_ || !mpPlaceHolder_) return;
    // When the player has no frame to give, the picture already shown stays.
    if (auto frame = player_->currentFrame()) mpPlaceHolder_->setImage(platform::UIImage::imageWithCGImage(frame, 1));
}

void VideoViewController::refreshProgressVideoText() {
    const auto& c = sharedControls();
    // With the length unknown, the slider is made transparent and the texts are emptied.
    if (totalVideoTime_ <= 0) {
        if (c.timingSlider) c.timingSlider->setAlpha(0);
        if (c.leftTextSlider) c.leftTextSlider->setText(std::string());
        if (c.rightTextSlider) c.rightTextSlider->setText(std::string());
        return;
    }
    const double current = player_ ? player_->currentTime() : 0;
    if (c.timingSlider) c.timingSlider->setAlpha(1);
    if (c.leftTextSlider) c.leftTextSlider->setText(timeDurationForDuration(current));
    // Thirty seconds into a 90-second video, the left text reads "00:30" and the right one
    // "-01:00".
    if (c.rightTextSlider) c.rightTextSlider->setText("-" + timeDurationForDuration(totalVideoTime_ - current));
}

void VideoViewController::refreshProgressVideoSliderAnimated(bool animated) {
    const auto& slider = sharedControls().timingSlider;
    if (!slider) return;
    if (totalVideoTime_ <= 0) {
        slider->setEnabled(false);
        slider->setValue(0, false);
        return;
    }
    slider->setEnabled(true);
    const double current = player_ ? player_->currentTime() : 0;
    // The slider holds the played fraction, so 30 of 90 seconds give about 0.33. The test above
    // rules out a division by zero.
    slider->setValue(float(current / totalVideoTime_), animated);
}

void VideoViewController::startMonitoringVideoProgress(double interval) {
    // Called at every refresh during playback, so an observer already running is kept and not
    // doubled.
    if (!player_ || timeObserver_) return;
    std::weak_ptr<VideoViewController> weak = selfVideo();
    timeObserver_ = player_->addPeriodicTimeObserverForInterval(interval, [weak](double) {
        if (auto me = weak.lock()) me->refreshProgressVideo();
    });
}

void VideoViewController::cancelMonitoringVideoProgress() {
    if (player_ && timeObserver_) player_->removeTimeObserver(*timeObserver_);
    // Cleared in any case, or startMonitoringVideoProgress would take the old token for a running
    // observer.
    timeObserver_.reset();
}

// ---- Scrub ----

void VideoViewController::sliderStartMoving() {
    // Set before the pause, because the rate change leads to refreshVideoController, which reads
    // it.
    userIsSliding_ = true;
    // Read before pausing; afterwards the rate no longer tells whether playback should resume.
    // True implies that a player exists.
    wasPlayingBeforeUserInteraction_ = player_ && player_->rate() > 0;
    if (wasPlayingBeforeUserInteraction_) player_->pause();
}

void VideoViewController::sliderMoved() {
    const auto& slider = sharedControls().timingSlider;
    if (totalVideoTime_ <= 0 || !player_ || !slider) return;
    // A slider at 0.25 in an 80-second video seeks to 20 seconds. Text and frame follow, but the
    // slider itself is left to the finger.
    player_->seekToTime(double(totalVideoTime_) * double(slider->value()));
    refreshProgressVideoText();
    refreshFrame();
}

void VideoViewController::sliderEndMoving() {
    userIsSliding_ = false;
    if (wasPlayingBeforeUserInteraction_) {
        std::weak_ptr<VideoViewController> weak = selfVideo();
        // Playback resumes after a short delay, during which the page or the player can disappear,
        // hence the weak pointer and the second check.
        platform::DispatchQueue::main()->after(kResumeDelay, [weak] {
            if (auto me = weak.lock(); me && me->player_) me->player_->play();
        });
    }
    refreshProgressVideoText();
    refreshProgressVideoSliderAnimated(true);
    wasPlayingBeforeUserInteraction_ = false;
}

}  // namespace kestrin
