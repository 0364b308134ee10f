/*
 * Computes how much of a controller's view is left when the translucent bars are taken off, and
 * pins an inner view between the layout guides. The bar heights go through one helper that gives
 * nothing for a bar that does not count, and the two rectangle functions subtract the three
 * heights from the view's bounds. Heights are read afresh on each call, so a result holds until
 * the bars or the bounds change.
 */
#include "ZMExtensions/UIViewController+LayoutMetrics.h"

#include <map>
#include <optional>
#include <string>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIViewController.h"

namespace zm {
namespace {

// The status bar is taken as 20 points whatever shows.
constexpr double kStatusBarHeight = 20;

// The bar's height when it counts: it exists, shows and is translucent.
template <class Bar>
std::optional<double> translucentBarHeight(const std::shared_ptr<Bar>& bar) {
    // By default UIKit lays a view out beside an opaque bar, not under it, so such a bar takes
    // nothing from the bounds.
    if (!bar || bar->isHidden() || !bar->isTranslucent()) return std::nullopt;
    return bar->bounds().size.height;
}

}  // namespace

double navBarHeight(platform::UIViewController& controller) {
    platform::assertMainQueue();
    const auto navigation = controller.navigationController();
    if (!navigation) return 0;
    const auto height = translucentBarHeight(navigation->navigationBar());
    // The 20 points come along only with a counted bar: a 44-point bar gives 64, a hidden one
    // gives 0 and not 20.
    return height ? *height + kStatusBarHeight : 0;
}

double tabBarHeight(platform::UIViewController& controller) {
    platform::assertMainQueue();
    const auto tabs = controller.tabBarController();
    return tabs ? translucentBarHeight(tabs->tabBar()).value_or(0) : 0;
}

double toolBarHeight(platform::UIViewController& controller) {
    platform::assertMainQueue();
    const auto navigation = controller.navigationController();
    return navigation ? translucentBarHeight(navigation->toolbar()).value_or(0) : 0;
}

platform::CGRect frameWithoutBars(platform::UIViewController& controller) {
    platform::assertMainQueue();
    const platform::CGRect b = controller.view()->bounds();
    // With bounds of 320 by 568, a 44-point navigation bar, a 49-point tab bar and no toolbar, the
    // height is 568 - 64 - 49 = 455 and the top moves down by 64.
    const double height = b.size.height - navBarHeight(controller) - tabBarHeight(controller) - toolBarHeight(controller);
    return {{b.origin.x, b.origin.y + navBarHeight(controller)}, {b.size.width, height}};
}

platform::CGRect boundsWithoutBars(platform::UIViewController& controller) {
    platform::assertMainQueue();
    const platform::CGRect b = controller.view()->bounds();
    const double height = b.size.height - navBarHeight(controller) - tabBarHeight(controller) - toolBarHeight(controller);
    return {b.origin, {b.size.width, height}};
}

void addInnerContraintsToView(platform::UIViewController& controller,
                              const std::shared_ptr<platform::UIView>& innerView) {
    platform::assertMainQueue();
    const std::map<std::string, std::shared_ptr<platform::UILayoutItem>> views{
        {"topLayoutGuide", controller.topLayoutGuide()},
        {"bottomLayoutGuide", controller.bottomLayoutGuide()},
        {"innerView", innerView}};
    const auto view = controller.view();
    for (const char* format : {"H:|-0-[innerView]-0-|", "V:[topLayoutGuide]-0-[innerView]-0-[bottomLayoutGuide]"}) {
        platform::Error error;
        const auto constraints = platform::NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views, &error);
        // A failed format is logged and the other one is still tried, so one axis can be pinned
        // without the other.
        if (constraints.empty()) {
            DDLogError("The layout \"{}\" made no constraint: {}", format, error.localizedDescription());
            continue;
        }
        view->addConstraints(constraints);
    }
}

}  // namespace zm
