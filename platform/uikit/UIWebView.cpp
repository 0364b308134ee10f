#include "platform/uikit/UIWebView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIScrollView.h"

namespace platform {

namespace {

// The error the platform reports for a file that does not exist.
constexpr long kFileDoesNotExist = -1100;
constexpr long kCancelled = -999;

}  // namespace

UIWebView::UIWebView(const CGRect& frame) : UIView(frame) {}

std::shared_ptr<UIScrollView> UIWebView::scrollView() {
    if (!scrollView_) {
        scrollView_ = std::make_shared<UIScrollView>(bounds());
        scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(scrollView_);
    }
    return scrollView_;
}

bool UIWebView::load(const uikit::NSURLRequest& request, UIWebViewNavigationType type, bool recordInHistory) {
    auto d = delegate();
    const bool allowed = !d || d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type);
    decisions_.push_back({request.URL, type, allowed});
    if (!allowed) return false;
    if (loading_) stopLoading();
    request_ = request;
    loaded_.push_back(request.URL);
    if (recordInHistory) {
        history_.resize(static_cast<size_t>(position_ + 1));
        history_.push_back(request);
        position_ = static_cast<long>(history_.size()) - 1;
    }
    loading_ = true;
    const long generation = ++generation_;
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    std::optional<Error> failure;
    const std::string prefix = "file://";
    if (request.URL.rfind(prefix, 0) == 0 && !NSFileManager::fileExistsAtPath(request.URL.substr(prefix.size()))) {
        failure = Error::withDescription("NSURLErrorDomain", kFileDoesNotExist, "The requested URL was not found on this server.");
    }
    DispatchQueue::main()->async([weak, generation, failure] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
        DispatchQueue::main()->async([weak, generation, failure] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->loading_ = false;
            auto d = self->delegate();
            if (!d) return;
            if (failure) {
                d->webViewDidFailLoadWithError(*self, *failure);
            } else {
                d->webViewDidFinishLoad(*self);
            }
        });
    });
    return true;
}

void UIWebView::loadRequest(const uikit::NSURLRequest& request) {
    html_.reset();
    ++htmlVersion_;
    load(request, UIWebViewNavigationType::Other, true);
}

void UIWebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    if (load(uikit::NSURLRequest::requestWithURL(baseURL.empty() ? "about:blank" : baseURL), UIWebViewNavigationType::Other,
             true)) {
        html_ = html;
        ++htmlVersion_;
    }
}

void UIWebView::goBack() {
    if (!canGoBack()) return;
    if (load(history_[static_cast<size_t>(position_ - 1)], UIWebViewNavigationType::BackForward, false)) --position_;
}

void UIWebView::goForward() {
    if (!canGoForward()) return;
    if (load(history_[static_cast<size_t>(position_ + 1)], UIWebViewNavigationType::BackForward, false)) ++position_;
}

void UIWebView::reload() {
    if (request_) load(*request_, UIWebViewNavigationType::Reload, false);
}

void UIWebView::stopLoading() {
    if (!loading_) return;
    loading_ = false;
    ++generation_;
    if (auto d = delegate()) {
        d->webViewDidFailLoadWithError(*this, Error::withDescription("NSURLErrorDomain", kCancelled, "cancelled"));
    }
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    return responder_ ? responder_(script) : std::string();
}

void UIWebView::simulateLinkClick(const std::string& url) {
    html_.reset();
    ++htmlVersion_;
    load(uikit::NSURLRequest::requestWithURL(url), UIWebViewNavigationType::LinkClicked, true);
}

}  // namespace platform
