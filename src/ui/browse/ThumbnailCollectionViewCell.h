#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/UICollectionViewCell.h"

namespace platform {
class UILabel;
}

namespace kestrin {

class CardView;
class ThumbnailCollectionViewCell;

// What a card cell hands on: the long-press menu's actions, each optional,
// and whether a jiggle that starts now should wait.
class MyMenuDelegate {
public:
    virtual ~MyMenuDelegate() = default;
    virtual void copyPasswordForCell(const std::shared_ptr<ThumbnailCollectionViewCell>&) {}
    virtual void openPrivateBrowserForCell(const std::shared_ptr<ThumbnailCollectionViewCell>&) {}
    virtual void viewInFullscreenForCell(const std::shared_ptr<ThumbnailCollectionViewCell>&) {}
    virtual bool shouldPauseJigglingAnimation() = 0;
};

// One item of the card grid: its card and, in the tablet layout, a title
// label under it. Draws the selection mark (a tinted check on a white disc
// centred on the card), makes the card jiggle while the grid can be
// reordered, and hands the long-press menu's actions to its delegate. Made by
// `make` (card and label of the cell's bounds). Main thread.
class ThumbnailCollectionViewCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kJiggleAnimationKey = "jiggle";
    static constexpr const char* kCheckImageName = "SpringBoardSelectedItem";
    static constexpr const char* kStarIconName = "icon-star";

    // `withTitleLabel`: the tablet's cell, the card above a title label.
    static std::shared_ptr<ThumbnailCollectionViewCell> make(const platform::CGRect& frame, bool withTitleLabel);
    explicit ThumbnailCollectionViewCell(const platform::CGRect& frame) : platform::UICollectionViewCell(frame) {}

    const std::shared_ptr<CardView>& cardView() const { return cardView_; }
    // Null in the phone's cell.
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }

    // ---- Selection mark ----
    // Removes any mark; when set, shows a new one in checkColor.
    void setIsChecked(bool checked);
    const std::shared_ptr<platform::UIView>& checkedView() const { return checkedView_; }
    platform::UIColor checkColor = platform::UIColor::blackColor();

    // ---- Title ----
    void setTitle(const std::optional<std::string>& title);
    void setFavorite(bool favorite);
    bool isFavorite() const { return isFavorite_; }
    // The title (none counts as empty) in the label's font; a favourite adds
    // " " and the yellow star of the icon font at the same size.
    platform::NSAttributedString titleAttributedString() const;
    void refreshTextLabel();

    // ---- Jiggle ----
    // Tilts the card by -(0.2 + r) degrees and records an endless reversing
    // 0.1 s animation to (0.2 + r) degrees, with r in [0.5, 1.5) drawn per
    // cell; does only the bookkeeping when the delegate asks to pause.
    void startJiggling();
    // Still card, isJiggling kept.
    void pauseJiggling();
    void unPauseJiggling();
    void stopJiggling();
    bool isJiggling() const { return isJiggling_; }
    // The platform's behaviour, then the jiggle again when it should run.
    void setHidden(bool hidden) override;
    // The tilt of the last start in degrees (its magnitude: 0.2 + r).
    double lastJiggleDegrees() const { return lastJiggleDegrees_; }
    // Draws a whole number below the bound; a seeded generator by default.
    std::function<unsigned(unsigned bound)> randomBelow;

    // ---- Long-press menu ----
    void copyPassword();
    void openPrivateBrowser();
    void viewInFullscreen();

    std::weak_ptr<MyMenuDelegate> delegate;

private:
    std::shared_ptr<CardView> cardView_;
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UIView> checkedView_;
    std::optional<std::string> title_;
    bool isFavorite_ = false;
    bool isJiggling_ = false;
    double lastJiggleDegrees_ = 0;
};

}  // namespace kestrin
