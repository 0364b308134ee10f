/*
 * Shows a text in large type with an opening and a closing zoom between two labels: the large one
 * and a copy of the label the text came from. The values set beforehand are used by viewDidLoad()
 * to fill the views that loadView() made. viewDidAppear() then works out the rectangle to grow
 * from and starts the zoom, and buttonPressed() runs the same path backwards from that stored
 * rectangle before it dismisses the screen.
 */
#include "ui/browser/DisplayPasswordViewController.h"

#include <limits>

#include "common/DeviceUtil.h"
#include "platform/graphics/NSString+UIStringDrawing.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStoryboard.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {
constexpr double kLabelMargin = 10;
}

// Must run before the scene is requested from the storyboard. The factory makes a new controller
// at each call, so no text or closing state carries over from an earlier display.
void DisplayPasswordViewController::registerStoryboard() {
    platform::UIStoryboard::registerScene(
        util::kLargeTypeStoryboard, kStoryboardIdentifier,
        [](platform::UIStoryboard&) { return std::make_shared<DisplayPasswordViewController>(); }, true);
}

platform::CGAffineTransform DisplayPasswordViewController::translatedAndScaledTransformUsingViewRect(
    const platform::CGRect& to, const platform::CGRect& from) {
    // With `from` at (10, 10), 300 x 460, and `to` at (10, 100), 100 x 20, the scale is 20 / 460,
    // about 0.043, and the move is (60 - 160, 110 - 240) = (-100, -130). The move is applied after
    // the scale, so it needs no correction for it.
    const double scale = from.size.height > 0 ? to.size.height / from.size.height : 1;
    return {scale,
            0,
            0,
            scale,
            platform::CGRectGetMidX(to) - platform::CGRectGetMidX(from),
            platform::CGRectGetMidY(to) - platform::CGRectGetMidY(from)};
}

platform::CGSize DisplayPasswordViewController::originalTextSize() const {
    if (!originalLabel_) return {0, 0};
    const platform::NSAttributes attributes{{platform::NSFontAttributeName, originalLabel_->font()}};
    // The height is unbounded, so that only the label's width limits the text. Without the line
    // fragment option the text would be measured as a single line.
    const auto rect = platform::UIStringDrawing::boundingRectWithSize(
        textToDisplay_, {originalLabel_->bounds().size.width, std::numeric_limits<double>::max()},
        platform::NSStringDrawingUsesLineFragmentOrigin, attributes);
    return rect.size;
}

void DisplayPasswordViewController::loadView() {
    auto view = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 480));
    view->setBackgroundColor(platform::UIColor::clearColor());
    const auto all = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;
    imageView_ = std::make_shared<platform::UIImageView>(view->bounds());
    imageView_->setAutoresizingMask(all);
    // Fills the view without distorting the picture; what does not fit is cut off.
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    view->addSubview(imageView_);
    label_ = std::make_shared<platform::UILabel>(platform::CGRectMake(
        kLabelMargin, kLabelMargin, view->bounds().size.width - 2 * kLabelMargin,
        view->bounds().size.height - 2 * kLabelMargin));
    label_->setAutoresizingMask(all);
    label_->setTextAlignment(platform::NSTextAlignment::Center);
    // Zero means no limit on the number of lines. Together with wrapping at characters, a long
    // value without spaces can continue on the next line.
    label_->setNumberOfLines(0);
    label_->setLineBreakMode(platform::NSLineBreakMode::ByCharWrapping);
    label_->setAdjustsFontSizeToFitWidth(true);
    // The smallest permitted size is 0.3 of the font: 12.6 points on a phone, 21.6 on a tablet.
    label_->setMinimumScaleFactor(0.3);
    label_->setTextColor(platform::UIColor::blackColor());
    view->addSubview(label_);
    // A tap anywhere closes the display.
    closeButton_ = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    closeButton_->setFrame(view->bounds());
    closeButton_->setAutoresizingMask(all);
    closeButton_->setAccessibilityLabel(std::string(kCloseLabel));
    // The button belongs to this controller, so a strong capture in its handler would form a
    // cycle.
    std::weak_ptr<DisplayPasswordViewController> weak =
        std::static_pointer_cast<DisplayPasswordViewController>(shared_from_this());
    closeButton_->addTarget(weak, "buttonPressed:", [weak](platform::UIControl&) {
        if (auto me = weak.lock()) me->buttonPressed();
    }, platform::UIControlEventTouchUpInside);
    // Added last, so that it lies above the picture and the label and receives the taps.
    // viewDidAppear() relies on it as the upper bound for the copied label.
    view->addSubview(closeButton_);
    setView(view);
}

void DisplayPasswordViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    // A copy takes part in the zoom, so the user's own label stays untouched in its view. Without
    // an original label it remains empty, and its frame is set only in viewDidAppear().
    fakeOriginalLabel_ = std::make_shared<platform::UILabel>();
    if (originalLabel_) {
        fakeOriginalLabel_->setText(originalLabel_->text());
        fakeOriginalLabel_->setFont(originalLabel_->font());
        fakeOriginalLabel_->setTextColor(originalLabel_->textColor());
    }
    fakeOriginalLabel_->setNumberOfLines(0);
    fakeOriginalLabel_->setLineBreakMode(platform::NSLineBreakMode::ByCharWrapping);
    // Both start invisible and are faded in by the opening animation.
    imageView_->setAlpha(0);
    label_->setAlpha(0);
    // Plain text: no colour or spacing per character.
    label_->setText(textToDisplay_);
    label_->setFont(platform::UIFont::boldSystemFontOfSize(DeviceUtil::isCurrentDeviceiPad() ? kTabletFontSize
                                                                                             : kPhoneFontSize));
    imageView_->setImage(backgroundImage_);
}

void DisplayPasswordViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    if (originalLabel_ && sourceView_) {
        // The label's frame is read in the coordinates of `fromView_` and converted to those of
        // `sourceView_`. Without a source view the frame is taken as it stands.
        originRect_ = sourceView_->convertRectFromView(originalLabel_->frame(), fromView_.get());
    } else if (originalLabel_) {
        originRect_ = originalLabel_->frame();
    } else {
        // Nothing to grow from: the text grows from the middle of the screen.
        const auto bounds = view()->bounds();
        // The zero height gives the large label a starting scale of 0, so it grows from a point.
        originRect_ = platform::CGRectMake(platform::CGRectGetMidX(bounds), platform::CGRectGetMidY(bounds), 0, 0);
    }
    // As wide as the text, not as the label.
    originRect_.size.width = originalTextSize().width;
    fakeOriginalLabel_->setFrame(originRect_);
    view()->insertSubviewBelowSubview(fakeOriginalLabel_, closeButton_);
    // The label's frame is read before the transform is set, while it is still the untransformed
    // one.
    label_->setTransform(translatedAndScaledTransformUsingViewRect(originRect_, label_->frame()));
    auto image = imageView_;
    auto label = label_;
    auto fake = fakeOriginalLabel_;
    const auto origin = originRect_;
    platform::UIView::animateWithDurationUsingSpring(kAnimationDuration, 0, kSpringDamping, kSpringVelocity, 0,
                                                     [image, label, fake, origin] {
        image->setAlpha(1);
        label->setAlpha(1);
        // Must precede the copy's transform below, which reads this label's frame and needs its
        // full, untransformed size. The copy grows towards that frame as it fades out.
        label->setTransform(platform::CGAffineTransformIdentity);
        fake->setAlpha(0);
        fake->setTransform(translatedAndScaledTransformUsingViewRect(label->frame(), origin));
    });
}

void DisplayPasswordViewController::buttonPressed() {
    // `closing_` is never reset, so further taps during the animation are ignored. Before the view
    // is loaded there are no labels to animate.
    if (closing_ || !isViewLoaded()) return;
    closing_ = true;
    auto image = imageView_;
    auto label = label_;
    auto fake = fakeOriginalLabel_;
    const auto origin = originRect_;
    std::weak_ptr<DisplayPasswordViewController> weak =
        std::static_pointer_cast<DisplayPasswordViewController>(shared_from_this());
    platform::UIView::animateWithDurationUsingSpring(
        kAnimationDuration, 0, kSpringDamping, kSpringVelocity, 0,
        [image, label, fake, origin] {
            image->setAlpha(0);
            label->setTransform(translatedAndScaledTransformUsingViewRect(origin, label->frame()));
            label->setAlpha(0);
            fake->setAlpha(1);
            // The copy was placed at the origin rectangle, so removing its transform brings it
            // back there.
            fake->setTransform(platform::CGAffineTransformIdentity);
        },
        [weak](bool) {
            // The zoom already served as the transition, so the dismissal waits for its end and is
            // not animated. The weak pointer covers a controller released meanwhile.
            if (auto me = weak.lock()) me->dismissViewControllerAnimated(false);
        });
}

}  // namespace kestrin
