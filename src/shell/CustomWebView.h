#pragma once

#include <string>

#include "platform/uikit/UIWebView.h"
#include "shell/PageLayoutCache.h"

namespace kestrin {

// The app's web view: alerts raised by a page's scripts are titled "Notice".
// It draws the readable text of the HTML it was given (HTMLPageText), laid
// out once per page and width and kept for later draws; a page loaded by
// address draws nothing. Main thread.
class CustomWebView : public platform::UIWebView {
public:
    static constexpr const char* kAlertTitle = "Notice";

    explicit CustomWebView(const platform::CGRect& frame = platform::CGRectZero) : platform::UIWebView(frame) {}

    // A script's alert: "Notice", the message as plain text and "OK", over
    // the top screen of the key window.
    void runJavaScriptAlertPanelWithMessage(const std::string& message);
    // The height of the laid-out page in points (0 for an empty page). The
    // stand-in web view lays nothing out itself: who lays the page out sets it.
    double contentHeight() const { return contentHeight_; }
    void setContentHeight(double height) { contentHeight_ = height; }

    void drawRect(const platform::CGRect& rect) override;
    // The laid-out page kept between draws.
    const PageLayoutCache& pageLayout() const { return pageLayout_; }

private:
    double contentHeight_ = 0;
    PageLayoutCache pageLayout_;
};

}  // namespace kestrin
