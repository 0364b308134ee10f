/*
 * Turns the touches of one finger into a string of dot numbers. A point goes through dotAt to find
 * its dot, enter lights that dot, remembers it in lastSelectedIndex_ and appends its number to
 * pathValue_, and lifting the finger passes the string on through sendPassword. Cell indexes start
 * at 0 while dot numbers and bar tags start at 1, so one is added or taken off where the two meet.
 * The delegate and the bars' holder are held weakly and are checked at each use.
 */
#include "ui/auth/LoginPatternCollectionView.h"

#include <algorithm>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/media/AudioServices.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "settings/SettingsKeys.h"
#include "ui/auth/LoginController.h"
#include "ui/auth/LoginPatternCollectionViewCell.h"
#include "ui/auth/LoginPatternLineView.h"

namespace kestrin {
namespace {

constexpr platform::SystemSoundID kPatternClickSound = 1104;

// Knows the twenty pairs of dots that touch by a side or a corner, smaller number first: 15 joins
// dots 1 and 5, 24 joins dots 2 and 4. Dots 1 and 3 give 13, which yields -1, so a jump over a dot
// lights no bar.
long lineTypeForTag(long tag) {
    switch (tag) {
        case 12: case 23: case 45: case 56: case 78: case 89: return LoginPatternLineView::Horizontal;
        case 14: case 25: case 36: case 47: case 58: case 69: return LoginPatternLineView::Vertical;
        case 24: case 35: case 57: case 68: return LoginPatternLineView::UpDiagonal;
        case 15: case 26: case 48: case 59: return LoginPatternLineView::DownDiagonal;
        default: return -1;
    }
}

}  // namespace

LoginPatternCollectionView::LoginPatternCollectionView(const platform::CGRect& frame,
                                                       std::shared_ptr<platform::UICollectionViewLayout> layout)
    : platform::UICollectionView(frame, std::move(layout)) {
    setScrollEnabled(false);
}

void LoginPatternCollectionView::initializeLineView(LoginPatternLineView& line) {
    // The dark flag goes in before the type, because setLineType reads it when it picks the bar's
    // colour.
    line.setIsDarkMode(isDarkMode_);
    const long type = lineTypeForTag(line.tag());
    if (type >= 0) line.setLineType(type);
}

void LoginPatternCollectionView::initLineViews() {
    auto holder = linePlaceHolder();
    if (!holder) return;
    for (const auto& sub : holder->subviews())
        if (auto line = std::dynamic_pointer_cast<LoginPatternLineView>(sub)) initializeLineView(*line);
}

void LoginPatternCollectionView::resetPattern() {
    for (long item = 0; item < numberOfItemsInSection(0); ++item) unhighlightPatternDotAtIndexPath({0, item});
    if (auto holder = linePlaceHolder()) {
        // The view controller puts the grid itself in this holder beside the bars, so without the
        // check the dots would be hidden too.
        for (const auto& sub : holder->subviews())
            if (!std::dynamic_pointer_cast<platform::UICollectionView>(sub)) sub->setAlpha(0);
    }
}

void LoginPatternCollectionView::highlightPatternDotAtIndexPath(const platform::NSIndexPath& indexPath) {
    if (auto cell = std::dynamic_pointer_cast<LoginPatternCollectionViewCell>(cellForItemAtIndexPath(indexPath)))
        cell->setIsFull(true);
    playTick();
}

void LoginPatternCollectionView::unhighlightPatternDotAtIndexPath(const platform::NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LoginPatternCollectionViewCell>(cellForItemAtIndexPath(indexPath));
    if (!cell) return;
    // UIKit ignores touches on views under animation unless this option is given, and the stroke
    // goes on while earlier dots fade.
    platform::UIView::animateWithDuration(kFadeDuration, 0, platform::UIViewAnimationOptionAllowUserInteraction,
                                          [cell] { cell->setIsFull(false); });
}

void LoginPatternCollectionView::highlightLineBetweenPreviousIndexAndCurrentIndex(long previous, long current) {
    // Moving from dot 5 to dot 2 gives 2 * 10 + 5 = 25, the same as from 2 to 5, so one bar serves
    // both directions.
    const long tag = std::min(previous, current) * 10 + std::max(previous, current);
    if (auto holder = linePlaceHolder(); holder && lineTypeForTag(tag) >= 0) {
        if (auto line = holder->viewWithTag(tag)) {
            line->setAlpha(1);
            holder->bringSubviewToFront(line);
            platform::UIView::animateWithDuration(
                kFadeDuration, 0,
                platform::UIViewAnimationOptionCurveLinear | platform::UIViewAnimationOptionAllowUserInteraction,
                [line] { line->setAlpha(0); });
        }
    }
    // The arguments are dot numbers, so one comes off to get the item. This runs even when no bar
    // joins the dots, so the dot left behind still fades.
    unhighlightPatternDotAtIndexPath({0, previous - 1});
}

void LoginPatternCollectionView::sendPassword() {
    if (!pathValue_.empty()) {
        // The digits are copied and the member emptied before the call, so a delegate that looks
        // back at the grid finds no old stroke. A touch that met no dot is not reported.
        const std::string value = pathValue_;
        pathValue_.clear();
        if (auto d = patternDelegate_.lock()) d->loginPatternDidDrawPathWithValue(value);
    }
    pathValue_.clear();
}

void LoginPatternCollectionView::playTick() {
    if (platform::NSUserDefaults::standardUserDefaults()->objectForKey(kSoundIsActiveKey).boolOr(false))
        platform::AudioServicesPlaySystemSound(kPatternClickSound);
}

std::optional<long> LoginPatternCollectionView::dotAt(platform::CGPoint point, bool anywhereInCell) {
    auto ip = indexPathForItemAtPoint(point);
    if (!ip) return std::nullopt;
    if (anywhereInCell) return ip->row;
    auto cell = std::dynamic_pointer_cast<LoginPatternCollectionViewCell>(cellForItemAtIndexPath(*ip));
    if (!cell || !cell->targetView()) return std::nullopt;
    // The test uses the ring view's square bounds in its own coordinates. With the ring at (18,
    // 17), content point (20, 20) becomes (2, 3) and counts, while (10, 10) becomes (-8, -7) and
    // does not.
    const platform::CGPoint inRing = cell->targetView()->convertPointFromView(point, this);
    if (!platform::CGRectContainsPoint(cell->targetView()->bounds(), inRing)) return std::nullopt;
    return ip->row;
}

void LoginPatternCollectionView::enter(long item) {
    lastSelectedIndex_ = item;
    highlightPatternDotAtIndexPath({0, item});
    // Item 4 appends "5". With nine dots each entry is a single digit, so the string needs no
    // separators.
    pathValue_ += std::to_string(item + 1);
}

void LoginPatternCollectionView::didMoveToWindow() {
    platform::UICollectionView::didMoveToWindow();
    // A pan would take the stroke away from the grid (cancelling its touches).
    if (window()) panGestureRecognizer()->setEnabled(false);
}

void LoginPatternCollectionView::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent&) {
    pathValue_.clear();
    lastSelectedIndex_ = -1;
    resetPattern();
    if (touches.empty()) return;
    if (auto item = dotAt(touches.front()->locationInView(this), true)) enter(*item);
}

void LoginPatternCollectionView::touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent&) {
    if (touches.empty()) return;
    const auto item = dotAt(touches.front()->locationInView(this), false);
    // Many moves arrive while the finger stays in one ring, and this keeps them to one digit. Only
    // the last dot is compared, so going 1, 2, 1 gives "121".
    if (!item || *item == lastSelectedIndex_) return;
    // lastSelectedIndex_ still names the dot being left; enter overwrites it, so the bar and the
    // fade come first.
    if (lastSelectedIndex_ >= 0) {
        if (showPathLines_) highlightLineBetweenPreviousIndexAndCurrentIndex(lastSelectedIndex_ + 1, *item + 1);
        else unhighlightPatternDotAtIndexPath({0, lastSelectedIndex_});
    }
    enter(*item);
}

void LoginPatternCollectionView::touchesEnded(const platform::UITouchSet&, const platform::UIEvent&) {
    // Clearing the display leaves pathValue_ alone, so the digits are still there for
    // sendPassword.
    resetPattern();
    sendPassword();
    lastSelectedIndex_ = -1;
}

void LoginPatternCollectionView::touchesCancelled(const platform::UITouchSet&, const platform::UIEvent&) {
    resetPattern();
    pathValue_.clear();
    lastSelectedIndex_ = -1;
}

}  // namespace kestrin
