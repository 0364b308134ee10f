#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIView.h"

namespace platform {

class CGContext;
class UILabel;

enum class UIProgressHUDMode { Indeterminate, Determinate, CustomView, Text };

// A progress HUD laid over a view: a rounded box in the middle of the view
// with an indicator (spinner, round progress, a custom view or none) above a
// label and a details label. Several may lie over one view; the front-most
// is the view's HUD. Showing after a grace time only shows when the work
// outlasts it; a shown HUD stays at least the minimum show time. Hidden, it
// leaves its view when `removeFromSuperViewOnHide`. Main thread only.
class UIProgressHUD : public UIView {
public:
    // A HUD the size of the view's bounds; not added, not shown.
    explicit UIProgressHUD(const std::shared_ptr<UIView>& view);

    // A new HUD added to the view and shown.
    static std::shared_ptr<UIProgressHUD> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    // The front-most HUD among the view's direct subviews, or null.
    static std::shared_ptr<UIProgressHUD> HUDForView(const UIView& view);
    // Every HUD among the view's direct subviews, back to front.
    static std::vector<std::shared_ptr<UIProgressHUD>> allHUDsForView(const UIView& view);

    // Shows the HUD: after `graceTime` when that is above 0 (a hide before
    // then cancels the show), else at once.
    void show(bool animated);
    // Hides the HUD, no sooner than `minShowTime` after it became visible;
    // then it leaves its view when removeFromSuperViewOnHide and the
    // completion runs. Hiding a HUD that never showed ends it at once.
    void hide(bool animated);
    // hide(animated) after `delay` seconds on the main queue.
    void hideAfterDelay(bool animated, double delay);
    // True from the moment it became visible until it is hidden.
    bool isShowing() const { return showing_; }
    // True once hide has finished (the HUD is done).
    bool isFinished() const { return finished_; }
    std::function<void()> completionBlock;

    UIProgressHUDMode mode() const { return mode_; }
    void setMode(UIProgressHUDMode mode);
    const std::optional<std::string>& labelText() const { return labelText_; }
    void setLabelText(std::optional<std::string> text);
    const std::optional<std::string>& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::optional<std::string> text);
    // 0 to 1; shown in determinate mode.
    float progress() const { return progress_; }
    void setProgress(float progress);
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view);
    // The view of the current indicator (null in text mode, and until the
    // HUD is shown or laid out).
    const std::shared_ptr<UIView>& indicator() const { return indicator_; }
    const std::shared_ptr<UILabel>& label() const { return label_; }
    const std::shared_ptr<UILabel>& detailsLabel() const { return detailsLabel_; }

    // Seconds.
    double graceTime = 0;
    double minShowTime = 0;
    bool removeFromSuperViewOnHide = false;

    // Look of the box.
    double opacity = 0.8;
    std::optional<UIColor> color;  // the box colour; none: black at `opacity`
    double cornerRadius = 10;
    double margin = 20;
    bool dimBackground = false;
    double xOffset = 0;
    double yOffset = 0;
    CGSize minSize{0, 0};
    bool square = false;
    void setLabelFont(const UIFont& font);
    void setDetailsLabelFont(const UIFont& font);
    void setLabelColor(const UIColor& color);
    void setDetailsLabelColor(const UIColor& color);
    // The colour of the spinner and of the round progress.
    void setIndicatorColor(const UIColor& color);

    // The box as laid out, in the HUD's coordinates.
    CGRect boxFrame() const { return box_; }

    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    // Seconds of the fade of an animated show or hide.
    static constexpr double kFadeDuration = 0.3;

protected:
    // Fills the box; subclasses that draw another background override it.
    virtual void drawBox(CGContext& context, const CGRect& box);

private:
    void updateIndicator();
    void becomeVisible(bool animated);
    void finish(bool animated);

    UIProgressHUDMode mode_ = UIProgressHUDMode::Indeterminate;
    std::optional<std::string> labelText_;
    std::optional<std::string> detailsText_;
    float progress_ = 0;
    std::shared_ptr<UIView> customView_;
    std::shared_ptr<UIView> indicator_;
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UILabel> detailsLabel_;
    std::optional<UIColor> indicatorColor_;
    bool indicatorBuilt_ = false;
    CGRect box_;
    bool showing_ = false;
    bool finished_ = false;
    bool showRequested_ = false;
    double shownAt_ = 0;
    unsigned long generation_ = 0;
};

}  // namespace platform
