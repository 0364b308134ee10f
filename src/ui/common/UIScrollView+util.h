#pragma once

#include <memory>

namespace platform {
class UIScrollView;
class UINavigationController;
}  // namespace platform

namespace util {

// The status bar's height when it shows.
inline constexpr double kStatusBarHeight = 20;

// Insets the content under translucent bars: top, the navigation bar's
// height when it is translucent (bars sit at the top of the screen here),
// plus the status bar when shown; bottom, the toolbar's height when it
// shows and is translucent. Without a navigation controller: 64 and 44.
void adjustEdgeForNavigationController(const std::shared_ptr<platform::UIScrollView>& scrollView,
                                       const std::shared_ptr<platform::UINavigationController>& navigation);

}  // namespace util
