#pragma once

#include <memory>
#include <string>

#include "platform/uikit/UICollectionView.h"
#include "ui/auth/LoginPatternCollectionViewDelegate.h"

namespace kestrin {

class LoginPatternLineView;

// The pattern grid: nine dots (numbers 1 to 9 in reading order) that track
// one finger themselves. A stroke starts at the dot under the first touch
// (or, when it starts between dots, at the first dot whose ring the finger
// enters), adds each dot whose ring the finger enters that is not the dot
// entered last, lights the bar between neighbouring dots and lets the trail
// fade; lifting the finger hands the dot numbers to the delegate, a
// cancelled touch hands nothing. The bars live in `linePlaceHolder` with the
// tag 10 * smaller + larger dot number. Main thread.
class LoginPatternCollectionView : public platform::UICollectionView {
public:
    static constexpr double kFadeDuration = 0.5;

    LoginPatternCollectionView(const platform::CGRect& frame, std::shared_ptr<platform::UICollectionViewLayout> layout);

    void setPatternDelegate(const std::shared_ptr<LoginPatternCollectionViewDelegate>& d) { patternDelegate_ = d; }
    bool showPathLines() const { return showPathLines_; }
    void setShowPathLines(bool on) { showPathLines_ = on; }
    bool isDarkMode() const { return isDarkMode_; }
    void setIsDarkMode(bool on) { isDarkMode_ = on; }
    std::shared_ptr<platform::UIView> linePlaceHolder() const { return linePlaceHolder_.lock(); }
    void setLinePlaceHolder(const std::shared_ptr<platform::UIView>& holder) { linePlaceHolder_ = holder; }
    const std::string& pathValue() const { return pathValue_; }
    long lastSelectedIndex() const { return lastSelectedIndex_; }

    // Empties every dot (animated) and hides every bar.
    void resetPattern();
    // Gives each bar of linePlaceHolder its type from its tag.
    void initLineViews();
    void highlightPatternDotAtIndexPath(const platform::NSIndexPath& indexPath);
    void unhighlightPatternDotAtIndexPath(const platform::NSIndexPath& indexPath);
    // Lights the bar between two dot numbers (none between far dots) and empties the previous dot.
    void highlightLineBetweenPreviousIndexAndCurrentIndex(long previous, long current);
    void pathEnded() { resetPattern(); }
    void sendPassword();

    // The grid follows the finger itself: its scrolling pan stays off.
    void didMoveToWindow() override;
    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;

private:
    void initializeLineView(LoginPatternLineView& line);
    // The dot under a point of this view whose ring holds the point; when
    // `anywhereInCell`, any point of the cell counts.
    std::optional<long> dotAt(platform::CGPoint point, bool anywhereInCell);
    void enter(long item);
    void playTick();

    std::weak_ptr<LoginPatternCollectionViewDelegate> patternDelegate_;
    std::weak_ptr<platform::UIView> linePlaceHolder_;
    bool showPathLines_ = false;
    bool isDarkMode_ = false;
    std::string pathValue_;
    long lastSelectedIndex_ = -1;
};

}  // namespace kestrin
