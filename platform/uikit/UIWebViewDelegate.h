#pragma once

#include "platform/foundation/Error.h"
#include "platform/uikit/NSURLRequest.h"

namespace platform {

class UIWebView;

enum class UIWebViewNavigationType { LinkClicked = 0, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What a web view asks before it loads and tells while it loads.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(UIWebView&, const uikit::NSURLRequest&,
                                                                 UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void webViewDidFailLoadWithError(UIWebView&, const Error&) {}
};

}  // namespace platform
