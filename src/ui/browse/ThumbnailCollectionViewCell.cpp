/*
 * Builds a grid cell from a card and an optional title label, then changes it in place as its
 * selection, title, favourite and jiggle state change. Title and favourite setters both store
 * their value and rebuild the label's whole text from the stored pair, so their order does not
 * matter. Jiggling keeps a wish, isJiggling_, apart from the animation on the card's layer:
 * pausing removes only the animation, and unpausing or a change of visibility starts it again from
 * the wish. Menu actions go to the weakly held delegate and do nothing once it is gone.
 */
#include "ui/browse/ThumbnailCollectionViewCell.h"

#include <cmath>
#include <numbers>
#include <random>

#include "platform/uikit/CABasicAnimation.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "ui/cards/CardView.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/common/UIView+UTIL.h"
#include "ui/common/iconFont.h"

namespace kestrin {

namespace {

constexpr platform::UIViewAutoresizing kAllMargins =
    platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
    platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A whole number in [0, bound), from one generator per thread that is seeded on first use. The
// distribution includes both ends, hence bound - 1; a bound of 0 is answered before that
// subtraction could wrap round to the largest unsigned value.
unsigned defaultRandomBelow(unsigned bound) {
    thread_local std::mt19937 generator{std::random_device{}()};
    return bound == 0 ? 0 : std::uniform_int_distribution<unsigned>(0, bound - 1)(generator);
}

}  // namespace

std::shared_ptr<ThumbnailCollectionViewCell> ThumbnailCollectionViewCell::make(const platform::CGRect& frame,
                                                                               bool withTitleLabel) {
    auto cell = std::make_shared<ThumbnailCollectionViewCell>(frame);
    const platform::CGSize size = frame.size;
    // Rounded up to whole points plus 4 spare: a title height of 16.7 gives 21, so in a cell 200
    // high the card takes 179 and the label starts at y = 179. Without a label the card fills the
    // cell.
    const double labelHeight = withTitleLabel ? std::ceil(CardView::titleHeight()) + 4 : 0;
    cell->cardView_ = CardView::initWithCoder({{0, 0}, {size.width, size.height - labelHeight}});
    cell->contentView()->addSubview(cell->cardView_);
    if (withTitleLabel) {
        cell->titleLabel_ = std::make_shared<platform::UILabel>(
            platform::CGRect{{0, size.height - labelHeight}, {size.width, labelHeight}});
        cell->titleLabel_->setTextAlignment(platform::NSTextAlignment::Center);
        cell->contentView()->addSubview(cell->titleLabel_);
    }
    return cell;
}

void ThumbnailCollectionViewCell::setIsChecked(bool checked) {
    // The old mark goes first in every case, so repeated calls never stack marks and a changed
    // checkColor shows at the next call with true.
    if (checkedView_) {
        checkedView_->removeFromSuperview();
        checkedView_.reset();
    }
    if (!checked || !cardView_) return;
    auto image = std::make_shared<platform::UIImageView>(Extras::imageWithTemplateName(kCheckImageName, checkColor));
    // Without an image there is no size to take, so a 30 by 30 frame still gives the disc a
    // visible extent.
    if (!image->image()) image->setFrame({{0, 0}, {30, 30}});
    else image->setFrame({{0, 0}, image->image()->size()});
    image->setAutoresizingMask(kAllMargins);
    auto disc = std::make_shared<platform::UIView>(image->frame());
    disc->setBackgroundColor(platform::UIColor::whiteColor());
    // Half the height as radius turns a square into a circle; a 30-point disc gets 15.
    disc->layer()->cornerRadius = disc->frame().size.height / 2;
    disc->setAutoresizingMask(kAllMargins);
    disc->addSubview(image);
    // Centring works against the superview, so each view is added to its parent before it is
    // centred.
    UTIL::centerInSuperview(image);
    cardView_->addSubview(disc);
    UTIL::centerInSuperview(disc);
    checkedView_ = disc;
}

void ThumbnailCollectionViewCell::setTitle(const std::optional<std::string>& title) {
    title_ = title;
    refreshTextLabel();
}

void ThumbnailCollectionViewCell::setFavorite(bool favorite) {
    isFavorite_ = favorite;
    refreshTextLabel();
}

platform::NSAttributedString ThumbnailCollectionViewCell::titleAttributedString() const {
    const platform::UIFont font = titleLabel_ ? titleLabel_->font() : CardView::titleFont();
    platform::NSAttributedString text(title_.value_or(""), {{platform::NSFontAttributeName, font}});
    if (isFavorite_) {
        platform::NSAttributes star{{platform::NSForegroundColorAttributeName, platform::UIColor::yellowColor()}};
        // When the icon font cannot be had, the star run simply carries no font attribute; a
        // missing glyph leaves just the space.
        if (auto iconFontAtSize = iconFont::iconFontAtSize(font.pointSize)) {
            star[platform::NSFontAttributeName] = *iconFontAtSize;
        }
        text.appendAttributedString(platform::NSAttributedString(" " + iconFont::stringForIconName(kStarIconName).value_or(""), star));
    }
    return text;
}

void ThumbnailCollectionViewCell::refreshTextLabel() {
    if (titleLabel_) titleLabel_->setAttributedText(titleAttributedString());
}

void ThumbnailCollectionViewCell::startJiggling() {
    // Set before the early returns, so that a start held back by the delegate is still remembered
    // and unPauseJiggling can carry it out later.
    isJiggling_ = true;
    if (auto owner = delegate.lock(); owner && owner->shouldPauseJigglingAnimation()) return;
    if (!cardView_) return;
    const unsigned drawn = randomBelow ? randomBelow(500) : defaultRandomBelow(500);
    // The remainder keeps r within [0.5, 1.5) even if a supplied randomBelow ignores its bound. A
    // draw of 250 gives r = 1.0 and a tilt of 1.2 degrees.
    const float r = static_cast<float>(drawn % 500) / 500.0f + 0.5f;
    lastJiggleDegrees_ = 0.2 + static_cast<double>(r);
    // The card itself rests at the animation's starting angle, so the swing begins from where the
    // card already stands.
    cardView_->setTransform(platform::CGAffineTransformMakeRotation(radians(-lastJiggleDegrees_)));
    auto animation = platform::CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    animation->fromValue = radians(-lastJiggleDegrees_);
    animation->toValue = radians(lastJiggleDegrees_);
    animation->duration = 0.1;
    animation->autoreverses = true;
    animation->repeatCount = std::ldexp(1.0f, 63);  // endless
    cardView_->layer()->addAnimation(animation, kJiggleAnimationKey);
}

void ThumbnailCollectionViewCell::pauseJiggling() {
    if (!cardView_) return;
    // Clears every animation on the card's layer, not just the jiggle, then sets the card upright,
    // since removing the animation alone would leave it tilted.
    cardView_->layer()->removeAllAnimations();
    cardView_->setTransform(platform::CGAffineTransformIdentity);
}

void ThumbnailCollectionViewCell::unPauseJiggling() {
    if (isJiggling_) startJiggling();
}

void ThumbnailCollectionViewCell::stopJiggling() {
    // With the wish cleared, a later unPauseJiggling or setHidden no longer restarts the movement.
    isJiggling_ = false;
    pauseJiggling();
}

void ThumbnailCollectionViewCell::setHidden(bool hidden) {
    platform::UICollectionViewCell::setHidden(hidden);
    // Runs on hiding as well as on showing, and draws a new angle each time; the delegate can
    // still hold the start back.
    if (isJiggling_) startJiggling();
}

void ThumbnailCollectionViewCell::copyPassword() {
    if (auto owner = delegate.lock()) owner->copyPasswordForCell(sharedAs<ThumbnailCollectionViewCell>());
}

void ThumbnailCollectionViewCell::openPrivateBrowser() {
    if (auto owner = delegate.lock()) owner->openPrivateBrowserForCell(sharedAs<ThumbnailCollectionViewCell>());
}

void ThumbnailCollectionViewCell::viewInFullscreen() {
    if (auto owner = delegate.lock()) owner->viewInFullscreenForCell(sharedAs<ThumbnailCollectionViewCell>());
}

}  // namespace kestrin
