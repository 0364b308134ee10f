#pragma once

#include <memory>

namespace platform {
class UIImageView;
class UIView;
}  // namespace platform

namespace kestrin {

// The tablet's background behind the main interface: the current category's
// background picture, blurred light, which cross-dissolves to the new picture
// when the category changes; over the interface, a strip of that background
// 10 points high under the bars (y 64), fading out downwards through the
// mask picture "gradient-10". The strip hides while a cross-dissolve runs and
// is drawn again when the last one ends. Main thread.
class DoorApplicationBackground : public std::enable_shared_from_this<DoorApplicationBackground> {
public:
    static constexpr int kBlurStyle = 1;
    static constexpr double kCrossDissolveDuration = 0.3;
    static constexpr double kGradientTop = 64;
    static constexpr double kGradientHeight = 10;
    static constexpr const char* kGradientMaskImageName = "gradient-10";

    // Puts the background under everything in the door's root view and the
    // strip just above the container of the main interface.
    static std::shared_ptr<DoorApplicationBackground> install(const std::shared_ptr<platform::UIView>& root,
                                                              const std::shared_ptr<platform::UIView>& container);

    // Shows the current category's picture; a change cross-dissolves in 0.3 s.
    void updateApplicationBackground();
    // Draws the strip again from what the background shows now, over the
    // root view's width.
    void addGradientViewOnTop();

    const std::shared_ptr<platform::UIImageView>& applicationBackgroundView() const { return background_; }
    const std::shared_ptr<platform::UIImageView>& gradientImageView() const { return gradient_; }
    // The cross-dissolves under way.
    int changeBackgroundCount() const { return changeBackgroundCount_; }

    DoorApplicationBackground() = default;
    DoorApplicationBackground(const DoorApplicationBackground&) = delete;
    DoorApplicationBackground& operator=(const DoorApplicationBackground&) = delete;

private:
    void crossDissolveEnded();

    std::weak_ptr<platform::UIView> root_;
    std::shared_ptr<platform::UIImageView> background_;
    std::shared_ptr<platform::UIImageView> gradient_;
    int changeBackgroundCount_ = 0;
};

}  // namespace kestrin
