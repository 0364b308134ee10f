/*
 * Sets a scroll view's content inset from the bars that overlap it. An opaque navigation bar or
 * toolbar adds nothing, and a hidden toolbar is ignored even when translucent.
 */
#include "ui/common/UIScrollView+util.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIToolbar.h"

namespace util {

void adjustEdgeForNavigationController(const std::shared_ptr<platform::UIScrollView>& scrollView,
                                       const std::shared_ptr<platform::UINavigationController>& navigation) {
    if (!scrollView) return;
    if (!navigation) {
        scrollView->setContentInset({64, 0, 44, 0});
        return;
    }
    double top = 0;
    if (auto bar = navigation->navigationBar(); bar && bar->isTranslucent()) top = bar->frame().size.height;
    auto application = platform::UIApplication::sharedApplication();
    // Added whatever the navigation bar is like: a translucent bar 44 high with the status bar
    // shown gives 64, an opaque one gives 20.
    if (application && !application->isStatusBarHidden()) top += kStatusBarHeight;
    double bottom = 0;
    if (auto toolbar = navigation->toolbar(); toolbar && !navigation->isToolbarHidden() && toolbar->isTranslucent())
        bottom = toolbar->frame().size.height;
    scrollView->setContentInset({top, 0, bottom, 0});
}

}  // namespace util
