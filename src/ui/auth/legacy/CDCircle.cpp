/*
 * Builds a wheel of equal segments and turns it by the rotation its gesture recognizer reports.
 * The constructor only creates the segments; make then attaches the recognizer and lays them out,
 * so a wheel should come from make. layoutSegments fixes correction_, turn adds to angle_, and
 * their sum is both the view's rotation and the base from which tagsUnderMarker finds the segment
 * on top.
 */
#include "ui/auth/legacy/CDCircle.h"

#include <cmath>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "ui/auth/legacy/CDCircleGestureRecognizer.h"
#include "ui/auth/legacy/CDCircleThumb.h"

namespace kestrin {

namespace {

constexpr double kMarkerAngle = 3 * std::numbers::pi / 2;  // straight up, y pointing down

// The angle folded into (-π, π].
double folded(double angle) {
    // fmod leaves less than one full turn with the sign kept, so one correction is enough: 7π/2
    // becomes 3π/2, then -π/2.
    angle = std::fmod(angle, 2 * std::numbers::pi);
    if (angle > std::numbers::pi) angle -= 2 * std::numbers::pi;
    if (angle <= -std::numbers::pi) angle += 2 * std::numbers::pi;
    return angle;
}

}  // namespace

std::shared_ptr<CDCircle> CDCircle::make(const platform::CGRect& frame, int32_t numberOfSegments, double ringWidth) {
    auto circle = std::make_shared<CDCircle>(frame, numberOfSegments, ringWidth);
    circle->recognizer_ = std::make_shared<CDCircleGestureRecognizer>(circle);
    std::weak_ptr<CDCircle> weak = circle;
    circle->recognizer_->addTarget(nullptr, [weak](platform::UIGestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->tapped(static_cast<CDCircleGestureRecognizer&>(recognizer));
    });
    circle->addGestureRecognizer(circle->recognizer_);
    circle->layoutSegments();
    return circle;
}

// A count of zero or less becomes 1, so the step never divides by zero and layoutSegments has a
// first segment to read.
CDCircle::CDCircle(const platform::CGRect& frame, int32_t numberOfSegments, double ringWidth)
    : platform::UIView(frame), numberOfSegments_(numberOfSegments > 0 ? numberOfSegments : 1), ringWidth_(ringWidth) {
    setOpaque(false);
    const double w = frame.size.width, h = frame.size.height;
    for (int32_t i = 0; i < numberOfSegments_; ++i) {
        auto thumb = std::make_shared<CDCircleThumb>((w - 2 * ringWidth) / 2, h / 2, numberOfSegments_);
        thumb->setBackgroundColor(platform::UIColor::clearColor());
        thumbs_.push_back(std::move(thumb));
    }
}

void CDCircle::layoutSegments() {
    const double w = bounds().size.width, h = bounds().size.height;
    const double step = 2 * std::numbers::pi / numberOfSegments_;
    // The radius of the ring's middle: a 300 by 300 wheel with a ring of 60 gives 150 - 30 = 120.
    const double r = (w + h) / 4 - ringWidth_ / 2;
    for (int32_t i = 0; i < numberOfSegments_; ++i) {
        auto& thumb = thumbs_[i];
        const double angle = (i + 1) * step;
        thumb->setTag(i);
        // The segment's band middle sits on the ring, its top turned outward.
        const auto size = thumb->bounds().size;
        thumb->setCenter({w / 2 + r * std::cos(angle), h / 2 + r * std::sin(angle)});
        thumb->setFrame(platform::CGRectMake(thumb->center().x - size.width / 2, thumb->center().y - size.height / 2,
                                             size.width, size.height));
        // Set after the frame, since a frame describes a view's plain size and place only while
        // the view is not rotated.
        thumb->setTransform(platform::CGAffineTransformMakeRotation(angle + std::numbers::pi / 2));
        addSubview(thumb);
    }
    // Segment 0 lies one step past the horizontal: this turn brings it under
    // the marker. It is applied once, however often the wheel is drawn.
    const auto& first = thumbs_.front()->transform();
    // The first segment is rotated by step + π/2, so a is -sin(step), b is cos(step) and atan2(a,
    // b) is -step. With 4 segments the correction is -π/2 + 3π/2 = π, which takes segment 0 from
    // π/2 to the marker at 3π/2.
    correction_ = std::atan2(first.a, first.b) + 3 * std::numbers::pi / 2;
    turn(0);
}

void CDCircle::turn(double radians) {
    angle_ += radians;
    setTransform(platform::CGAffineTransformMakeRotation(correction_ + angle_));
}

void CDCircle::tapped(CDCircleGestureRecognizer& recognizer) {
    if (recognizer.rotation() != 0) turn(recognizer.rotation());
}

std::vector<int64_t> CDCircle::tagsUnderMarker() const {
    std::vector<int64_t> tags;
    const double step = 2 * std::numbers::pi / numberOfSegments_;
    for (int32_t i = 0; i < numberOfSegments_; ++i) {
        const double where = (i + 1) * step + correction_ + angle_;
        // The comparison is strict, so a wheel resting exactly between two segments gives no tag.
        // With 4 segments, a turn of π/2 moves segment 0 away and brings segment 3 under the
        // marker.
        if (std::fabs(folded(where - kMarkerAngle)) < step / 2) tags.push_back(i);
    }
    return tags;
}

void CDCircle::drawRect(const platform::CGRect& rect) {
    if (circleColor_.alpha <= 0) return;  // a clear wheel: its picture is a subview
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!context) return;
    context->setFillColor(circleColor_);
    context->beginPath();
    context->addEllipseInRect(rect);
    context->fillPath();
}

}  // namespace kestrin
