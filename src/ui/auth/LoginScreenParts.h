#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/UIGeometry.h"

namespace platform {
class CAKeyframeAnimation;
class UIButton;
class UICollectionView;
class UILabel;
class UIView;
}  // namespace platform

namespace kestrin {

// The pieces every unlock screen lays out and animates the same way: the
// cancel button and the header, the wrong-code shake with its vibration, and
// the keys flying apart when the lock opens. Stateless; main thread.
class LoginScreenParts {
public:
    static constexpr double kShakeDuration = 0.5;
    static constexpr const char* kShakeKey = "shake";

    // "Cancel" at the top left, white, calling `action` when tapped.
    static std::shared_ptr<platform::UIButton> makeCancelButton(std::function<void()> action);
    // The header across a screen of that width, white, centred.
    static std::shared_ptr<platform::UILabel> makeHeaderLabel(double screenWidth);
    // A plain white text button calling `action` when tapped.
    static std::shared_ptr<platform::UIButton> makeTextButton(const std::string& title, const platform::CGRect& frame,
                                                             const char* selector, std::function<void()> action);
    // Shakes the views sideways (-40 .. 0 points over 0.5 s) and vibrates.
    static void shake(const std::vector<std::shared_ptr<platform::UIView>>& views);
    static void removeShake(const std::vector<std::shared_ptr<platform::UIView>>& views);
    // Opening: each shown cell of the grid moves left or right (by its item,
    // as the keypad splits) by half the distance plus 80 points.
    static void moveCellsApart(platform::UICollectionView& grid, double distance);
    static platform::CGAffineTransform openedCellTransform(long item, double distance);
    // Closing: the shown cells and the views back in place.
    static void moveBack(platform::UICollectionView* grid, const std::vector<std::shared_ptr<platform::UIView>>& views);
    // The longer side of the window the view is in (of the view when it is in none).
    static double longerSideOfWindow(const platform::UIView& view);
};

}  // namespace kestrin
