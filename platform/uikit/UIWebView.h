#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/NSURLRequest.h"
#include "platform/uikit/WebPageLayout.h"
#include "platform/webkit/DOMScriptContext.h"
#include "platform/webkit/HTMLDocument.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWebViewDelegate.h"

namespace platform {

class UIScrollView;

// The app's web view. It asks its delegate about every load, records the
// requests it loads and the decisions, keeps a back and forward history, and
// reports start and finish on the main queue. While pages are loaded
// (setLoadsPages, the app's setting), http and https pages and HTML given as
// text are fetched and parsed by the web engine, drawn as rows of views, and
// scripts run in the page (a page's own scripts never run). Otherwise (the
// test mode) page content is not fetched or drawn: a file URL that does not
// exist fails, everything else finishes empty, and scripts are recorded and
// answered by a responder a test may set ("" otherwise).
class UIWebView : public UIView {
public:
    // Set once at start-up, on the main thread.
    static void setLoadsPages(bool loads);
    static bool loadsPages();

    explicit UIWebView(const CGRect& frame = CGRectZero);

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& d) { delegate_ = d; }

    void loadRequest(const uikit::NSURLRequest& request);
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    const std::optional<uikit::NSURLRequest>& request() const { return request_; }
    bool isLoading() const { return loading_; }
    bool canGoBack() const { return position_ > 0; }
    bool canGoForward() const { return position_ + 1 < static_cast<long>(history_.size()); }
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    bool scalesPageToFit = false;
    bool keyboardDisplayRequiresUserAction = true;
    std::shared_ptr<UIScrollView> scrollView();

    // A link in the page followed by the user (asks the delegate as LinkClicked).
    void simulateLinkClick(const std::string& url);
    // Answers scripts (tests); a null responder answers "".
    void setJavaScriptResponder(std::function<std::string(const std::string&)> responder) {
        responder_ = std::move(responder);
    }

    struct Decision {
        std::string url;
        UIWebViewNavigationType type;
        bool allowed;
    };
    // The page shown while pages are loaded (nullptr before the first one).
    HTMLDocument* pageDocument() const { return document_.get(); }
    // The address of the page shown, after redirects.
    const std::string& pageURL() const { return pageURL_; }
    // Whether the page shown came from a server whose untrusted certificate
    // was accepted, on its load or an earlier one of its redirects.
    bool pageLoadedUnderTrustOverride() const { return trustOverridden_; }
    // A link of the page, resolved against its address (a LinkClicked load).
    void followLink(const std::string& href);
    // Submits a form of the page (a FormSubmitted load).
    void submitForm(HTMLDocument::Node* form, HTMLDocument::Node* submitter);
    void layoutSubviews() override;

    const std::vector<Decision>& navigationDecisions() const { return decisions_; }
    const std::vector<std::string>& loadedURLs() const { return loaded_; }
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    // The HTML given to loadHTMLStringBaseURL, when that was the last load.
    const std::optional<std::string>& loadedHTML() const { return html_; }
    // Changes with every load that sets or clears loadedHTML, so that a view
    // drawing the page can tell new content without comparing it.
    std::uint64_t loadedHTMLVersion() const { return htmlVersion_; }

private:
    // Asks the delegate and, when allowed, starts the load.
    bool load(const uikit::NSURLRequest& request, UIWebViewNavigationType type, bool recordInHistory);
    // Fetches (or takes the given HTML), parses and shows a page; main thread.
    void loadPage(const uikit::NSURLRequest& request, long generation);
    void showPage(const std::string& html, const std::string& url, bool trustOverridden, long generation);
    void finish(long generation, const std::optional<Error>& failure);

    std::unique_ptr<HTMLDocument> document_;
    std::unique_ptr<DOMScriptContext> pageScripts_;
    std::unique_ptr<WebPageLayout> pageLayout_;
    std::shared_ptr<std::atomic<bool>> pageLoad_;
    std::string pageURL_;
    bool trustOverridden_ = false;
    double laidOutWidth_ = -1;

    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::optional<uikit::NSURLRequest> request_;
    std::optional<std::string> html_;
    std::uint64_t htmlVersion_ = 0;
    bool loading_ = false;
    long generation_ = 0;
    std::vector<uikit::NSURLRequest> history_;
    long position_ = -1;
    std::vector<Decision> decisions_;
    std::vector<std::string> loaded_;
    std::vector<std::string> scripts_;
    std::function<std::string(const std::string&)> responder_;
    std::shared_ptr<UIScrollView> scrollView_;
};

}  // namespace platform
