/*
 * Shows a box with an indicator and up to two labels over a view, for one showing per object.
 * show() may wait out a grace time before becomeVisible(), and hide() may wait out a minimum
 * display time before finish(), which is final. Timers capture the HUD weakly and compare
 * generation_, which each effective hide() raises, so outdated ones do nothing. Setters store
 * values and ask for layout or rebuild the indicator; layoutSubviews() computes box_, which
 * drawRect() then paints behind the subviews.
 */
#include "platform/uikit/UIProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIRoundProgressView.h"

namespace platform {

namespace {

// Space between the indicator and the labels, and between the two labels.
constexpr double kPadding = 4;

// Clear and not opaque, so that the box drawn by the HUD shows through behind the text.
std::shared_ptr<UILabel> makeLabel(const UIFont& font) {
    auto label = std::make_shared<UILabel>();
    label->setFont(font);
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignment::Center);
    label->setBackgroundColor(UIColor::clearColor());
    label->setOpaque(false);
    return label;
}

}  // namespace

UIProgressHUD::UIProgressHUD(const std::shared_ptr<UIView>& view)
    : UIView(view ? view->bounds() : CGRect{}),
      label_(makeLabel(UIFont::boldSystemFontOfSize(16))),
      detailsLabel_(makeLabel(UIFont::boldSystemFontOfSize(12))) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    // Invisible until becomeVisible() raises it, so a HUD can sit in its view during the grace
    // time unseen.
    setAlpha(0);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    detailsLabel_->setNumberOfLines(0);
    // The indicator joins the HUD once the HUD is shared (at show or layout).
}

std::shared_ptr<UIProgressHUD> UIProgressHUD::showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated) {
    if (!view) return nullptr;
    auto hud = std::make_shared<UIProgressHUD>(view);
    hud->removeFromSuperViewOnHide = true;
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

// Looks at direct subviews only, in their order, and includes HUDs that are fading out or still
// waiting to appear.
std::vector<std::shared_ptr<UIProgressHUD>> UIProgressHUD::allHUDsForView(const UIView& view) {
    std::vector<std::shared_ptr<UIProgressHUD>> huds;
    for (const auto& subview : view.subviews()) {
        if (auto hud = std::dynamic_pointer_cast<UIProgressHUD>(subview)) huds.push_back(hud);
    }
    return huds;
}

std::shared_ptr<UIProgressHUD> UIProgressHUD::HUDForView(const UIView& view) {
    auto huds = allHUDsForView(view);
    return huds.empty() ? nullptr : huds.back();
}

void UIProgressHUD::show(bool animated) {
    // A finished HUD cannot be shown again; a new showing needs a new object.
    if (finished_ || showing_) return;
    if (!indicatorBuilt_) updateIndicator();
    showRequested_ = true;
    // Written as a negation so that a NaN grace time also shows at once.
    if (!(graceTime > 0)) {
        becomeVisible(animated);
        return;
    }
    std::weak_ptr<UIProgressHUD> weak = std::static_pointer_cast<UIProgressHUD>(shared_from_this());
    // Remembered by value: a hide() before the timer fires changes the member, and the two no
    // longer match.
    const auto generation = generation_;
    DispatchQueue::main()->after(graceTime, [weak, generation, animated] {
        auto self = weak.lock();
        // A hide during the grace time cancels the show.
        if (!self || self->generation_ != generation || !self->showRequested_ || self->finished_) return;
        self->becomeVisible(animated);
    });
}

void UIProgressHUD::becomeVisible(bool animated) {
    showing_ = true;
    // Counted from the start of the fade, so the fade-in is part of the minimum display time.
    shownAt_ = Clock::now();
    setNeedsLayout();
    if (!animated) {
        setAlpha(1);
        return;
    }
    auto self = sharedAs<UIView>();
    UIView::animateWithDuration(kFadeDuration, [self] { self->setAlpha(1); });
}

void UIProgressHUD::hide(bool animated) {
    // Also makes a late hideAfterDelay() timer harmless once the HUD has finished.
    if (finished_) return;
    showRequested_ = false;
    ++generation_;
    // A HUD still in its grace time was never seen, so it skips the minimum and finishes at once.
    if (showing_ && minShowTime > 0) {
        const double shown = Clock::now() - shownAt_;
        if (shown < minShowTime) {
            std::weak_ptr<UIProgressHUD> weak = std::static_pointer_cast<UIProgressHUD>(shared_from_this());
            const auto generation = generation_;
            // Waits only for the remainder: with a minimum of 2 seconds and 0.5 shown, the timer
            // runs 1.5. Another hide() meanwhile outdates this timer and starts its own for what
            // is left then.
            DispatchQueue::main()->after(minShowTime - shown, [weak, generation, animated] {
                auto self = weak.lock();
                if (self && self->generation_ == generation && !self->finished_) self->finish(animated);
            });
            return;
        }
    }
    finish(animated);
}

void UIProgressHUD::hideAfterDelay(bool animated, double delay) {
    // Does not keep the HUD alive, and is not cancelled by other calls.
    std::weak_ptr<UIProgressHUD> weak = std::static_pointer_cast<UIProgressHUD>(shared_from_this());
    DispatchQueue::main()->after(delay, [weak, animated] {
        if (auto self = weak.lock()) self->hide(animated);
    });
}

void UIProgressHUD::finish(bool animated) {
    const bool wasShowing = showing_;
    showing_ = false;
    // Set before the fade, so that show() and hide() calls during it return early.
    finished_ = true;
    auto self = std::static_pointer_cast<UIProgressHUD>(shared_from_this());
    // Holds the HUD strongly, since removal from the superview may drop the last other reference
    // before the completion block has run.
    auto done = [self](bool) {
        if (self->removeFromSuperViewOnHide) self->removeFromSuperview();
        // Moved into a local, so that whatever the block captures, perhaps the HUD itself, is
        // released after the call.
        if (auto completion = std::move(self->completionBlock)) completion();
    };
    if (animated && wasShowing) {
        UIView::animateWithDuration(kFadeDuration, [self] { self->setAlpha(0); }, done);
        return;
    }
    setAlpha(0);
    // Without a fade the completion block runs before hide() returns, unless the minimum display
    // time put the finish off.
    done(true);
}

void UIProgressHUD::setMode(UIProgressHUDMode mode) {
    // Setting the current mode again keeps the running indicator. Before the first build it goes
    // on, and the HUD must then already be owned by a shared_ptr because the indicator is added as
    // a subview.
    if (mode_ == mode && indicatorBuilt_) return;
    mode_ = mode;
    updateIndicator();
}

void UIProgressHUD::setLabelText(std::optional<std::string> text) {
    labelText_ = std::move(text);
    label_->setText(labelText_);
    setNeedsLayout();
}

void UIProgressHUD::setDetailsLabelText(std::optional<std::string> text) {
    detailsText_ = std::move(text);
    detailsLabel_->setText(detailsText_);
    setNeedsLayout();
}

void UIProgressHUD::setProgress(float progress) {
    // NaN is tested first because std::clamp's comparisons would let it through. 1.7 is stored as
    // 1. The value is kept in every mode and handed to the round view when that is built.
    progress_ = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    if (auto round = std::dynamic_pointer_cast<UIRoundProgressView>(indicator_)) round->setProgress(progress_);
}

void UIProgressHUD::setCustomView(std::shared_ptr<UIView> view) {
    customView_ = std::move(view);
    // In other modes the view is only stored, until setMode() selects it.
    if (mode_ == UIProgressHUDMode::CustomView) updateIndicator();
}

void UIProgressHUD::setLabelFont(const UIFont& font) {
    label_->setFont(font);
    setNeedsLayout();
}

void UIProgressHUD::setDetailsLabelFont(const UIFont& font) {
    detailsLabel_->setFont(font);
    setNeedsLayout();
}

void UIProgressHUD::setLabelColor(const UIColor& color) { label_->setTextColor(color); }

void UIProgressHUD::setDetailsLabelColor(const UIColor& color) { detailsLabel_->setTextColor(color); }

void UIProgressHUD::setIndicatorColor(const UIColor& color) {
    indicatorColor_ = color;
    // The casts pick out the indicators that have a tint; another kind of custom view keeps its
    // own colours. The colour is remembered for indicators built later.
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(indicator_)) spinner->color = color;
    if (auto round = std::dynamic_pointer_cast<UIRoundProgressView>(indicator_)) round->progressTintColor = color;
}

void UIProgressHUD::updateIndicator() {
    indicatorBuilt_ = true;
    // A custom view may have been moved to another parent meanwhile, and must not be pulled out of
    // there.
    if (indicator_ && indicator_->superview().get() == this) indicator_->removeFromSuperview();
    indicator_.reset();
    switch (mode_) {
        case UIProgressHUDMode::Indeterminate: {
            auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
            spinner->startAnimating();
            indicator_ = spinner;
            break;
        }
        case UIProgressHUDMode::Determinate: {
            auto round = std::make_shared<UIRoundProgressView>();
            round->setProgress(progress_);
            indicator_ = round;
            break;
        }
        case UIProgressHUDMode::CustomView:
            // May be null, which leaves the HUD without an indicator, as in text mode.
            indicator_ = customView_;
            break;
        case UIProgressHUDMode::Text:
            break;
    }
    if (indicatorColor_) setIndicatorColor(*indicatorColor_);
    if (indicator_) addSubview(indicator_);
    setNeedsLayout();
}

void UIProgressHUD::layoutSubviews() {
    UIView::layoutSubviews();
    if (!indicatorBuilt_) updateIndicator();
    const CGRect b = bounds();
    // Leaves one margin inside and one outside the box on each side: a HUD 320 wide with margin 20
    // gives text 240, hence a box of at most 280 from text alone.
    const double maxWidth = std::max(0.0, b.size.width - 4 * margin);
    for (const auto& label : {label_, detailsLabel_}) {
        // Labels join and leave here, according to whether their text is set, so the text setters
        // need only ask for layout.
        const bool used = label == label_ ? labelText_.has_value() : detailsText_.has_value();
        if (!used) {
            label->removeFromSuperview();
            continue;
        }
        if (label->superview().get() != this) addSubview(label);
    }
    const CGSize indicatorSize = indicator_ ? indicator_->frame().size : CGSize{0, 0};
    CGSize labelSize{0, 0};
    if (labelText_) {
        // The height is practically unlimited, so wrapped text reports its full height; the width
        // is then capped in case the label asks for more.
        labelSize = label_->sizeThatFits({maxWidth, 1e6});
        labelSize.width = std::min(labelSize.width, maxWidth);
    }
    CGSize detailsSize{0, 0};
    if (detailsText_) {
        detailsSize = detailsLabel_->sizeThatFits({maxWidth, 1e6});
        detailsSize.width = std::min(detailsSize.width, maxWidth);
    }
    // With margin 20, an indicator of 40 x 40 and a label of 100 x 20, the width is 100 + 40 = 140
    // and the height 40 + 40 + 4 + 20 = 104. If square is set, both become 140.
    double width = std::max({indicatorSize.width, labelSize.width, detailsSize.width}) + 2 * margin;
    double height = indicatorSize.height + 2 * margin;
    if (labelText_) height += (indicatorSize.height > 0 ? kPadding : 0) + labelSize.height;
    if (detailsText_) height += kPadding + detailsSize.height;
    if (square) width = height = std::max(width, height);
    // The minimum comes after squaring, so an uneven minSize can make a square box oblong again.
    width = std::max(width, minSize.width);
    height = std::max(height, minSize.height);
    // The centred origin is rounded to whole points before the offsets are added, so a fractional
    // offset survives.
    box_ = {{std::round((b.size.width - width) / 2) + xOffset, std::round((b.size.height - height) / 2) + yOffset},
            {width, height}};

    // Content is stacked from the top margin, so height gained from square or minSize stays empty
    // below it.
    double y = box_.origin.y + margin;
    const double centerX = box_.origin.x + width / 2;
    if (indicator_) {
        indicator_->setFrame({{std::round(centerX - indicatorSize.width / 2), y}, indicatorSize});
        y += indicatorSize.height + kPadding;
    }
    if (labelText_) {
        label_->setFrame({{std::round(centerX - labelSize.width / 2), y}, labelSize});
        y += labelSize.height + kPadding;
    }
    if (detailsText_) detailsLabel_->setFrame({{std::round(centerX - detailsSize.width / 2), y}, detailsSize});
}

void UIProgressHUD::drawRect(const CGRect&) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // The dimming goes first, over the whole HUD, so that the box lies on top of it.
    if (dimBackground) {
        context->setFillColor(UIColor::colorWithWhite(0, 0.5));
        context->fillRect(bounds());
    }
    drawBox(*context, box_);
}

void UIProgressHUD::drawBox(CGContext& context, const CGRect& box) {
    // An explicit colour replaces the black fill entirely, and opacity then has no effect.
    context.setFillColor(color ? *color : UIColor::colorWithWhite(0, opacity));
    context.beginPath();
    context.addRoundedRect(box, cornerRadius);
    context.fillPath();
}

}  // namespace platform
