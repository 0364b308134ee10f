#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIToolbar.h"

// A toolbar with a picture background chosen by name: a bundle picture drawn
// stretched, nothing at all ("CLEAR_IMAGE"), or the toolbar's own look (no
// name). It is made translucent on a clear background. Main thread only.
class CustomToolbar : public platform::UIToolbar {
public:
    // The name that makes the toolbar draw nothing at all.
    static constexpr const char* kClearImageName = "CLEAR_IMAGE";

    CustomToolbar();
    explicit CustomToolbar(const platform::CGRect& frame);

    // Chooses the background by name (above) and redraws.
    void changeBackground(const std::optional<std::string>& name);
    // Draws the picture stretched (none: the toolbar's own look) and redraws.
    void changeBackgroundWithImage(std::shared_ptr<platform::UIImage> image);

    const std::shared_ptr<platform::UIImage>& customBackgroundImage() const { return backgroundImage_; }
    bool clearImage() const { return clearImage_; }

    void drawRect(const platform::CGRect& rect) override;

private:
    void applyTranslucentBackground();
    void bounceFrame();

    std::shared_ptr<platform::UIImage> backgroundImage_;
    bool clearImage_ = false;
};
