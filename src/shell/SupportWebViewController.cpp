/*
 * Downloads one help page and draws it in a web view as an HTML string. The first appearance calls
 * loadData(), which raises the HUD and then takes the tablet or the phone path; both fetch through
 * downloadPage(), which keeps the HTML and the address it came from. The web view's delegate calls
 * then reveal the page, refresh the buttons and take the HUD down. The page's address has to be
 * set before the first appearance. Blocks that may outlive the screen hold it weakly and do
 * nothing once it is gone.
 */
#include "shell/SupportWebViewController.h"

#include <algorithm>

#include "common/NSURL+Utils.h"
#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIScrollView.h"
#include "shell/CustomWebView.h"
#include "shell/HelpPageDownloader.h"
#include "shell/HelpPageHTML.h"
#include "ui/cards/ItemInterationController+ShareText.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {
namespace {

bool isTablet() {
    return platform::UIDevice::currentDevice()->userInterfaceIdiom() == platform::UIUserInterfaceIdiom::Pad;
}

// Folds only ASCII capitals, so "MAILTO:a@b" matches, while "mail" is too short and does not.
bool hasMailtoScheme(const std::string& url) {
    static const std::string scheme = "mailto:";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

// One mail address, decoded; none for a text that could name several
// recipients or carry header text.
std::optional<std::string> singleAddress(const std::string& specifier) {
    // The checks run on the decoded text, so "%2C" or "%0A" is turned down just like a plain comma
    // or line break.
    auto decoded = Utils::percentDecoded(specifier);
    if (!decoded || decoded->empty()) return std::nullopt;
    for (char c : *decoded) {
        // Where char is signed, UTF-8 bytes above 0x7f are negative; without the cast they would
        // count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ',' || c == ';' || c == ' ') return std::nullopt;
    }
    return decoded;
}

}  // namespace

SupportWebViewController::SupportWebViewController() = default;

SupportWebViewController::~SupportWebViewController() {
    // Ends a fetch nobody is left to show; its callback holds the screen weakly and would find
    // nothing.
    if (downloader_) downloader_->cancel();
    clearUIWebviewCache();
}

void SupportWebViewController::loadView() {
    auto root = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 568));
    root->setBackgroundColor(platform::UIColor::whiteColor());
    webView_ = std::make_shared<CustomWebView>(root->bounds());
    webView_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                  platform::UIViewAutoresizingFlexibleHeight);
    root->addSubview(webView_);
    setView(root);
}

void SupportWebViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    clearUIWebviewCache();
    webView_->setDelegate(sharedAs<SupportWebViewController>());
    // Transparent until webViewDidFinishLoad() or showError() fades it in, so no half-drawn page
    // is seen.
    webView_->setAlpha(0);
    webView_->scrollView()->showsVerticalScrollIndicator = false;
    alreadyLoadedOneTime_ = false;

    // The controller owns the buttons, so a strong reference in their actions would form a cycle
    // and keep both alive.
    std::weak_ptr<SupportWebViewController> weak = sharedAs<SupportWebViewController>();
    goBack_ = std::make_shared<platform::UIBarButtonItem>(std::string(kGoBackTitle), platform::UIBarButtonItemStyle::Plain);
    goBack_->setTargetAction({}, "goBack:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->webView_->goBack();
    });
    goForward_ =
        std::make_shared<platform::UIBarButtonItem>(std::string(kGoForwardTitle), platform::UIBarButtonItemStyle::Plain);
    goForward_->setTargetAction({}, "goForward:", [weak](platform::UIBarButtonItem&) {
        if (auto self = weak.lock()) self->webView_->goForward();
    });
    // As in UIKit, the first item sits nearest the right edge, which puts back to the left of
    // forward.
    navigationItem()->setRightBarButtonItems({goForward_, goBack_});
    updateButtons();
}

void SupportWebViewController::viewDidLayoutSubviews() {
    platform::UIViewController::viewDidLayoutSubviews();
    // The page starts below the navigation bar, not behind it.
    const platform::CGRect bounds = view()->bounds();
    // The cap keeps the height from going negative: with a guide of 64 and a view 40 high, top is
    // 40 and the height 0.
    const double top = std::min(topLayoutGuide()->length(), bounds.size.height);
    webView_->setFrame(platform::CGRectMake(0, top, bounds.size.width, bounds.size.height - top));
}

void SupportWebViewController::viewDidAppear(bool animated) {
    platform::UIViewController::viewDidAppear(animated);
    if (alreadyLoadedOneTime_) return;
    // Set before the load and not cleared by a failure, so appearing again, for instance after the
    // mail composer closes, does not fetch the page again.
    alreadyLoadedOneTime_ = true;
    loadData();
}

void SupportWebViewController::viewWillDisappear(bool animated) {
    platform::UIViewController::viewWillDisappear(animated);
    // Stops only the web view's own load. A download under way goes on; only the destructor
    // cancels it.
    if (webView_->isLoading()) webView_->stopLoading();
    showActivity(false);
}

void SupportWebViewController::viewWillTransitionToSize(
    platform::CGSize size, const std::shared_ptr<platform::UIViewControllerTransitionCoordinator>&) {
    if (!isTablet()) return;
    const platform::CGSize current = view()->bounds().size;
    // An unchanged size would fade the page out and lay it out again for nothing.
    if (size.width == current.width && size.height == current.height) return;
    showWebview(false);
    std::weak_ptr<SupportWebViewController> weak = sharedAs<SupportWebViewController>();
    // The new width is carried along from the parameter, because the view's bounds may still hold
    // the old size. The page stays faded out until its new load finishes or fails.
    platform::DispatchQueue::main()->async([weak, width = size.width] {
        auto self = weak.lock();
        if (!self) return;
        self->loadWebsiteHTMLStringFormattedForIpadWithWidth(width);
        self->updateButtons();
    });
}

void SupportWebViewController::loadData() {
    std::weak_ptr<SupportWebViewController> weak = sharedAs<SupportWebViewController>();
    // The load starts inside the callback so that progressHUD_ is already set when a path below
    // calls removeHUD().
    util::displayOnCurrentViewHUDIndicatorWithText(
        *this, platform::NSLocalizedString(kLoadingText),
        [weak](const std::shared_ptr<platform::UIProgressHUD>& hud) {
            auto self = weak.lock();
            if (!self) return;
            self->progressHUD_ = hud;
            if (isTablet())
                self->loadWebsiteHTMLStringFormattedForIpadWithWidth(self->view()->bounds().size.width);
            else
                self->loadWebsiteForPhone();
            self->updateButtons();
        });
}

void SupportWebViewController::loadWebsiteHTMLStringFormattedForIpadWithWidth(double width) {
    if (webView_->isLoading()) webView_->stopLoading();
    // The download's callback reads this member, not the parameter. If 768 is asked for first and
    // 1024 before the page arrives, the page is laid out once, for 1024.
    pendingWidth_ = width;
    if (htmlPageLoaded_) {
        removeHUD();
        layOutKeptPage(width);
        return;
    }
    // A layout asked for while the page is on its way only changes the width used then.
    downloadPage([](SupportWebViewController& self) { self.layOutKeptPage(self.pendingWidth_); });
}

void SupportWebViewController::loadWebsiteForPhone() {
    if (webView_->isLoading()) webView_->stopLoading();
    downloadPage([](SupportWebViewController& self) {
        self.webView_->loadHTMLStringBaseURL(*self.htmlPageLoaded_, self.baseURLFromHTMLString(*self.htmlPageLoaded_));
    });
}

// Shared by the tablet and phone paths. The downloader doubles as the busy flag: a call made while
// one is held returns at once and its `show` is dropped.
void SupportWebViewController::downloadPage(std::function<void(SupportWebViewController&)> show) {
    // The page is fetched off the main thread; the HUD stays until it arrives.
    if (downloader_) return;
    std::weak_ptr<SupportWebViewController> weak = sharedAs<SupportWebViewController>();
    downloader_ = HelpPageDownloader::download(
        webURL_, [weak, show = std::move(show)](std::optional<HelpPageDownloader::Page> page,
                                                std::optional<platform::Error> error) {
            auto self = weak.lock();
            if (!self) return;
            // Released first, so that a later call can fetch again. After a failure no page is
            // kept, and the next tablet layout starts a new download.
            self->downloader_.reset();
            self->removeHUD();
            if (!page) {
                // The substitute error gives the error page a text when the downloader reports
                // neither a page nor an error.
                self->showError(error.value_or(platform::Error::withDescription("NSURLErrorDomain", -1,
                                                                                "The help page could not be loaded.")));
                self->updateButtons();
                return;
            }
            // Both members are stored before `show` runs, because it dereferences the HTML and
            // works out the base address from them.
            self->htmlPageLoaded_ = std::move(page->html);
            self->pageAddress_ = std::move(page->address);
            show(*self);
            self->updateButtons();
        });
}

// Needs a kept page. The base address is read before the style goes in, and the styled HTML
// replaces the kept one, so layouts for 768 and then 1024 each add their rule to the same text.
void SupportWebViewController::layOutKeptPage(double width) {
    const std::string base = baseURLFromHTMLString(*htmlPageLoaded_);
    htmlPageLoaded_ = HelpPageHTML::insertingWidthStyle(*htmlPageLoaded_, width);
    webView_->loadHTMLStringBaseURL(*htmlPageLoaded_, base);
}

std::string SupportWebViewController::baseURLFromHTMLString(const std::string& html) const {
    // The downloaded page's address goes first, since relative links belong to where the page
    // really came from; the requested one serves until a download has supplied it.
    return HelpPageHTML::baseURLFromHTMLString(html, pageAddress_.empty() ? webURL_ : pageAddress_);
}

void SupportWebViewController::updateButtons() {
    // The buttons are made in viewDidLoad(), after the web view, so a call before that does
    // nothing and never touches a null web view.
    if (goBack_) goBack_->setEnabled(webView_->canGoBack());
    if (goForward_) goForward_->setEnabled(webView_->canGoForward());
}

void SupportWebViewController::showActivity(bool on) {
    platform::UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(on);
}

void SupportWebViewController::showWebview(bool visible) {
    // The local copy keeps the web view alive for the animation without holding the controller.
    auto web = webView_;
    platform::UIView::animateWithDuration(kFadeSeconds, [web, visible] { web->setAlpha(visible ? 1 : 0); });
}

void SupportWebViewController::removeHUD() {
    if (progressHUD_) progressHUD_->hide(true);
    // Dropping the pointer makes repeated calls harmless; the end of the download and the end of
    // the page's load both come here.
    progressHUD_.reset();
}

void SupportWebViewController::clearUIWebviewCache() {}

bool SupportWebViewController::webViewShouldStartLoadWithRequestNavigationType(platform::UIWebView&,
                                                                                const platform::uikit::NSURLRequest& request,
                                                                                platform::UIWebViewNavigationType) {
    // Returning false keeps the web view from following the mail link; other requests load as
    // usual.
    if (!hasMailtoScheme(request.URL)) return true;
    openMailLink(request.URL);
    return false;
}

void SupportWebViewController::openMailLink(const std::string& url) {
    if (!platform::MFMailComposeViewController::canSendMail()) return;
    const std::string link = url.substr(std::string("mailto:").size());
    const std::string specifier = link.substr(0, link.find('?'));
    // Only the address, the subject and the body of the link reach the mail.
    const auto query = Utils::queryDictionary(url).value_or(std::map<std::string, std::string>{});
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    composer->setMailComposeDelegate(sharedAs<SupportWebViewController>());
    // An address that is turned down leaves the recipient field empty; the composer still opens
    // with the subject and body.
    if (auto address = singleAddress(specifier)) composer->setToRecipients({*address});
    if (auto subject = query.find("subject"); subject != query.end()) composer->setSubject(subject->second);
    // The false marks the body as plain text, so markup in a link is shown as typed.
    if (auto body = query.find("body"); body != query.end()) composer->setMessageBody(body->second, false);
    presentViewController(composer, true);
}

void SupportWebViewController::webViewDidStartLoad(platform::UIWebView&) {
    showActivity(true);
    updateButtons();
}

void SupportWebViewController::webViewDidFinishLoad(platform::UIWebView&) {
    showWebview(true);
    auto scroll = webView_->scrollView();
    // Equal limits switch zooming off.
    scroll->minimumZoomScale = 1.0;
    scroll->maximumZoomScale = 1.0;
    const double width = view()->bounds().size.width;
    const double height = webView_->contentHeight();
    // On a phone a page 1000 high scrolls over 955, and one shorter than the inset gets 0 instead
    // of a negative height.
    scroll->setContentSize({width, isTablet() ? height : std::max(0.0, height - kPhoneBottomInset)});
    showActivity(false);
    updateButtons();
    removeHUD();
}

// The HUD, buttons and indicator are settled before the code is checked, so a cancelled load, such
// as one ended by stopLoading(), cleans up too but brings no error page.
void SupportWebViewController::webViewDidFailLoadWithError(platform::UIWebView&, const platform::Error& error) {
    removeHUD();
    updateButtons();
    showActivity(false);
    if (error.code == kCancelledErrorCode) return;
    showError(error);
}

// The error page goes straight to the web view and leaves the kept HTML alone, so a tablet can
// still lay out an earlier page after a size change.
void SupportWebViewController::showError(const platform::Error& error) {
    DDLogWarn("SupportWebViewController: the help page failed: {}", error.localizedDescription());
    showWebview(true);
    webView_->loadHTMLStringBaseURL(errorPage(error.localizedDescription()), "");
}

std::string SupportWebViewController::errorPage(const std::string& description) {
    // Escaping keeps characters such as "<" in the description from being read as markup in the
    // page.
    return TextFormat::fillFormat(kErrorPageFormat, {ShareText::htmlEscape(description)});
}

void SupportWebViewController::mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& composer,
                                                                             platform::MFMailComposeResult,
                                                                             const std::optional<platform::Error>&) {
    // The composer closes the same way whether the mail was sent, saved, cancelled or failed.
    composer.dismissViewControllerAnimated(true);
}

}  // namespace kestrin
