/*
 * Runs a web view's loads as steps on the main queue: load asks the delegate and updates the
 * history, a queued block reports the start, and then the page is fetched or taken from given
 * HTML, parsed, laid out and finished. Each load takes a new generation number, and the later
 * steps compare it so that results of a replaced or stopped load are dropped. Links and forms in
 * the page come back through the same load path.
 */
#include "platform/uikit/UIWebView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/webkit/WebAddress.h"
#include "platform/webkit/WebPageEngine.h"

namespace platform {

namespace {

// The error the platform reports for a file that does not exist.
constexpr long kFileDoesNotExist = -1100;
constexpr long kCancelled = -999;

// Shared by all web views, and read when a queued load starts rather than when it is requested.
bool pagesLoaded = false;

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

void UIWebView::setLoadsPages(bool loads) { pagesLoaded = loads; }

bool UIWebView::loadsPages() { return pagesLoaded; }

UIWebView::UIWebView(const CGRect& frame) : UIView(frame) {}

// Created on first use, so a view whose scroll view is never asked for and that shows no page has
// no such subview.
std::shared_ptr<UIScrollView> UIWebView::scrollView() {
    if (!scrollView_) {
        scrollView_ = std::make_shared<UIScrollView>(bounds());
        scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        addSubview(scrollView_);
    }
    return scrollView_;
}

// The result tells whether the load was allowed, not whether it succeeded; failures reach the
// delegate later. Without a delegate every load is allowed.
bool UIWebView::load(const uikit::NSURLRequest& request, UIWebViewNavigationType type, bool recordInHistory) {
    auto d = delegate();
    const bool allowed = !d || d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type);
    decisions_.push_back({request.URL, type, allowed});
    if (!allowed) return false;
    // Stopped before request_ is replaced, so the delegate hears of the cancellation while
    // request() still gives the old request.
    if (loading_) stopLoading();
    request_ = request;
    loaded_.push_back(request.URL);
    if (recordInHistory) {
        // Drops the entries ahead of the current one before adding. With three entries and
        // position_ 0, the list is cut to one, grows to two, and position_ becomes 1.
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
    // Queued even when the failure is already known, so the delegate is not told of the start from
    // inside the caller's own call. loadHTMLStringBaseURL also relies on the delay to set html_
    // after load returns.
    DispatchQueue::main()->async([weak, generation, failure, request] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
        if (pagesLoaded && !failure && (isWebAddress(request.URL) || self->html_)) {
            self->loadPage(request, generation);
            return;
        }
        // The finish is a separate queued step, so a delegate that stops the load in
        // webViewDidStartLoad changes the generation and this finish is ignored.
        DispatchQueue::main()->async([weak, generation, failure] {
            if (auto self = weak.lock()) self->finish(generation, failure);
        });
    });
    return true;
}

void UIWebView::finish(long generation, const std::optional<Error>& failure) {
    if (generation_ != generation) return;
    // The state is cleared before the delegate is told, so a load it starts from the callback does
    // not cancel the one that has just ended.
    loading_ = false;
    pageLoad_.reset();
    auto d = delegate();
    if (!d) return;
    if (failure) {
        d->webViewDidFailLoadWithError(*this, *failure);
    } else {
        d->webViewDidFinishLoad(*this);
    }
}

void UIWebView::loadPage(const uikit::NSURLRequest& request, long generation) {
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    // Given HTML takes precedence over fetching; the request's URL then serves only as the page's
    // address.
    if (html_) {
        const std::string html = *html_;
        DispatchQueue::main()->async([weak, html, url = request.URL, generation] {
            if (auto self = weak.lock()) self->showPage(html, url, false, generation);
        });
        return;
    }
    WebRequest page;
    page.url = request.URL;
    page.method = request.HTTPMethod;
    page.headers = request.allHTTPHeaderFields;
    page.body = request.HTTPBody;
    page.timeoutSeconds = request.timeoutInterval;
    // The returned flag is kept so that stopLoading can signal the fetch. The callback holds the
    // view weakly, so a fetch does not keep a released view alive.
    pageLoad_ = WebPageEngine::load(page, [weak, generation](bool ok, const WebResponse& response, const Error& error) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;
        if (!ok) {
            self->finish(generation, error);
            return;
        }
        self->showPage(std::string(response.body.begin(), response.body.end()), response.url,
                       response.serverTrustOverridden, generation);
    });
}

void UIWebView::showPage(const std::string& html, const std::string& url, bool trustOverridden, long generation) {
    if (generation_ != generation) return;
    Error error;
    auto document = HTMLDocument::parse(html, url, WebPageLimits{}, &error);
    // On a parse failure the earlier document, scripts and address are left in place, and only the
    // error is reported.
    if (!document) {
        finish(generation, error);
        return;
    }
    // The script context was created over the old document, so it has to go before that document
    // is destroyed by the assignment.
    pageScripts_.reset();
    document_ = std::move(document);
    pageScripts_ = DOMScriptContext::create(*document_);
    pageURL_ = url;
    trustOverridden_ = trustOverridden;
    if (!pageLayout_) pageLayout_ = std::make_unique<WebPageLayout>();
    // No real width equals -1, so this forces layoutSubviews to lay out the new document even when
    // the view's size is unchanged. The layout happens before finish, so the delegate is told once
    // the page is in place.
    laidOutWidth_ = -1;
    setNeedsLayout();
    layoutIfNeeded();
    finish(generation, std::nullopt);
}

void UIWebView::layoutSubviews() {
    UIView::layoutSubviews();
    // Rows depend on the width alone, so a pass with the same width skips the rebuild. A change of
    // height only is left to the scroll view's autoresizing mask.
    if (!document_ || !pageLayout_ || laidOutWidth_ == bounds().size.width) return;
    laidOutWidth_ = bounds().size.width;
    auto container = scrollView();
    container->setFrame(bounds());
    std::weak_ptr<UIWebView> weak = std::static_pointer_cast<UIWebView>(shared_from_this());
    // The actions capture the view weakly, since the layout that receives them is owned by this
    // view and a strong capture could form a cycle.
    WebPageLayout::Actions actions;
    actions.followLink = [weak](const std::string& href) {
        if (auto self = weak.lock()) self->followLink(href);
    };
    actions.submit = [weak](HTMLDocument::Node* form, HTMLDocument::Node* submitter) {
        if (auto self = weak.lock()) self->submitForm(form, submitter);
    };
    pageLayout_->layout(*document_, *container, bounds().size.width, actions);
    container->setContentSize(CGSizeMake(bounds().size.width, pageLayout_->height()));
}

void UIWebView::followLink(const std::string& href) {
    // Relative links resolve against the shown page's address, or the last request's URL when
    // there is none. A link that cannot be resolved is ignored.
    const auto target = WebAddress::resolve(pageURL_.empty() ? (request_ ? request_->URL : "") : pageURL_, href);
    if (!target) return;
    html_.reset();
    ++htmlVersion_;
    load(uikit::NSURLRequest::requestWithURL(*target), UIWebViewNavigationType::LinkClicked, true);
}

void UIWebView::submitForm(HTMLDocument::Node* form, HTMLDocument::Node* submitter) {
    if (!document_) return;
    auto submission = document_->submission(form, submitter);
    if (!submission) return;
    uikit::NSURLRequest request = uikit::NSURLRequest::requestWithURL(submission->url);
    request.HTTPMethod = submission->method;
    request.allHTTPHeaderFields = submission->headers;
    request.HTTPBody = submission->body;
    // Given HTML is dropped first, since loadPage would otherwise show that text again instead of
    // sending the form.
    html_.reset();
    ++htmlVersion_;
    load(request, UIWebViewNavigationType::FormSubmitted, true);
}

void UIWebView::loadRequest(const uikit::NSURLRequest& request) {
    html_.reset();
    ++htmlVersion_;
    load(request, UIWebViewNavigationType::Other, true);
}

void UIWebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    if (load(uikit::NSURLRequest::requestWithURL(baseURL.empty() ? "about:blank" : baseURL), UIWebViewNavigationType::Other,
             true)) {
        // Set only when the load was allowed, and after load has returned; the queued start block
        // then finds it. This order needs the call to be made on the main thread.
        html_ = html;
        ++htmlVersion_;
    }
}

void UIWebView::goBack() {
    if (!canGoBack()) return;
    // The position moves only if the delegate allows the load. Nothing is recorded, so the entries
    // ahead survive: from position 2 of three entries, going back gives 1 and goForward still
    // works.
    if (load(history_[static_cast<size_t>(position_ - 1)], UIWebViewNavigationType::BackForward, false)) --position_;
}

void UIWebView::goForward() {
    if (!canGoForward()) return;
    if (load(history_[static_cast<size_t>(position_ + 1)], UIWebViewNavigationType::BackForward, false)) ++position_;
}

void UIWebView::reload() {
    // Does nothing before the first allowed load. html_ is kept, so a page given as text is shown
    // from that text again.
    if (request_) load(*request_, UIWebViewNavigationType::Reload, false);
}

void UIWebView::stopLoading() {
    if (!loading_) return;
    loading_ = false;
    // Makes blocks and callbacks already under way for this load stale, so the cancellation below
    // is the last the delegate hears of it.
    ++generation_;
    if (pageLoad_) pageLoad_->store(true);
    pageLoad_.reset();
    if (auto d = delegate()) {
        d->webViewDidFailLoadWithError(*this, Error::withDescription("NSURLErrorDomain", kCancelled, "cancelled"));
    }
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    // A responder takes precedence even when a page is shown; the script then does not touch the
    // document.
    if (responder_) return responder_(script);
    if (!pageScripts_ || !document_) return std::string();
    std::string result = pageScripts_->evaluate(script);
    // The script may have changed the document, so the drawn rows are brought up to date before
    // the result is returned.
    if (pageLayout_) pageLayout_->refreshFromDocument(*document_);
    return result;
}

// Takes the address as given, without resolving it against the page as followLink does.
void UIWebView::simulateLinkClick(const std::string& url) {
    html_.reset();
    ++htmlVersion_;
    load(uikit::NSURLRequest::requestWithURL(url), UIWebViewNavigationType::LinkClicked, true);
}

}  // namespace platform
