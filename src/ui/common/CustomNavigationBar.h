#pragma once

#include "platform/uikit/UINavigationBar.h"

// A navigation bar drawn with the bundle picture "Landscape_ToolBarBg.png"
// stretched over a clear background. Main thread only.
class CustomNavigationBar : public platform::UINavigationBar {
public:
    static constexpr const char* kBackgroundImageName = "Landscape_ToolBarBg.png";

    CustomNavigationBar();

    void drawRect(const platform::CGRect& rect) override;
};
