#pragma once

#include <memory>

#include "platform/foundation/CGGeometry.h"

namespace platform {
class UIView;
class UIViewController;
}  // namespace platform

// The room that translucent bars take from a controller's view, for screens
// that lay their content out under them. A bar counts only when it exists,
// shows and is translucent. Main thread only.
namespace zm {

// The navigation bar's height plus 20 points for the status bar, or 0.
double navBarHeight(platform::UIViewController& controller);
// The tab bar's height, or 0.
double tabBarHeight(platform::UIViewController& controller);
// The navigation controller's toolbar height, or 0.
double toolBarHeight(platform::UIViewController& controller);
// The view's bounds (loading the view if needed) less the three heights,
// moved down below the navigation bar.
platform::CGRect frameWithoutBars(platform::UIViewController& controller);
// The same size at the bounds' own origin.
platform::CGRect boundsWithoutBars(platform::UIViewController& controller);
// Pins `innerView` to the full width of the controller's view and between its
// top and bottom layout guides (constraints added to the view, horizontal
// first). The caller has already put the inner view under the controller's view.
void addInnerContraintsToView(platform::UIViewController& controller,
                              const std::shared_ptr<platform::UIView>& innerView);

}  // namespace zm
