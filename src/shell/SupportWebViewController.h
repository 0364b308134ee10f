#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebViewDelegate.h"

namespace platform {
class UIBarButtonItem;
class UIProgressHUD;
}  // namespace platform

namespace kestrin {

class CustomWebView;
class HelpPageDownloader;

// One page of the maker's online help inside the app, behind a "Loading..."
// HUD, with back and forward buttons. The page loads once, on the first
// appearance: it is downloaded off the main thread (10 s time-out, no cache,
// bounded size), decoded with the charset of its headers (else UTF-8) and
// shown with its own base address (else its address); on a tablet it is laid
// out for the screen's width by one more width rule per layout. (The web view
// draws only HTML it is given: a page it loaded by address would stay blank,
// also when the load failed.) A failed download or load shows a red error
// page with the escaped description, except for a cancelled load. "mailto" links never
// load: they open the mail composer with only their address, subject and
// body, decoded (nothing without a mail account). The screen keeps no page
// cache. Main thread.
class SupportWebViewController : public platform::UIViewController,
                                 public platform::UIWebViewDelegate,
                                 public platform::MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr double kFadeSeconds = 0.3;
    // What a phone's scrollable height leaves out of the page's height.
    static constexpr double kPhoneBottomInset = 45;
    static constexpr const char* kErrorPageFormat =
        "<html><center><font size=+5 color='red'>An error occurred:<br>%@</font></center></html>";
    static constexpr long kCancelledErrorCode = -999;
    static constexpr const char* kGoBackTitle = "\u25C0";
    static constexpr const char* kGoForwardTitle = "\u25B6";

    SupportWebViewController();
    ~SupportWebViewController() override;

    // The page to show; set before the screen appears.
    const std::string& webURL() const { return webURL_; }
    void setWebURL(std::string url) { webURL_ = std::move(url); }

    void loadView() override;
    void viewDidLoad() override;
    // The web view fills the screen below the navigation bar.
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    // Stops a load under way (no error page follows) and the activity indicator.
    void viewWillDisappear(bool animated) override;
    // A tablet whose size changes lays the kept page out again for the new
    // width on the next turn of the main queue; a phone ignores it.
    void viewWillTransitionToSize(platform::CGSize size,
                                  const std::shared_ptr<platform::UIViewControllerTransitionCoordinator>&) override;

    // Shows the HUD, then loads the page for this device (first appearance).
    void loadData();
    // Tablet: the page laid out for `width` (downloaded first when not yet kept).
    void loadWebsiteHTMLStringFormattedForIpadWithWidth(double width);
    // Phone: the page downloaded and shown as it is.
    void loadWebsiteForPhone();
    // The page's base address, else the page's own address.
    std::string baseURLFromHTMLString(const std::string& html) const;
    void updateButtons();
    void showActivity(bool on);
    // Fades the web view in or out.
    void showWebview(bool visible);
    void removeHUD();
    // The web view keeps no cache of its own and the downloads use none: there
    // is nothing to empty; kept as the one place a cache would be cleared.
    void clearUIWebviewCache();

    bool webViewShouldStartLoadWithRequestNavigationType(platform::UIWebView& webView,
                                                         const platform::uikit::NSURLRequest& request,
                                                         platform::UIWebViewNavigationType type) override;
    void webViewDidStartLoad(platform::UIWebView& webView) override;
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    void webViewDidFailLoadWithError(platform::UIWebView& webView, const platform::Error& error) override;
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& composer,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;

    // The red error page for a description (escaped).
    static std::string errorPage(const std::string& description);

    std::shared_ptr<CustomWebView> webView() const { return webView_; }
    std::shared_ptr<platform::UIBarButtonItem> goBack() const { return goBack_; }
    std::shared_ptr<platform::UIBarButtonItem> goForward() const { return goForward_; }
    std::shared_ptr<platform::UIProgressHUD> progressHUD() const { return progressHUD_; }
    const std::optional<std::string>& htmlPageLoaded() const { return htmlPageLoaded_; }
    bool alreadyLoadedOneTime() const { return alreadyLoadedOneTime_; }
    // Whether a download is under way.
    bool isDownloading() const { return downloader_ != nullptr; }

private:
    // Downloads the page into htmlPageLoaded(), then `show`s it; a failure shows the error page.
    void downloadPage(std::function<void(SupportWebViewController&)> show);
    void layOutKeptPage(double width);
    void showError(const platform::Error& error);
    void openMailLink(const std::string& url);

    std::string webURL_;
    std::shared_ptr<CustomWebView> webView_;
    std::shared_ptr<platform::UIBarButtonItem> goBack_;
    std::shared_ptr<platform::UIBarButtonItem> goForward_;
    std::shared_ptr<platform::UIProgressHUD> progressHUD_;
    std::optional<std::string> htmlPageLoaded_;
    // The address the kept page came from (after redirects).
    std::string pageAddress_;
    bool alreadyLoadedOneTime_ = false;
    std::shared_ptr<HelpPageDownloader> downloader_;
    // The width asked for last, used when a download ends.
    double pendingWidth_ = 0;
};

}  // namespace kestrin
