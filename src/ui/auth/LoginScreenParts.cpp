/*
 * Builds and moves views that the calling screens own; nothing is remembered between calls. The
 * movements come in pairs: shake is undone by removeShake through the shared animation key, and
 * moveCellsApart by moveBack, which resets the transforms. The opening and closing moves start no
 * animation themselves but set the transforms directly.
 */
#include "ui/auth/LoginScreenParts.h"

#include <algorithm>

#include "platform/media/AudioServices.h"
#include "platform/uikit/CAKeyframeAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

namespace kestrin {
namespace {

// The keys that move left when the lock opens (the others move right).
bool movesLeft(long item) { return item == 0 || item == 1 || item == 3 || item == 6 || item == 7 || item == 9; }

}  // namespace

// The button keeps the action for its whole life, so a screen that owns the button should capture
// itself weakly. The action must not be empty: a tap calls it unchecked, and an empty
// std::function throws.
std::shared_ptr<platform::UIButton> LoginScreenParts::makeTextButton(const std::string& title,
                                                                    const platform::CGRect& frame, const char* selector,
                                                                    std::function<void()> action) {
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
    button->setFrame(frame);
    button->setTitle(title, platform::UIControlStateNormal);
    button->setTitleColor(platform::UIColor::whiteColor(), platform::UIControlStateNormal);
    button->addTarget(nullptr, selector, [action = std::move(action)](platform::UIControl&) { action(); },
                      platform::UIControlEventTouchUpInside);
    return button;
}

std::shared_ptr<platform::UIButton> LoginScreenParts::makeCancelButton(std::function<void()> action) {
    return makeTextButton("Cancel", platform::CGRectMake(12, 28, 90, 32), "cancelButtonPressed:", std::move(action));
}

// The width is fixed here with 20 points free on each side, so a 320-point screen gives a
// 280-point label. Longer text shrinks to fit instead of being cut off.
std::shared_ptr<platform::UILabel> LoginScreenParts::makeHeaderLabel(double screenWidth) {
    auto label = std::make_shared<platform::UILabel>(platform::CGRectMake(20, 84, screenWidth - 40, 32));
    label->setFont(platform::UIFont::systemFontOfSize(20));
    label->setTextColor(platform::UIColor::whiteColor());
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

// The views must not be null, unlike those given to moveBack. The vibration comes once after the
// loop, however many views are shaken.
void LoginScreenParts::shake(const std::vector<std::shared_ptr<platform::UIView>>& views) {
    for (const auto& view : views) {
        auto animation = platform::CAKeyframeAnimation::animationWithKeyPath("transform.translation.x");
        animation->timingFunction = "linear";
        animation->duration = kShakeDuration;
        // The swings die down and end at 0, so the view doesn't jump when the animation is
        // removed. Seven values make six steps, about 0.083 s each at the default even spacing.
        animation->values = {-40.0, 40.0, -20.0, 20.0, -10.0, 10.0, 0.0};
        // Core Animation keeps one animation per key on a layer, so a second shake replaces a
        // running one instead of adding to it.
        view->layer()->addAnimation(animation, kShakeKey);
    }
    platform::AudioServicesPlaySystemSound(platform::kSystemSoundID_Vibrate);
}

void LoginScreenParts::removeShake(const std::vector<std::shared_ptr<platform::UIView>>& views) {
    for (const auto& view : views) view->layer()->removeAnimationForKey(kShakeKey);
}

// With a distance of 568 the shift is 568 / 2 + 80 = 364 points: item 0 goes to -364 and item 2 to
// +364. A cell in the middle of a screen as wide as the distance thus ends with its centre 80
// points beyond the edge.
platform::CGAffineTransform LoginScreenParts::openedCellTransform(long item, double distance) {
    const double dx = distance / 2 + 80;
    return platform::CGAffineTransformMakeTranslation(movesLeft(item) ? -dx : dx, 0);
}

// Each transform is set outright, not added to the one before, so calling this twice leaves the
// cells in the same place.
void LoginScreenParts::moveCellsApart(platform::UICollectionView& grid, double distance) {
    for (const auto& ip : grid.indexPathsForVisibleItems()) {
        if (auto cell = grid.cellForItemAtIndexPath(ip)) cell->setTransform(openedCellTransform(ip.row, distance));
    }
}

// The grid may be null for a screen without one, and null views are skipped. Any other transform
// on these cells and views is lost too, since they go back to identity.
void LoginScreenParts::moveBack(platform::UICollectionView* grid,
                                const std::vector<std::shared_ptr<platform::UIView>>& views) {
    if (grid) {
        for (const auto& cell : grid->visibleCells()) cell->setTransform(platform::CGAffineTransformIdentity);
    }
    for (const auto& view : views)
        if (view) view->setTransform(platform::CGAffineTransformIdentity);
}

// Taking the larger side makes the result independent of rotation: 320 by 568 and 568 by 320 both
// give 568.
double LoginScreenParts::longerSideOfWindow(const platform::UIView& view) {
    auto window = view.window();
    const platform::CGRect screen = window ? window->bounds() : view.bounds();
    return std::max(screen.size.width, screen.size.height);
}

}  // namespace kestrin
