/*
 * Replaces two parts of the web view: script alerts become app alerts, and drawing paints the
 * page's text from a cached layout. The layout is looked up by page version and width, so repeated
 * draws of an unchanged page skip the layout work.
 */
#include "shell/CustomWebView.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

void CustomWebView::runJavaScriptAlertPanelWithMessage(const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kAlertTitle), message,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Default));
    // With no screen to present on, the alert is dropped.
    if (auto top = Utils::topViewController()) top->presentViewController(alert, true);
}

void CustomWebView::drawRect(const platform::CGRect&) {
    const auto& html = loadedHTML();
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!html || !context) return;
    const platform::CGRect area = bounds();
    // The version tells a newly loaded page from the previous one at the same width. The full
    // width is passed here, while the margins come off in the rectangle below.
    const auto& layout = pageLayout_.layoutFor(loadedHTMLVersion(), *html, area.size.width);
    constexpr double kMargin = PageLayoutCache::kMargin;
    layout.drawInRect(*context,
                      platform::CGRectMake(kMargin, kMargin, PageLayoutCache::textWidth(area.size.width),
                                           area.size.height - 2 * kMargin));
}

}  // namespace kestrin
