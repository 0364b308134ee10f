#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/uikit/CAAnimation.h"

namespace platform {

class UIImage;
class UIView;
class CGContext;

// The drawing properties of a view that live on its layer: corner radius,
// border, shadow, z position, a mask and the recorded animations. A layer of
// its own (not a view's) also draws its background colour, contents and
// sublayers at its frame.
class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    virtual ~CALayer() = default;

    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<UIColor> borderColor;
    std::optional<UIColor> shadowColor;
    float shadowOpacity = 0;
    CGSize shadowOffset{0, -3};
    double shadowRadius = 3;
    double zPosition = 0;
    bool masksToBounds = false;
    CGRect frame;
    std::shared_ptr<CALayer> mask;
    std::shared_ptr<UIImage> contents;
    // For layers that are not a view's own (a view draws its backgroundColor).
    std::optional<UIColor> backgroundColor;
    float opacity = 1;
    bool hidden = false;

    // Draws the layer in its own coordinates into the context: a view's layer
    // draws the view and its subviews (ViewRenderer.h), another layer its
    // background, contents, own drawing and sublayers.
    void renderInContext(CGContext& context);
    // The layer's own drawing (a gradient), in its bounds; nothing by default.
    virtual void drawInContext(CGContext&) const {}
    // The view whose layer this is, or null.
    UIView* owningView() const { return owner_; }

    // Adds or replaces the animation under `key` (an empty key adds one more).
    void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations() { animations_.clear(); }
    std::vector<std::string> animationKeys() const;

    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }

private:
    friend class UIView;

    // Set by the view for its own layer and cleared when the view goes.
    UIView* owner_ = nullptr;
    std::vector<std::pair<std::string, std::shared_ptr<CAAnimation>>> animations_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::weak_ptr<CALayer> superlayer_;
    int anonymous_ = 0;
};

}  // namespace platform
