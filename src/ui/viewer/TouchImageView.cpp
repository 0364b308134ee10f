/*
 * Turns finger movement into one affine transform of the picture. The begin points of the touches
 * and originalTransform_ form the base of the gesture, and a move computes the transform from that
 * base afresh, so rounding does not build up from event to event. When a finger joins or leaves,
 * the movement so far is folded into the base and the remaining fingers get new begin points. At
 * the end of a touch a size guard can scale a picture that became too small back to the last kept
 * height.
 */
#include "ui/viewer/TouchImageView.h"

#include <algorithm>

#include "items/TextFormat.h"
#include "ui/viewer/UITouch+TouchSorting.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UITouch.h"

namespace kestrin {

using platform::CGAffineTransform;
using platform::CGPoint;

namespace {

CGPoint minus(CGPoint p, CGPoint q) { return {p.x - q.x, p.y - q.y}; }
double dot(CGPoint p, CGPoint q) { return p.x * q.x + p.y * q.y; }
// The z of the cross product p x q.
double cross(CGPoint p, CGPoint q) { return p.x * q.y - p.y * q.x; }

bool contains(const platform::UITouchSet& touches, const platform::UITouch* touch) {
    return std::any_of(touches.begin(), touches.end(), [touch](const auto& t) { return t.get() == touch; });
}

// Keeps the order of the first set and compares touches by identity.
platform::UITouchSet without(const platform::UITouchSet& touches, const platform::UITouchSet& removed) {
    platform::UITouchSet rest;
    for (const auto& touch : touches)
        if (!contains(removed, touch.get())) rest.push_back(touch);
    return rest;
}

}  // namespace

TouchImageView::TouchImageView() { initView(); }

TouchImageView::TouchImageView(const platform::CGRect& frame) : platform::UIImageView(frame) { initView(); }

void TouchImageView::initView() {
    originalTransform_ = platform::CGAffineTransformIdentity;
    touchBeginPoints_.clear();
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
    setExclusiveTouch(true);
}

CGPoint TouchImageView::locationOf(const platform::UITouch& touch) const {
    auto parent = superview();
    return touch.locationInView(parent.get());
}

platform::UITouchSet TouchImageView::touchesOfThisView(const platform::UIEvent& event) const {
    return event.touchesForView(this);
}

CGAffineTransform TouchImageView::similarity(CGPoint a, CGPoint b, CGPoint c, CGPoint d) {
    const CGPoint u = minus(a, b);
    const CGPoint w = minus(c, d);
    const double span = dot(u, u);
    // Nearly coincident begin points give no usable direction, and the divisions by span below
    // would blow up.
    if (span < kMinimumSquaredSpan) return platform::CGAffineTransformMakeTranslation(c.x - a.x, c.y - a.y);
    // With u and w the vectors between the two fingers before and after, these are the scale times
    // the cosine and sine of the turn. For A (0,0), B (2,0), C (1,1), D (1,5) they are 0 and 2: a
    // quarter turn at double size.
    const double scaleCos = dot(u, w) / span;
    const double scaleSin = cross(u, w) / span;
    const double aa = dot(a, a), bb = dot(b, b), ab = dot(a, b);
    const double ba = b.x * a.y - a.x * b.y;
    CGAffineTransform t;
    t.a = scaleCos;
    t.d = scaleCos;
    t.b = scaleSin;
    t.c = -scaleSin;
    // The offset is solved so that A lands on C, written symmetrically in both points. In the
    // example above tx and ty are both 1, and B (2,0) goes to (1, 2 * 2 + 1) = (1,5), which is D.
    t.tx = (d.x * aa + c.x * bb + (d.y - c.y) * ba - (c.x + d.x) * ab) / span;
    t.ty = (d.y * aa + c.y * bb - (c.y + d.y) * ab + (c.x - d.x) * ba) / span;
    return t;
}

CGAffineTransform TouchImageView::incrementalTransformWithTouches(const platform::UITouchSet& touches) const {
    const auto ordered = TouchSorting::sorted(touches);
    auto beginOf = [this](const platform::UITouch& touch) {
        auto it = touchBeginPoints_.find(&touch);
        // A touch without a cached begin point counts as not having moved.
        return it != touchBeginPoints_.end() ? it->second : locationOf(touch);
    };
    if (ordered.empty()) return platform::CGAffineTransformIdentity;
    if (ordered.size() == 1) {
        const CGPoint begin = beginOf(*ordered[0]);
        const CGPoint now = locationOf(*ordered[0]);
        return platform::CGAffineTransformMakeTranslation(now.x - begin.x, now.y - begin.y);
    }
    // The transform acts about the view's centre: points are taken relative to it.
    const CGPoint centre = center();
    return similarity(minus(beginOf(*ordered[0]), centre), minus(beginOf(*ordered[1]), centre),
                      minus(locationOf(*ordered[0]), centre), minus(locationOf(*ordered[1]), centre));
}

void TouchImageView::updateOriginalTransformForTouches(const platform::UITouchSet& touches) {
    if (touches.empty()) return;
    // The begin points are still the old ones after this. Callers must cache new ones for fingers
    // that stay down, or the same movement would be applied twice.
    setTransform(platform::CGAffineTransformConcat(originalTransform_, incrementalTransformWithTouches(touches)));
    originalTransform_ = transform();
}

void TouchImageView::cacheBeginPointForTouches(const platform::UITouchSet& touches) {
    for (const auto& touch : touches) touchBeginPoints_[touch.get()] = locationOf(*touch);
}

void TouchImageView::removeTouchesFromCache(const platform::UITouchSet& touches) {
    for (const auto& touch : touches) touchBeginPoints_.erase(touch.get());
}

void TouchImageView::touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    lastGood_ = frame();
    // Fingers already down: what they did so far is committed, and they start again from here.
    const auto others = without(touchesOfThisView(event), touches);
    // The new fingers are left out here because the order is by address: a new one could sort
    // among the first two and change the pair the gesture was measured with.
    if (!others.empty()) {
        updateOriginalTransformForTouches(others);
        cacheBeginPointForTouches(others);
    }
    cacheBeginPointForTouches(touches);
}

void TouchImageView::touchesMoved(const platform::UITouchSet&, const platform::UIEvent& event) {
    // Built on originalTransform_ and not on the current transform, since the increment is
    // measured from the begin points and already contains the earlier moves.
    setTransform(platform::CGAffineTransformConcat(originalTransform_,
                                                   incrementalTransformWithTouches(touchesOfThisView(event))));
    if (frame().size.height > referenceHeight()) lastGood_ = frame();
}

void TouchImageView::touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    auto all = touchesOfThisView(event);
    // The lifted touches are added if the event does not list them, so their last movement counts.
    for (const auto& touch : touches)
        if (!contains(all, touch.get())) all.push_back(touch);
    updateOriginalTransformForTouches(all);
    // Must follow the update above, which still reads the begin points of the lifted fingers.
    removeTouchesFromCache(touches);
    cacheBeginPointForTouches(without(all, touches));
    applySizeGuard();
}

void TouchImageView::touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) {
    touchesEnded(touches, event);
}

double TouchImageView::referenceHeight() const {
    auto crop = cropReference_.lock();
    return crop ? crop->frame().size.height : 0;
}

void TouchImageView::applySizeGuard() {
    const double height = frame().size.height;
    // Without a crop view the reference height is 0, so one of these tests returns for whatever
    // height the picture has.
    if (!lastGood_ || height > referenceHeight() || height <= 0) return;
    DDLogInfo("{}", TextFormat::fillFormat(kLastGoodFormat, {platform::NSStringFromCGRect(*lastGood_)}));
    // A picture shrunk to height 100 with a kept height of 250 is scaled by 2.5.
    const double scale = lastGood_->size.height / height;
    setTransform(platform::CGAffineTransformConcat(transform(), platform::CGAffineTransformMakeScale(scale, scale)));
    // The corrected transform becomes the new base; otherwise the next move would start from the
    // size before the correction.
    originalTransform_ = transform();
    if (auto editing = editingReference_.lock()) {
        const auto bounds = editing->bounds();
        setCenter({bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2});
    }
}

}  // namespace kestrin
