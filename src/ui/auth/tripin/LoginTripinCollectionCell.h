#pragma once

#include <memory>

#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UIButton;
class UIImageView;
class UILabel;
}  // namespace platform

namespace kestrin {

class TripinDigitCircleView;
class TripinHalfCircle;

// One cell of the TriPin keypad: the key's ring in its colour, its digit
// above, its shape on a dome in its colour below; or the Touch ID button; or
// nothing (a blank cell). Touching a key fills the ring at once; releasing
// empties it over 0.4 s. The views are made on first use (a view's subviews
// can only be added once it is owned). Main thread.
class LoginTripinCollectionCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kSide = 76;

    std::shared_ptr<platform::UILabel> titleLabel();
    std::shared_ptr<TripinDigitCircleView> circleView();
    std::shared_ptr<platform::UIImageView> shapeImageView();
    std::shared_ptr<platform::UIButton> touchIDButton();
    std::shared_ptr<platform::UIImageView> halfCircleImageView();
    // Kept hidden by the keypad.
    std::shared_ptr<TripinHalfCircle> halfCircleView();

    void setHighlighted(bool highlighted) override;

private:
    void makeSubviews();

    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<TripinDigitCircleView> circleView_;
    std::shared_ptr<platform::UIImageView> shapeImageView_;
    std::shared_ptr<platform::UIButton> touchIDButton_;
    std::shared_ptr<platform::UIImageView> halfCircleImageView_;
    std::shared_ptr<TripinHalfCircle> halfCircleView_;
};

}  // namespace kestrin
