/*
 * Offers layout, constraint lookup and animation shortcuts that keep their results on the views
 * themselves, as tags, subviews, constraints and motion effects. The functions that add a subview
 * put it into the parent first, switch off its autoresizing translation, then build format strings
 * from numbers and let addVisualFormat turn them into constraints on the parent. The lookups and
 * removals search the lists of the view and its direct superview, so they find nothing for a view
 * outside a hierarchy. The appear animations set a start state at once and animate to the final
 * one.
 */
#include "ZMExtensions/UIView+Extensions.h"

#include <any>
#include <charconv>
#include <map>

#include "ZMExtensions/LoadingView.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIMotionEffect.h"
#include "platform/uikit/UINib.h"

namespace zm {

using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::UIView;

namespace {

inline constexpr const char* kNibLoadingViewName = "LoadingView";

// Adds the constraints of a visual format over {"subview": subview} to `view`.
void addVisualFormat(const std::shared_ptr<UIView>& view, const std::string& format,
                     const std::shared_ptr<UIView>& subview) {
    platform::Error error;
    // The key has to match the name in brackets in the format strings below; another name would
    // make the format fail to parse.
    const std::map<std::string, std::shared_ptr<platform::UILayoutItem>> views{{"subview", subview}};
    const auto constraints = NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views, &error);
    if (constraints.empty()) {
        DDLogError("The layout \"{}\" made no constraint: {}", format, error.localizedDescription());
        return;
    }
    view->addConstraints(constraints);
}

// Null is a normal case: a constant size constraint has no second item, and the answer is then
// false.
bool isItem(const std::shared_ptr<platform::UILayoutItem>& item, const UIView* view) {
    return item && item->layoutItemView() == view;
}

}  // namespace

std::shared_ptr<UIView> ZMshowLoading(const std::shared_ptr<UIView>& view, const platform::UIColor& backgroundColor) {
    platform::assertMainQueue();
    // The tag is the only record of an overlay, so changing it on the overlay would let a second
    // one be added.
    if (auto existing = view->viewWithTag(kLoadingViewTag)) return existing;
    auto overlay = LoadingView::loadingView();
    // Bounds, not frame, because the overlay is positioned in the view's own coordinates.
    overlay->setFrame(view->bounds());
    overlay->setTag(kLoadingViewTag);
    overlay->setBackgroundColor(backgroundColor);
    view->addSubview(overlay);
    // Set outside the animation block, so the fade starts from fully transparent.
    overlay->setAlpha(0);
    UIView::animateWithDurationUsingSpring(0.7, 0, 0.7, 0.7, 0, [overlay] { overlay->setAlpha(1); });
    return overlay;
}

std::shared_ptr<UIView> nibLoadingView() {
    platform::assertMainQueue();
    auto nib = platform::UINib::nibWithNibName(kNibLoadingViewName);
    if (!nib) return nullptr;
    const auto objects = nib->instantiateWithOwner(nullptr);
    return objects.empty() ? nullptr : objects.front();
}

std::shared_ptr<NSLayoutConstraint> getConstraintForLayoutAttribute(const std::shared_ptr<UIView>& view,
                                                                    NSLayoutAttribute attribute) {
    platform::assertMainQueue();
    const auto superview = view->superview();
    // This comes before the switch, so it also applies to width and height, although those are
    // searched in the view's own list.
    if (!superview) return nullptr;
    std::shared_ptr<NSLayoutConstraint> found;
    switch (attribute) {
        case NSLayoutAttribute::Top:
        case NSLayoutAttribute::Leading:
            // The loop does not stop at a match, so a later one replaces an earlier one; the other
            // cases work the same way.
            for (const auto& c : superview->constraints())
                if (c->firstAttribute() == attribute && c->firstItemIs(view.get())) found = c;
            break;
        case NSLayoutAttribute::Bottom:
        case NSLayoutAttribute::Trailing:
            // The view has to be the second item: superview.bottom = view.bottom + 8 is found,
            // while view.bottom = superview.bottom - 8 is not.
            for (const auto& c : superview->constraints())
                if (c->firstAttribute() == attribute && c->secondItemIs(view.get())) found = c;
            break;
        case NSLayoutAttribute::Width:
        case NSLayoutAttribute::Height:
            // The test for no second attribute leaves out ratios: width = 100 matches, width = 2 *
            // height does not.
            for (const auto& c : view->constraints())
                if (c->firstAttribute() == attribute && c->secondAttribute() == NSLayoutAttribute::NotAnAttribute)
                    found = c;
            break;
        default:
            for (const auto& c : superview->constraints())
                if (c->firstAttribute() == attribute && c->secondAttribute() == NSLayoutAttribute::NotAnAttribute)
                    found = c;
            break;
    }
    return found;
}

std::shared_ptr<NSLayoutConstraint> getTopConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Top);
}
std::shared_ptr<NSLayoutConstraint> getBottomConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Bottom);
}
std::shared_ptr<NSLayoutConstraint> getLeadingConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Leading);
}
std::shared_ptr<NSLayoutConstraint> getTrailingConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Trailing);
}
std::shared_ptr<NSLayoutConstraint> getWidthConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Width);
}
std::shared_ptr<NSLayoutConstraint> getHeightConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    return getConstraintForLayoutAttribute(view, NSLayoutAttribute::Height);
}

std::string visualFormatNumber(double value) {
    platform::assertMainQueue();
    char buffer[64];
    // to_chars ignores the locale, so the decimal sign is a point and not a comma, which would
    // break the format. The shortest form of a double takes at most 24 characters, so the buffer
    // cannot run out.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // Only plain whole numbers get the suffix: -8 becomes "-8.0", while 12.5 and 1e+30 stay as
    // they are. The n catches inf and nan.
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

std::string fullScreenVerticalFormat(const platform::UIEdgeInsets& inset) {
    platform::assertMainQueue();
    // Insets of 8 at the top and 12.5 at the bottom give "V:|-8.0-[subview]-12.5-|".
    return "V:|-" + visualFormatNumber(inset.top) + "-[subview]-" + visualFormatNumber(inset.bottom) + "-|";
}

std::string fullScreenHorizontalFormat(const platform::UIEdgeInsets& inset) {
    platform::assertMainQueue();
    return "H:|-" + visualFormatNumber(inset.left) + "-[subview]-" + visualFormatNumber(inset.right) + "-|";
}

// The margin is a lower bound, so it leaves room for centring, and without a closing bar the
// bottom edge is not limited. A margin of 16 gives "V:|-(>=16.0)-[subview]".
std::string centerVerticalFormat(double topMargin) { return "V:|-(>=" + visualFormatNumber(topMargin) + ")-[subview]"; }

std::string centerHorizontalFormat(double leftMargin) {
    platform::assertMainQueue();
    return "H:|-(>=" + visualFormatNumber(leftMargin) + ")-[subview]";
}

void addFullScreenView(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& subview,
                       const platform::UIEdgeInsets& inset) {
    platform::assertMainQueue();
    // The subview has to be in the hierarchy before the constraints are added, as UIKit rejects
    // constraints between views without a common ancestor.
    view->addSubview(subview);
    // Otherwise the autoresizing mask would be turned into constraints that fix the frame and
    // conflict with the ones added here.
    subview->setTranslatesAutoresizingMaskIntoConstraints(false);
    addVisualFormat(view, fullScreenVerticalFormat(inset), subview);
    addVisualFormat(view, fullScreenHorizontalFormat(inset), subview);
}

void addViewCenter(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& subview, double leftMargin,
                   double topMargin) {
    platform::assertMainQueue();
    view->addSubview(subview);
    subview->setTranslatesAutoresizingMaskIntoConstraints(false);
    addVisualFormat(view, centerVerticalFormat(topMargin), subview);
    addVisualFormat(view, centerHorizontalFormat(leftMargin), subview);
    // Works on the superview, so it depends on the addSubview call above.
    addCenterConstraint(subview);
}

void addCenterConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    const auto superview = view->superview();
    if (!superview) return;
    using platform::NSLayoutRelation;
    // The superview is the first item and the view the second, so a search by first item alone
    // would miss both centring constraints.
    superview->addConstraint(NSLayoutConstraint::constraintWithItem(superview, NSLayoutAttribute::CenterX,
                                                                    NSLayoutRelation::Equal, view,
                                                                    NSLayoutAttribute::CenterX, 1, 0));
    superview->addConstraint(NSLayoutConstraint::constraintWithItem(superview, NSLayoutAttribute::CenterY,
                                                                    NSLayoutRelation::Equal, view,
                                                                    NSLayoutAttribute::CenterY, 1, 0));
}

void removeConstraintsAllMySuperviewConstraint(const std::shared_ptr<UIView>& view) {
    platform::assertMainQueue();
    const auto superview = view->superview();
    if (!superview) return;
    // The matches are collected before anything is removed, so the superview's list does not
    // change while it is walked. Constraints that tie the view to a sibling are among them.
    std::vector<std::shared_ptr<NSLayoutConstraint>> involving;
    for (const auto& c : superview->constraints()) {
        if (isItem(c->firstItem(), view.get()) || isItem(c->secondItem(), view.get())) involving.push_back(c);
    }
    superview->removeConstraints(involving);
    // This list also holds the constraints the view keeps for its own subviews, so its inner
    // layout goes along with its fixed size.
    const auto own = view->constraints();
    view->removeConstraints(own);
}

void addParallaxEffect(const std::shared_ptr<UIView>& view, double vertical, double horizontal) {
    platform::assertMainQueue();
    using platform::UIInterpolatingMotionEffect;
    using platform::UIInterpolatingMotionEffectType;
    auto verticalEffect = std::make_shared<UIInterpolatingMotionEffect>(
        "center.y", UIInterpolatingMotionEffectType::TiltAlongVerticalAxis);
    // The values are offsets from the laid-out position: with vertical 10 the centre moves between
    // 10 points above and 10 below it. A negative argument reverses the direction.
    verticalEffect->minimumRelativeValue = -vertical;
    verticalEffect->maximumRelativeValue = vertical;
    view->addMotionEffect(verticalEffect);
    auto horizontalEffect = std::make_shared<UIInterpolatingMotionEffect>(
        "center.x", UIInterpolatingMotionEffectType::TiltAlongHorizontalAxis);
    horizontalEffect->minimumRelativeValue = -horizontal;
    horizontalEffect->maximumRelativeValue = horizontal;
    view->addMotionEffect(horizontalEffect);
}

void animateZoomIn(const std::shared_ptr<UIView>& view, double duration, double delay) {
    platform::assertMainQueue();
    // The start state applies immediately, so the view is already invisible during the delay.
    view->setTransform(platform::CGAffineTransformMakeScale(0.5, 0.5));
    view->setAlpha(0);
    UIView::animateWithDuration(duration, delay, 0, [view] {
        view->setAlpha(1);
        // The identity replaces whatever transform the view had before the call, such as a
        // rotation.
        view->setTransform(platform::CGAffineTransformIdentity);
    });
}

void animateSpring(const std::shared_ptr<UIView>& view, double duration, double delay) {
    platform::assertMainQueue();
    view->setTransform(platform::CGAffineTransformMakeScale(0.1, 0.1));
    view->setAlpha(0);
    // A damping of 0.5 is below 1, so the view swings past full size before it settles. Without
    // the option UIKit would ignore touches on the view until the animation ends.
    UIView::animateWithDurationUsingSpring(duration, delay, 0.5, 0.8, platform::UIViewAnimationOptionAllowUserInteraction,
                                           [view] {
                                               view->setAlpha(1);
                                               view->setTransform(platform::CGAffineTransformIdentity);
                                           });
}

}  // namespace zm
