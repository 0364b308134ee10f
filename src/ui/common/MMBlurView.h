#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {
class UIImageView;
class NSTimer;
}  // namespace platform

class MMBlurComponents;

// A view that shows a blurred, tinted picture of the part of its parent that
// lies under it. It blurs once (blurWithColor) and keeps that picture for its
// life, stretching it when it is moved or resized; blurWithColorUpdateInterval
// instead refreshes it on a timer that holds the view until unload. Its own
// background is clear. Main thread only.
class MMBlurView : public platform::UIView {
public:
    // 0 nothing applied yet, 1 blurred once, 2 refreshed by a timer.
    enum BlurType : int32_t { None = 0, Once = 1, Timed = 2 };

    // A blur view of the frame over `parent` (held weakly), its region
    // starting at `location` in the parent.
    static std::shared_ptr<MMBlurView> loadWithLocation(platform::CGPoint location,
                                                        const std::shared_ptr<platform::UIView>& parent,
                                                        const platform::CGRect& frame);
    // The same, of zero size at x 0, y 0.
    static std::shared_ptr<MMBlurView> loadWithLocation(platform::CGPoint location,
                                                        const std::shared_ptr<platform::UIView>& parent);
    // Zero size at x 0, y -64, its region starting at x 0, y 64 of the parent.
    static std::shared_ptr<MMBlurView> load(const std::shared_ptr<platform::UIView>& parent);

    explicit MMBlurView(const platform::CGRect& frame);
    ~MMBlurView() override;

    // The first call takes the components and blurs; later calls keep the
    // first components and the first picture.
    void blurWithColor(const std::shared_ptr<MMBlurComponents>& components);
    // Blurs with the components at once and then every `seconds` on the main
    // queue, until unload.
    void blurWithColorUpdateInterval(const std::shared_ptr<MMBlurComponents>& components, double seconds);
    // Draws the parent's region under the view blurred into the picture; does
    // nothing when the picture is already there or the parent is gone.
    void blurBackground();
    // Stops the refresh timer and removes the view from its superview.
    void unload();

    void setFrame(const platform::CGRect& frame) override;

    std::shared_ptr<platform::UIView> parent() const { return parent_.lock(); }
    void setParent(const std::shared_ptr<platform::UIView>& parent) { parent_ = parent; }
    platform::CGPoint location() const { return location_; }
    void setLocation(platform::CGPoint location) { location_ = location; }
    int32_t blurType() const { return blurType_; }
    const std::shared_ptr<MMBlurComponents>& colorComponents() const { return colorComponents_; }
    const std::shared_ptr<platform::UIImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<platform::NSTimer>& timer() const { return timer_; }

private:
    std::weak_ptr<platform::UIView> parent_;
    platform::CGPoint location_;
    int32_t blurType_ = None;
    std::shared_ptr<MMBlurComponents> colorComponents_;
    std::shared_ptr<platform::UIImageView> backgroundImageView_;
    std::shared_ptr<platform::NSTimer> timer_;
};
