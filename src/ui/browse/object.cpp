/*
 * Shows one launcher item: a card, a caption on tablets, and an optional spinner, progress bar and
 * selection button. Becoming visible makes it ask the launcher's delegate for a card, and becoming
 * hidden drops the card. Taps and touches are passed on to the parent launcher view, and go
 * nowhere when there is none. The scaling factor of the last layout is kept, so that a card set
 * later gets the right size.
 */
#include "ui/browse/object.h"

#include "common/SystemVersionManager.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanGestureRecognizer.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "ui/cards/CardView.h"
#include "ui/browse/LauncherItem.h"
#include "ui/browse/LauncherView.h"
#include "ui/browse/customButton.h"

namespace kestrin {

namespace {

// The caption's height and font size hold for a scaling factor of 1 and are multiplied by the
// factor; the progress margins are used unscaled.
constexpr double kTabletCaptionHeight = 20;
constexpr double kCaptionFontSize = 16;
constexpr double kDraggedScale = 1.4;
constexpr double kPhoneProgressMargin = 7;
constexpr double kTabletProgressMargin = 10;

}  // namespace

// Use this rather than the constructor, which creates neither the caption nor the tap recognizer.
std::shared_ptr<object> object::initWithFrame(const platform::CGRect& frame) {
    auto view = std::make_shared<object>(frame);
    view->setExclusiveTouch(true);
    view->setUserInteractionEnabled(true);
    view->setOpaque(true);
    view->setClipsToBounds(false);
    view->textLabel_ = std::make_shared<platform::UILabel>(view->bounds());
    view->textLabel_->setBackgroundColor(platform::UIColor::clearColor());
    view->textLabel_->setTextAlignment(platform::NSTextAlignment::Center);
    view->addSubview(view->textLabel_);
    view->layoutViewsWithScalingFactor(1.0, 1.0, false);
    view->tapRecognizer_ = std::make_shared<platform::UITapGestureRecognizer>();
    // The view owns the recognizer, so the handler holds the view weakly; a strong capture would
    // form a cycle and keep both alive.
    std::weak_ptr<object> weakView = view;
    view->tapRecognizer_->addTarget(weakView, [weakView](platform::UIGestureRecognizer& recognizer) {
        if (auto self = weakView.lock()) self->handleSingleTapFrom(recognizer);
    });
    view->tapRecognizer_->setDelegate(std::static_pointer_cast<platform::UIGestureRecognizerDelegate>(view));
    view->addGestureRecognizer(view->tapRecognizer_);
    return view;
}

object::object(const platform::CGRect& frame) : platform::UIView(frame) {}

// On a phone the caption's height is 0. On a tablet with bounds 100 high, a factor of 0.5 gives a
// caption 10 high at y = 90 with an 8-point font.
void object::layoutViewsWithScalingFactor(double factor, double textAlpha, bool) {
    if (!textLabel_) return;
    const double captionHeight = SystemVersionManager::isIpad() ? kTabletCaptionHeight : 0;
    if (cardView_) cardView_->setFrame({{0, 0}, {kCardWidth * factor, kCardHeight * factor}});
    const auto size = bounds().size;
    textLabel_->setFrame({{0, size.height - captionHeight * factor}, {size.width, captionHeight * factor}});
    textLabel_->setFont(platform::UIFont::systemFontOfSize(kCaptionFontSize * factor));
    textLabel_->setAlpha(textAlpha);
    currentScalingFactor_ = factor;
}

void object::setText(const std::string& text) {
    if (!SystemVersionManager::isIpad()) return;
    textLabel_->setText(text);
    if (auto launcher = parentLauncherView()) textLabel_->setTextColor(launcher->textTitleColor());
}

void object::setTheCardView(const std::shared_ptr<CardView>& card) {
    if (cardView_) cardView_->removeFromSuperview();
    cardView_ = card;
    if (cardView_) {
        cardView_->setFrame({{0, 0}, {kCardWidth * currentScalingFactor_, kCardHeight * currentScalingFactor_}});
        // Index 0 keeps the card beneath the caption, spinner and progress bar.
        insertSubviewAtIndex(cardView_, 0);
    }
    if (editionButton_) bringSubviewToFront(editionButton_);
}

void object::askForCard() {
    auto launcher = parentLauncherView();
    auto delegate = launcher ? launcher->launcherDelegate() : nullptr;
    if (delegate) delegate->objectWillBecomeVisibleForItem(*this, item ? item->dbItem : nullptr);
}

// Repeating the same value does nothing, so a second true does not ask for the card again;
// reloadObject does that for a visible object.
void object::setVisible(bool visible) {
    if (visible == isVisible_) return;
    isVisible_ = visible;
    if (visible) {
        askForCard();
    } else {
        setTheCardView(nullptr);
    }
}

void object::reloadObject() {
    if (isVisible_) askForCard();
}

void object::startAnimating(bool on) {
    // An old spinner goes first, so repeated calls leave just one, centred on the present card.
    if (activityView_) {
        activityView_->removeFromSuperview();
        activityView_.reset();
    }
    if (!on) return;
    activityView_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::White);
    const auto card = cardView_ ? cardView_->frame()
                                : platform::CGRect{{0, 0}, {kCardWidth * currentScalingFactor_, kCardHeight * currentScalingFactor_}};
    activityView_->setCenter({card.origin.x + card.size.width / 2, card.origin.y + card.size.height / 2});
    activityView_->startAnimating();
    addSubview(activityView_);
}

void object::updateProgressStatusWith(std::optional<double> percent) {
    // No value, or one below 0 or above 100, removes the bar; 0 and 100 themselves still show it.
    if (!percent || *percent > 100 || *percent < 0) {
        if (progressView_) {
            progressView_->removeFromSuperview();
            progressView_.reset();
        }
        return;
    }
    if (!progressView_) {
        const auto card = cardView_ ? cardView_->frame().size
                                    : platform::CGSize{kCardWidth * currentScalingFactor_, kCardHeight * currentScalingFactor_};
        progressView_ = std::make_shared<platform::UIProgressView>(platform::UIProgressViewStyle::Default);
        progressView_->trackTintColor = platform::UIColor::clearColor();
        const double height = progressView_->intrinsicContentSize().height;
        const double margin = SystemVersionManager::isIpad() ? kTabletProgressMargin : kPhoneProgressMargin;
        // The bar spans the middle 40% of the card. On a phone, a card 200 by 300 and a bar 4 high
        // give x = 60, width 80 and y = 300 - 4 - 7 = 289.
        progressView_->setFrame({{0.3 * card.width, card.height - height - margin}, {0.4 * card.width, height}});
        addSubview(progressView_);
    }
    progressView_->setProgress(static_cast<float>(*percent / 100));
}

void object::setDragging(bool dragging) {
    if (dragging == dragging_) return;
    dragging_ = dragging;
    // The transform enlarges the view without changing its bounds, on which the layout and the tap
    // check rely.
    setTransform(dragging ? platform::CGAffineTransformMakeScale(kDraggedScale, kDraggedScale)
                          : platform::CGAffineTransformIdentity);
    setAlpha(1);
}

void object::setEditing(bool editing) {
    if (editing == editing_) return;
    editing_ = editing;
    if (editing) {
        editionButton_ = std::make_shared<customButton>();
        editionButton_->setFrame(bounds());
        std::weak_ptr<object> weakSelf = sharedAs<object>();
        editionButton_->addTarget(
            weakSelf, "buttonSelectPressed:",
            [weakSelf](platform::UIControl&) {
                if (auto self = weakSelf.lock()) self->buttonSelectPressed();
            },
            platform::UIControlEventTouchUpInside);
        // Must follow the button's creation: the selection outlasts an editing session and has to
        // be drawn on each new button.
        setItemToSelectState(isSelected_);
        addSubview(editionButton_);
    } else if (editionButton_) {
        editionButton_->removeFromSuperview();
        editionButton_.reset();
    }
}

void object::setItemToSelectState(bool selected) {
    isSelected_ = selected;
    if (editionButton_) {
        editionButton_->setImage(selected ? platform::UIImage::imageNamed(kSelectedImage) : nullptr,
                                 platform::UIControlStateNormal);
    }
}

void object::buttonSelectPressed() {
    // The flag flips before the launcher is told, so the new selection is in place when singleTap
    // runs.
    setItemToSelectState(!isSelected_);
    if (auto launcher = parentLauncherView()) launcher->singleTap(*this);
}

// While editing, the button already reports the press to singleTap; letting the tap begin too
// would report it twice.
bool object::gestureRecognizerShouldBegin(platform::UIGestureRecognizer&) { return !dragging_ && !editing_; }

bool object::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(platform::UIGestureRecognizer&,
                                                                                platform::UIGestureRecognizer& other) {
    if (dynamic_cast<platform::UIPanGestureRecognizer*>(&other)) {
        if (dragging_) {
            // Turning the pan off and on again cancels it: the drag owns the touch.
            other.setEnabled(false);
            other.setEnabled(true);
        } else if (auto launcher = parentLauncherView()) {
            // Null instead of this object: the touch has become a pan, so no object is named as
            // pressed.
            launcher->buttonTouchedUpInside(nullptr);
        }
    }
    return true;
}

void object::handleSingleTapFrom(platform::UIGestureRecognizer& recognizer) {
    const auto point = recognizer.locationInView(this);
    const auto box = bounds();
    // Points on the far edges count as inside: with an origin of 0 and a width of 100, x = 100 is
    // accepted.
    if (point.x < box.origin.x || point.y < box.origin.y || point.x > box.origin.x + box.size.width ||
        point.y > box.origin.y + box.size.height) {
        return;
    }
    auto launcher = parentLauncherView();
    if (!launcher) return;
    launcher->invalidateLongTimePressure();
    launcher->singleTap(*this);
}

// Only the first touch decides. It is taken in the view's own coordinates, so the drag scale is
// accounted for.
bool object::touchInside(const platform::UITouchSet& touches) const {
    if (touches.empty() || !touches.front()) return false;
    return pointInside(touches.front()->locationInView(this), nullptr);
}

// Also reached in editing mode, when the selection button forwards its touches to the view under
// it.
void object::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (!touchInside(touches)) return;
    if (auto launcher = parentLauncherView()) launcher->buttonTouchedDownWithEvent(*this, event);
}

void object::touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    if (!touchInside(touches)) return;
    if (auto launcher = parentLauncherView()) launcher->ltouchesMoved(touches, event);
}

void object::touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    auto launcher = parentLauncherView();
    if (!launcher) return;
    // Unlike a begin or a move, an end is reported wherever it falls, so the launcher also hears
    // of a touch that slid off the object. The raw event goes first, then the inside or outside
    // verdict.
    launcher->touchesEnded(touches, event);
    if (touchInside(touches)) {
        launcher->buttonTouchedUpInside(this);
    } else {
        launcher->buttonTouchedUpOutside(*this);
    }
}

void object::touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    // A cancelled touch is handled as an ended one, so within the bounds it too is reported as a
    // touch up inside.
    touchesEnded(touches, event);
}

}  // namespace kestrin
