#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIViewController.h"
#include "ui/common/LargeTypeTextDisplay.h"

namespace platform {
class UIButton;
class UIImage;
class UIImageView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

// A value in large bold type over a blurred picture of the screen, the
// initial scene of the storyboard "DisplayText". The text grows out of the
// label the user saw it in and, on a tap anywhere, shrinks back into it; the
// screen then dismisses itself without a system transition. It shows the
// text and never logs it. Main thread only.
class DisplayPasswordViewController : public platform::UIViewController, public LargeTypeTextDisplay {
public:
    static constexpr const char* kStoryboardIdentifier = "DisplayPassword";
    static constexpr double kPhoneFontSize = 42;
    static constexpr double kTabletFontSize = 72;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kSpringDamping = 1.0;
    static constexpr double kSpringVelocity = 0.5;
    // The accessibility label of the control that closes the display.
    static constexpr const char* kCloseLabel = "Close";

    // Registers "DisplayText" with this screen as its initial scene.
    static void registerStoryboard();

    // The transform that, applied to a view whose untransformed frame is
    // `from` (transforms act about the view's centre), puts it on `to`'s
    // centre at `to`'s height: a scale of to.height / from.height on both
    // axes and a move by the difference of the centres. A `from` without
    // height gives no scale (1), so a degenerate label never makes an
    // infinite transform.
    static platform::CGAffineTransform translatedAndScaledTransformUsingViewRect(const platform::CGRect& to,
                                                                                 const platform::CGRect& from);

    // LargeTypeTextDisplay: set before the screen is shown.
    void setTextToDisplay(const std::string& text) override { textToDisplay_ = text; }
    void setBackgroundImage(std::shared_ptr<platform::UIImage> image) override { backgroundImage_ = std::move(image); }
    void setFromView(std::shared_ptr<platform::UIView> view) override { fromView_ = std::move(view); }
    void setSourceView(std::shared_ptr<platform::UIView> view) override { sourceView_ = std::move(view); }
    void setOriginalLabel(std::shared_ptr<platform::UILabel> label) override { originalLabel_ = std::move(label); }

    const std::string& textToDisplay() const { return textToDisplay_; }
    std::shared_ptr<platform::UIImageView> imageView() const { return imageView_; }
    std::shared_ptr<platform::UILabel> label() const { return label_; }
    std::shared_ptr<platform::UILabel> fakeOriginalLabel() const { return fakeOriginalLabel_; }
    const platform::CGRect& originRect() const { return originRect_; }

    // The size of the text in the original label's font, wrapped by words
    // within that label's width; zero without an original label.
    platform::CGSize originalTextSize() const;
    // Zooms the text back into its label, then dismisses without animation.
    void buttonPressed();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::string textToDisplay_;
    std::shared_ptr<platform::UIImage> backgroundImage_;
    std::shared_ptr<platform::UIView> fromView_;
    std::shared_ptr<platform::UIView> sourceView_;
    std::shared_ptr<platform::UILabel> originalLabel_;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UILabel> label_;
    std::shared_ptr<platform::UIButton> closeButton_;
    std::shared_ptr<platform::UILabel> fakeOriginalLabel_;
    platform::CGRect originRect_{};
    bool closing_ = false;
};

}  // namespace kestrin
