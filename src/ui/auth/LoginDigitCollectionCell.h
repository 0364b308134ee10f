#pragma once

#include <memory>

#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UIButton;
class UILabel;
}  // namespace platform

namespace kestrin {

class DigitCircleView;

// A key of the PIN keypad: its digit over a round background that fills
// while the key is pressed, or the Touch ID button in the bottom-left place.
// Main thread.
class LoginDigitCollectionCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LoginDigitCollectionCell";

    // The title and the Touch ID button are made on first use (a view's
    // subviews can only be added once it is owned).
    std::shared_ptr<platform::UILabel> titleLabel();
    std::shared_ptr<platform::UIButton> touchIDButton();
    std::shared_ptr<DigitCircleView> circle() const { return circle_; }
    // Replaces the round background (placed under the title).
    void setCircle(std::shared_ptr<DigitCircleView> circle);

    // Pressed: the circle fills at once; released: it empties with an animation.
    void setHighlighted(bool highlighted) override;

private:
    void makeSubviews();

    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UIButton> touchIDButton_;
    std::shared_ptr<DigitCircleView> circle_;
};

}  // namespace kestrin
