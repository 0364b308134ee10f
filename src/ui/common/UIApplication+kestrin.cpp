/*
 * Fades the status bar's contents by setting alpha on its foreground views, while the bar view
 * itself keeps its own alpha. Setting and querying both go through foregroundViews, which casts
 * the bar view and filters its direct subviews. Hiding and showing are the two ends of the same
 * alpha setting.
 */
#include "ui/common/UIApplication+kestrin.h"

#include <vector>

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIStatusBar.h"

namespace kestrin {

namespace {

// The foreground views of the status bar; none when the bar is of another kind.
std::vector<std::shared_ptr<platform::UIView>> foregroundViews(platform::UIApplication& application,
                                                               bool& isStatusBar) {
    std::vector<std::shared_ptr<platform::UIView>> views;
    auto bar = std::dynamic_pointer_cast<platform::UIStatusBar>(topBar(application));
    // The cast also yields null when the application has no bar view, so a missing bar and one of
    // another kind are treated alike.
    isStatusBar = bar != nullptr;
    if (!bar) return views;
    for (const auto& sub : bar->subviews()) {
        if (std::dynamic_pointer_cast<platform::UIStatusBarForegroundView>(sub)) views.push_back(sub);
    }
    return views;
}

}  // namespace

std::shared_ptr<platform::UIView> topBar(platform::UIApplication& application) {
    return application.statusBarView();
}

void setTopBarAlpha(platform::UIApplication& application, double alpha) {
    bool isStatusBar = false;
    for (const auto& view : foregroundViews(application, isStatusBar)) view->setAlpha(alpha);
}

void hideTopBar(platform::UIApplication& application) { setTopBarAlpha(application, 0.0); }

void showTopBar(platform::UIApplication& application) { setTopBarAlpha(application, 1.0); }

bool isTopBarVisible(platform::UIApplication& application) {
    bool isStatusBar = false;
    const auto views = foregroundViews(application, isStatusBar);
    if (!isStatusBar) return true;
    for (const auto& view : views) {
        // One moved or fully faded view is enough to answer false, while an alpha of 0.1 still
        // counts as visible.
        if (!platform::CGAffineTransformIsIdentity(view->transform())) return false;
        // Hidden by hideTopBar: its contents no longer show.
        if (view->alpha() <= 0.0) return false;
    }
    return true;
}

}  // namespace kestrin
