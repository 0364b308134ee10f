#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIGestureRecognizerDelegate.h"
#include "platform/uikit/UIView.h"

namespace platform {
class UIActivityIndicatorView;
class UILabel;
class UIProgressView;
class UITapGestureRecognizer;
}  // namespace platform

namespace kestrin {

class CardView;
class LauncherItem;
class LauncherView;
class customButton;

// The launcher item view: a `LauncherItem` shown as a card, with a caption
// along its lower edge on a tablet, a spinner, a progress bar and, in edit
// mode, a button over the whole view that toggles its selection. It reports
// taps and touches to its launcher (`parentLauncherView`, held weakly), and
// asks the launcher's delegate for its card when it becomes visible.
// Main thread.
class object : public platform::UIView, public platform::UIGestureRecognizerDelegate {
public:
    // Card size at scale 1, and the selection mark of the edit button.
    static constexpr double kCardWidth = 200;
    static constexpr double kCardHeight = 126;
    static constexpr const char* kSelectedImage = "SpringBoardSelectedItem.png";

    // Exclusive touch, opaque, unclipped, with its tap recognizer and caption, laid out at scale 1.
    static std::shared_ptr<object> initWithFrame(const platform::CGRect& frame);
    // A bare view: use initWithFrame.
    explicit object(const platform::CGRect& frame);

    std::shared_ptr<LauncherItem> item;
    std::shared_ptr<LauncherView> parentLauncherView() const { return parentLauncherView_.lock(); }
    void setParentLauncherView(const std::shared_ptr<LauncherView>& launcher) { parentLauncherView_ = launcher; }
    const std::shared_ptr<CardView>& cardView() const { return cardView_; }
    const std::shared_ptr<platform::UILabel>& textLabel() const { return textLabel_; }
    const std::shared_ptr<customButton>& editionButton() const { return editionButton_; }
    const std::shared_ptr<platform::UIActivityIndicatorView>& activityView() const { return activityView_; }
    const std::shared_ptr<platform::UIProgressView>& progressView() const { return progressView_; }
    platform::CGRect iconRect;
    bool isDragging() const { return dragging_; }
    bool isEditing() const { return editing_; }
    bool isDeleting() const { return deleting_; }
    bool isSelected() const { return isSelected_; }
    bool isVisible() const { return isVisible_; }
    bool needBackgroundImageLoading = false;
    bool isSimpleDragginMode = false;
    double currentScalingFactor() const { return currentScalingFactor_; }

    // Card 200 s x 126 s at the origin; caption (20 s high on a tablet, none on
    // a phone) along the lower edge in system 16 s at `textAlpha`.
    void layoutViewsWithScalingFactor(double factor, double textAlpha, bool isChanging);
    // The caption's text, on a tablet only, in the launcher's title colour.
    void setText(const std::string& text);
    // Replaces the card; the edit button stays on top.
    void setTheCardView(const std::shared_ptr<CardView>& card);
    // On a change: becoming visible asks the launcher's delegate for the card; becoming invisible drops it.
    void setVisible(bool visible);
    // Asks the launcher's delegate for the card again when visible.
    void reloadObject();
    // Removes any spinner; when on, a white spinner turns at the card's centre.
    void startAnimating(bool on);
    // A percentage: outside 0 to 100, or none, removes the bar; otherwise the
    // bar (made once, 0.4 of the card wide, centred, 7 points above the card's
    // foot on a phone, 10 on a tablet) shows it.
    void updateProgressStatusWith(std::optional<double> percent);
    // On a change: 1.4 times larger while dragged.
    void setDragging(bool dragging);
    void setDeleting(bool deleting) { deleting_ = deleting; }
    // On a change: entering adds the edit button over the view, leaving removes it.
    void setEditing(bool editing);
    // Toggles the selection and tells the launcher of a single tap.
    void buttonSelectPressed();
    void setItemToSelectState(bool selected);

    bool gestureRecognizerShouldBegin(platform::UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(platform::UIGestureRecognizer& recognizer,
                                                                            platform::UIGestureRecognizer& other) override;
    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;

private:
    void handleSingleTapFrom(platform::UIGestureRecognizer& recognizer);
    bool touchInside(const platform::UITouchSet& touches) const;
    void askForCard();

    std::weak_ptr<LauncherView> parentLauncherView_;
    std::shared_ptr<CardView> cardView_;
    std::shared_ptr<platform::UILabel> textLabel_;
    std::shared_ptr<customButton> editionButton_;
    std::shared_ptr<platform::UIActivityIndicatorView> activityView_;
    std::shared_ptr<platform::UIProgressView> progressView_;
    std::shared_ptr<platform::UITapGestureRecognizer> tapRecognizer_;
    bool dragging_ = false;
    bool editing_ = false;
    bool deleting_ = false;
    bool isSelected_ = false;
    bool isVisible_ = false;
    double currentScalingFactor_ = 1;
};

}  // namespace kestrin
