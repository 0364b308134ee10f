/*
 * Builds the status bar as wide as the main screen is at that moment, with a foreground view that
 * fills it and follows its later size changes.
 */
#include "platform/uikit/UIStatusBar.h"

#include "platform/uikit/UIScreen.h"

namespace platform {

std::shared_ptr<UIStatusBar> UIStatusBar::make() {
    auto bar = std::make_shared<UIStatusBar>(CGRect{{0, 0}, {UIScreen::mainScreen()->bounds().size.width, kHeight}});
    bar->foreground_ = std::make_shared<UIStatusBarForegroundView>(bar->bounds());
    bar->foreground_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bar->addSubview(bar->foreground_);
    return bar;
}

}  // namespace platform
