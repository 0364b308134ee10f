#pragma once

#include <memory>
#include <optional>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIViewController.h"
#include "ui/auth/tripin/TripinButtonComponent.h"
#include "ui/auth/tripin/TripinSetupButtonExpansionViewControllerDelegate.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

class TripinDigitButtonCircleView;
class TripinDigitCircleView;

// The overlay that, while a TriPin passcode is set up, splits one pressed key
// into its colour, digit and shape, laid side by side on the key's row, each
// under a round choice button ("Colour", "Digit", "Shape"), plus "Cancel".
// Its view has the keypad's frame and grid: columns at 0, 94 and 189 points,
// rows 88 points apart. One overlay serves one press; the login screen
// prepares it after its view loaded, splits it, and drops it after the
// choice. Main thread.
class TripinSetupButtonExpansionViewController : public platform::UIViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "TripinSetupController";
    static constexpr double kSplitDuration = 0.2;
    static constexpr const char* kBorderAnimationKey = "BorderChangeForSplit";

    void viewDidLoad() override;

    void setDelegate(const std::shared_ptr<TripinSetupButtonExpansionViewControllerDelegate>& d) { delegate_ = d; }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }

    // Prepares the overlay for the key at a cell (0 to 8 or 10): the three
    // parts stacked on the key, the buttons placed over their split places.
    void initWithTripinButton(const TripinButtonComponent& button, long index);
    // Lays the parts side by side; the buttons show when that ends (0.2 s).
    void applySplitModeOnComponents();
    // Hides the buttons and folds the parts back onto the key.
    void applyNormalModeOnComponents();
    void applyDarkMode();

    void circleButtonPressed();
    void digitButtonPressed();
    void shapeButtonPressed();
    void cancelButtonpressed();

    const TripinButtonComponent& tripinButton() const { return tripinButton_; }
    long buttonIndex() const { return buttonIndex_; }
    std::shared_ptr<TripinDigitCircleView> circleView() const { return circleView_; }
    std::shared_ptr<TripinDigitCircleView> digitView() const { return digitView_; }
    std::shared_ptr<TripinDigitCircleView> shapeView() const { return shapeView_; }
    std::shared_ptr<platform::UILabel> digitLabel() const { return digitLabel_; }
    std::shared_ptr<platform::UIImageView> shapeImageView() const { return shapeImageView_; }
    std::shared_ptr<platform::UIButton> circleButton() const;
    std::shared_ptr<platform::UIButton> digitButton() const;
    std::shared_ptr<platform::UIButton> shapeButton() const;
    std::shared_ptr<platform::UIButton> cancelButton() const { return cancelButton_; }
    // The border colour of the last border animation started.
    const platform::UIColor& lastUsedColor() const { return lastUsedColor_; }

    // The end of the border animations: all three borders take lastUsedColor.
    void animationDidStop(bool finished);

private:
    void positionViewsForIndex(long index);
    void splitViewsForIndex(long index);
    void initButtonsPositionForIndex(long index);
    void hideButtons();
    void showButtons();
    void changeBorderColorOnView(const std::shared_ptr<TripinDigitCircleView>& view, const platform::UIColor& color);
    void choose(const std::optional<std::string>& part);
    platform::UIColor keyColor() const;
    platform::UIColor splitBorderColor() const;

    std::weak_ptr<TripinSetupButtonExpansionViewControllerDelegate> delegate_;
    TripinButtonComponent tripinButton_;
    long buttonIndex_ = 0;
    bool isDarkMode_ = false;
    platform::UIColor lastUsedColor_ = platform::UIColor::whiteColor();
    std::shared_ptr<TripinDigitCircleView> circleView_, digitView_, shapeView_;
    std::shared_ptr<platform::UILabel> digitLabel_;
    std::shared_ptr<platform::UIImageView> shapeImageView_;
    std::shared_ptr<TripinDigitButtonCircleView> circleButton_, digitButton_, shapeButton_;
    std::shared_ptr<platform::UIButton> cancelButton_;
};

}  // namespace kestrin
