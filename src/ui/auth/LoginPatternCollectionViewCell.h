#pragma once

#include <memory>

#include "platform/uikit/UICollectionViewCell.h"

namespace kestrin {

// One dot of the pattern grid: an outer ring of 59 points at (18, 17) (also
// the dot's hit area while the finger moves), an inner ring of 31 points
// inside it, and a centre disc filled while the dot is entered. Rings are
// white, or black over a light background. Main thread.
class LoginPatternCollectionViewCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kSide = 95;

    bool isFull() const { return isFull_; }
    void setIsFull(bool full);
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }
    // Made by the first setIsFull.
    std::shared_ptr<platform::UIView> targetView() const { return targetView_; }
    std::shared_ptr<platform::UIView> circleCenter() const { return circleCenter_; }

private:
    void makeRings();

    bool isFull_ = false;
    bool isDarkMode_ = false;
    std::shared_ptr<platform::UIView> targetView_;
    std::shared_ptr<platform::UIView> targetCenterView_;
    std::shared_ptr<platform::UIView> circleCenter_;
};

}  // namespace kestrin
