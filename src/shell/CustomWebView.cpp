#include "shell/CustomWebView.h"

#include <algorithm>

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIGraphics.h"
#include "shell/HTMLPageText.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

void CustomWebView::runJavaScriptAlertPanelWithMessage(const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(platform::NSLocalizedString(kAlertTitle), message,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Default));
    if (auto top = Utils::topViewController()) top->presentViewController(alert, true);
}

void CustomWebView::drawRect(const platform::CGRect&) {
    const auto& html = loadedHTML();
    auto context = platform::UIGraphicsGetCurrentContext();
    if (!html || !context) return;
    constexpr double kMargin = 16;
    const platform::CGRect area = bounds();
    const HTMLPageText::Page page = HTMLPageText::pageOf(*html);
    platform::TextLayout::Options options;
    options.width = std::max(0.0, area.size.width - 2 * kMargin);
    options.alignment = page.alignment;
    options.font = platform::UIFont::systemFontOfSize(HTMLPageText::kBodySize);
    platform::TextLayout layout(page.text, options);
    layout.drawInRect(*context, platform::CGRectMake(kMargin, kMargin, options.width, area.size.height - 2 * kMargin),
                      false);
}

}  // namespace kestrin
