#pragma once

#include <memory>

#include "platform/uikit/UIVisualEffectView.h"

namespace platform {

// The vibrancy that content takes over a blur of the given effect.
class UIVibrancyEffect : public UIVisualEffect {
public:
    explicit UIVibrancyEffect(std::shared_ptr<UIBlurEffect> blur) : blur_(std::move(blur)) {}
    static std::shared_ptr<UIVibrancyEffect> effectForBlurEffect(std::shared_ptr<UIBlurEffect> blur) {
        return std::make_shared<UIVibrancyEffect>(std::move(blur));
    }
    const std::shared_ptr<UIBlurEffect>& blurEffect() const { return blur_; }

private:
    std::shared_ptr<UIBlurEffect> blur_;
};

}  // namespace platform
