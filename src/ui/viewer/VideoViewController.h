#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/common/CustomUISliderDelegate.h"
#include "ui/viewer/CustomQuickLookDetailViewController.h"

namespace platform {
class AVPlayer;
class UIActivityIndicatorView;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

// The page of a video: the stored preview picture first (fitted, not
// zoomable); Play decrypts the file and plays it in a player whose current
// frame the page shows, and drives the viewer's playback controls while it
// is the page in front ("Play"/"Pause", the big play button, the slider and
// the two time texts). Dragging the pager pauses; leaving the neighbourhood
// drops the player; the end of the video goes back to its start. A video
// that cannot be decrypted or played shows that it failed, with Play
// disabled, instead of a spinner that turns for ever. While in front it is the
// delegate of the viewer's timing slider. Main thread only.
class VideoViewController : public CustomQuickLookDetailViewController, public CustomUISliderDelegate {
public:
    static constexpr double kProgressInterval = 0.05;
    static constexpr double kResumeDelay = 0.4;
    static constexpr const char* kFailedText = "This video cannot be played.";

    // "m:s" as "%02d:%02d", preceded by "h:" from one hour on (75.9 s: "01:15";
    // 3725 s: "1:02:05"). A negative or non-finite time counts as 0.
    static std::string timeDurationForDuration(double seconds);

    ~VideoViewController() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadVeryLightRepresentationOfFile() override;
    void linkButtonItem() override;
    void pageIsNotVisible() override;
    void pageStartScroll() override;
    void pageEndScroll() override;
    void doubleTap() override;

    void setOpenedFromPeekAndPop(bool opened) { openedFromPeekAndPop_ = opened; }
    bool openedFromPeekAndPop() const { return openedFromPeekAndPop_; }

    // Plays, loading the player first when there is none.
    void playMovie();
    void stopVideoButtonPressed();
    void removeVideoPlayer();
    // The scrub of the timing slider: start, a move to the slider's value, the end.
    void sliderStartMoving();
    void sliderMoved();
    void sliderEndMoving();

    // CustomUISliderDelegate: the drags of the timing slider.
    void CustomUISliderStartMoving(CustomUISlider&) override { sliderStartMoving(); }
    void CustomUISliderEndMoving(CustomUISlider&) override { sliderEndMoving(); }
    void CustomUISliderMoved(CustomUISlider&) override { sliderMoved(); }

    const std::shared_ptr<platform::AVPlayer>& player() const { return player_; }
    float totalVideoTime() const { return totalVideoTime_; }
    bool hasFailed() const { return failedLabel_ != nullptr; }
    bool isLoading() const { return activityIndicator_ != nullptr; }

private:
    void startPlayingMovie();
    void loadVideoPreview();
    void playerStatusChanged();
    void showFailedState();
    void refreshVideoController();
    void setPlayVideoButtonInModePlay(bool play);
    void refreshPlayButtonBig();
    void refreshProgressVideo();
    void refreshProgressVideoText();
    void refreshProgressVideoSliderAnimated(bool animated);
    void refreshFrame();
    void startMonitoringVideoProgress(double interval);
    void cancelMonitoringVideoProgress();
    void removeSpinner();
    std::shared_ptr<VideoViewController> selfVideo();

    bool openedFromPeekAndPop_ = false;
    std::shared_ptr<platform::AVPlayer> player_;
    std::optional<int> timeObserver_;
    std::shared_ptr<platform::UIImageView> mpPlaceHolder_;
    std::shared_ptr<platform::UIActivityIndicatorView> activityIndicator_;
    std::shared_ptr<platform::UILabel> failedLabel_;
    float totalVideoTime_ = 0;
    double lastPostion_ = 0;
    bool wasPlayingBeforeUserInteraction_ = false;
    bool userIsSliding_ = false;
    bool fill_ = false;
};

}  // namespace kestrin
