/*
 * Shows a decrypted document in a web view that stays transparent until its load finishes.
 * loadFileScreenSize() gets the decrypted copy, builds the view and starts the request; the web
 * view's delegate calls drive the rest. The start shows an activity indicator, the finish adds the
 * document view and fades the web view in, and a failure discards the web view and calls
 * loadFileScreenSize() again. webView_ and failed_ decide whether a load may start.
 */
#include "ui/viewer/FileDocumentQLViewController.h"

#include "items/ItemInterationController.h"
#include "ui/viewer/LocalDocumentView.h"
#include "platform/foundation/Error.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIWebView.h"
#include "store/ErrorManagement.h"

namespace kestrin {

namespace {

constexpr platform::UIViewAutoresizing kFlexibleSize =
    platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;

std::string fileURL(const std::filesystem::path& path) { return "file://" + path.string(); }

}  // namespace

std::optional<std::filesystem::path> FileDocumentQLViewController::decryptedDocument() {
    return itemIC() ? itemIC()->fileNotEncryptedOnDisk(false) : std::nullopt;
}

// The light pass shows nothing and only clears the count of failed loads.
void FileDocumentQLViewController::loadVeryLightRepresentationOfFile() { triesCount_ = 0; }

void FileDocumentQLViewController::loadFileScreenSize() {
    // A load under way or done, or a final failure, makes further requests from the viewer do
    // nothing.
    if (webView_ || failed_) return;
    const auto document = decryptedDocument();
    if (!document) {
        // Nothing to load: an empty load would only fail six times over.
        failed_ = true;
        ErrorManagement::displayCriticalError(
            platform::Error::withDescription(kErrorDomain, 1, "The document could not be decrypted."), kErrorContext);
        return;
    }
    // Set before the request starts, because the navigation check compares each request with it.
    documentURL_ = fileURL(*document);
    webView_ = std::make_shared<platform::UIWebView>(view()->bounds());
    webView_->setDelegate(std::static_pointer_cast<FileDocumentQLViewController>(shared_from_this()));
    webView_->scalesPageToFit = true;
    webView_->setAutoresizingMask(kFlexibleSize);
    webView_->setBackgroundColor(std::nullopt);
    webView_->setAlpha(0);
    view()->addSubview(webView_);
    webView_->loadRequest(platform::uikit::NSURLRequest::requestWithURL(*documentURL_));
}

// The comparison is exact: even a link to another place in the same document, which adds a
// fragment to the URL, is refused.
bool FileDocumentQLViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::UIWebView&, const platform::uikit::NSURLRequest& request, platform::UIWebViewNavigationType) {
    // Only the item's own file: a decrypted document never reaches the network.
    const bool allowed = documentURL_ && request.URL == *documentURL_;
    if (!allowed) DDLogInfo("The document page refused a navigation away from its document");
    return allowed;
}

void FileDocumentQLViewController::webViewDidStartLoad(platform::UIWebView&) {
    DDLogInfo("document start loding");
    startActivity();
}

void FileDocumentQLViewController::webViewDidFinishLoad(platform::UIWebView&) {
    DDLogInfo("document loaded");
    triesCount_ = 0;
    if (documentURL_ && !documentView_) {
        documentView_ = LocalDocumentView::viewForFile(documentURL_->substr(7), view()->bounds().size);
        documentView_->setAutoresizingMask(kFlexibleSize);
        webView_->addSubview(documentView_);
    }
    std::weak_ptr<FileDocumentQLViewController> weak =
        std::static_pointer_cast<FileDocumentQLViewController>(shared_from_this());
    platform::UIView::animateWithDuration(
        0.3,
        [weak] {
            if (auto me = weak.lock(); me && me->webView_) me->webView_->setAlpha(1);
        },
        [weak](bool) {
            if (auto me = weak.lock()) me->removeActivity();
        });
}

void FileDocumentQLViewController::webViewDidFailLoadWithError(platform::UIWebView&, const platform::Error& error) {
    removeActivity();
    // Failures 1 to 5 in a row each lead to a new load; the sixth reaches kMaxLoads, shows the
    // error and sets failed_, which stops later loads.
    ++triesCount_;
    if (triesCount_ >= kMaxLoads) {
        ErrorManagement::displayCriticalError(error, kErrorContext);
        triesCount_ = 0;
        failed_ = true;
        return;
    }
    if (webView_) {
        // Clearing the delegate keeps the discarded view from reporting here, and resetting
        // webView_ lets loadFileScreenSize() pass its first check.
        webView_->setDelegate(nullptr);
        webView_->removeFromSuperview();
        webView_.reset();
    }
    loadFileScreenSize();
}

void FileDocumentQLViewController::startActivity() {
    // Drops an earlier indicator first, so a second start does not leave one on screen.
    removeActivity();
    activityView_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    activityView_->setAutoresizingMask(
        platform::UIViewAutoresizingFlexibleLeftMargin | platform::UIViewAutoresizingFlexibleRightMargin |
        platform::UIViewAutoresizingFlexibleTopMargin | platform::UIViewAutoresizingFlexibleBottomMargin);
    activityView_->startAnimating();
    view()->addSubview(activityView_);
    activityView_->setCenter({view()->bounds().size.width / 2, view()->bounds().size.height / 2});
}

void FileDocumentQLViewController::removeActivity() {
    if (activityView_) activityView_->removeFromSuperview();
    activityView_.reset();
}

}  // namespace kestrin
