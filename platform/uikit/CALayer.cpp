/*
 * Keeps a layer's keyed list of animations and its place in the layer tree, and hands rendering to
 * ViewRenderer. Animations stay in the order their keys were first added. A parent holds its
 * sublayers by shared pointers while a child points back weakly, so addSublayer and
 * removeFromSuperlayer change both sides together.
 */
#include "platform/uikit/CALayer.h"

#include <algorithm>

#include "platform/uikit/ViewRenderer.h"

namespace platform {

void CALayer::addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key) {
    if (!animation) return;
    // The counter gives unnamed animations keys of their own, "__anonymous1", then "__anonymous2",
    // so they do not replace each other.
    std::string k = key.empty() ? "__anonymous" + std::to_string(++anonymous_) : key;
    for (auto& [name, existing] : animations_) {
        if (name == k) {
            existing = std::move(animation);
            return;
        }
    }
    animations_.emplace_back(std::move(k), std::move(animation));
}

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    for (const auto& [name, animation] : animations_) {
        if (name == key) return animation;
    }
    return nullptr;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    animations_.erase(std::remove_if(animations_.begin(), animations_.end(),
                                     [&](const auto& entry) { return entry.first == key; }),
                      animations_.end());
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : animations_) keys.push_back(entry.first);
    return keys;
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
    if (!layer || layer.get() == this) return;
    // Leaving the old parent first keeps the layer in one list at most; adding it to the same
    // parent again moves it to the end.
    layer->removeFromSuperlayer();
    layer->superlayer_ = weak_from_this();
    sublayers_.push_back(layer);
}

void CALayer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    auto& list = parent->sublayers_;
    // The parent's entry may be the last owner, so nothing may touch this layer after the erase.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& l) { return l.get() == this; }), list.end());
}

void CALayer::renderInContext(CGContext& context) {
    if (owner_) {
        ViewRenderer::renderView(*owner_, context);
    } else {
        ViewRenderer::renderLayer(*this, context);
    }
}

}  // namespace platform
