#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/UIImageView.h"

namespace platform {
class UITouch;
}

namespace kestrin {

// A picture the user moves, scales and turns with the fingers: one finger
// drags it; with two or more, the first two in touch order define the one
// similarity (uniform scale, rotation, translation) that carries where they
// went down onto where they are. Only the view's own transform changes. A
// finger added or lifted commits the gesture so far, so the picture never
// jumps. Points are taken in the superview's coordinates. Main thread only.
class TouchImageView : public platform::UIImageView {
public:
    // Two begin points closer than this (squared distance) only translate.
    static constexpr double kMinimumSquaredSpan = 0.1;
    static constexpr const char* kLastGoodFormat = "last good fr : %@";

    TouchImageView();
    explicit TouchImageView(const platform::CGRect& frame);

    const platform::CGAffineTransform& originalTransform() const { return originalTransform_; }
    // The frame kept for the size guard.
    const std::optional<platform::CGRect>& lastGood() const { return lastGood_; }
    // The size guard keeps the picture at least as tall as the reference
    // view (the card frame of the camera); without one it never acts.
    void setCropReferenceView(const std::weak_ptr<platform::UIView>& view) { cropReference_ = view; }
    void setEditingReferenceView(const std::weak_ptr<platform::UIView>& view) { editingReference_ = view; }
    size_t activeTouchCount() const { return touchBeginPoints_.size(); }

    // The transform that carries the begin points of the touches onto their
    // current points (identity without touches).
    platform::CGAffineTransform incrementalTransformWithTouches(const platform::UITouchSet& touches) const;
    // The similarity carrying A onto C and B onto D, all relative to the
    // view's centre; a translation by C - A when A and B (nearly) coincide.
    static platform::CGAffineTransform similarity(platform::CGPoint a, platform::CGPoint b, platform::CGPoint c,
                                                  platform::CGPoint d);

    void touchesBegan(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesMoved(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesEnded(const platform::UITouchSet& touches, const platform::UIEvent& event) override;
    void touchesCancelled(const platform::UITouchSet& touches, const platform::UIEvent& event) override;

private:
    void initView();
    platform::CGPoint locationOf(const platform::UITouch& touch) const;
    platform::UITouchSet touchesOfThisView(const platform::UIEvent& event) const;
    void updateOriginalTransformForTouches(const platform::UITouchSet& touches);
    void cacheBeginPointForTouches(const platform::UITouchSet& touches);
    void removeTouchesFromCache(const platform::UITouchSet& touches);
    void applySizeGuard();
    double referenceHeight() const;

    platform::CGAffineTransform originalTransform_;
    // Keyed by the touch's identity only: the map holds no reference on it.
    std::map<const platform::UITouch*, platform::CGPoint> touchBeginPoints_;
    std::optional<platform::CGRect> lastGood_;
    std::weak_ptr<platform::UIView> cropReference_;
    std::weak_ptr<platform::UIView> editingReference_;
};

}  // namespace kestrin
