#pragma once

#include <memory>

#include "platform/uikit/UIView.h"

namespace platform {
class UIImage;
}

namespace zm {

// The app-wide progress HUD: one box in the middle of the key window that
// shows a replaceable content view. Showing puts it in front of everything in
// the key window (it waits for one when there is none); hiding takes it away,
// after a short fade when animated. Main thread only.
class ProgressHUD : public platform::UIView {
public:
    // The one HUD of the app, made on first use.
    static std::shared_ptr<ProgressHUD> sharedHUD();
    // Drops the shared HUD (tests).
    static void resetSharedHUD();

    // The package's own pictures, each one shared image: a check mark, a cross
    // and the turning progress picture.
    static std::shared_ptr<platform::UIImage> checkmarkImage();
    static std::shared_ptr<platform::UIImage> crossImage();
    static std::shared_ptr<platform::UIImage> progressImage();

    // Replaces the content view (none empties the box); a shown HUD shows the
    // new content at once.
    void setContentView(std::shared_ptr<platform::UIView> content);
    const std::shared_ptr<platform::UIView>& contentView() const { return content_; }

    // Shows the HUD in the key window; a shown HUD stays as it is.
    void show(bool animated);
    // Hides the HUD; a hidden HUD stays hidden. A show that comes while an
    // animated hide fades keeps the HUD on screen.
    void hide(bool animated);
    // True from show to hide.
    bool isVisible() const { return visible_; }

    // Seconds of the fade of an animated show or hide.
    static constexpr double kFadeDuration = 0.3;

    ProgressHUD();

private:
    void placeContent();

    std::shared_ptr<platform::UIView> box_;
    std::shared_ptr<platform::UIView> content_;
    bool visible_ = false;
    // Tells a fading hide that a show came after it.
    unsigned long generation_ = 0;
};

}  // namespace zm
