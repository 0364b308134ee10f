#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ui/viewer/CustomQuickLookDetailViewController.h"
#include "platform/uikit/UIWebViewDelegate.h"

namespace platform {
class UIActivityIndicatorView;
class UIWebView;
}  // namespace platform

namespace kestrin {

// The page of a PDF or another document: once the viewer says so, the
// decrypted copy of the item's file loads in a web view that shows it when
// loaded. The web view loads that one file and nothing else: every other
// navigation (a link in the document included) is refused, and no script
// runs. A failed load is retried; the sixth failure in a row shows one
// critical error ("loading document") and the page stays blank. With no
// decrypted copy the page fails at once, with the same error, and never
// loads. The page sits between the viewer's bars.
class FileDocumentQLViewController : public CustomQuickLookDetailViewController,
                                     public platform::UIWebViewDelegate {
public:
    static constexpr const char* kErrorContext = "loading document";
    static constexpr const char* kErrorDomain = "FileDocumentQLViewController";
    // Loads in a row before the error.
    static constexpr int kMaxLoads = 6;

    void loadVeryLightRepresentationOfFile() override;
    void loadFileScreenSize() override;
    bool needCurrentControllerToolBar() override { return true; }

    const std::shared_ptr<platform::UIWebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::UIView>& documentView() const { return documentView_; }
    int triesCount() const { return triesCount_; }

    bool webViewShouldStartLoadWithRequestNavigationType(platform::UIWebView&, const platform::uikit::NSURLRequest& request,
                                                         platform::UIWebViewNavigationType) override;
    void webViewDidStartLoad(platform::UIWebView&) override;
    void webViewDidFinishLoad(platform::UIWebView&) override;
    void webViewDidFailLoadWithError(platform::UIWebView&, const platform::Error& error) override;

protected:
    // The decrypted copy of the item's first file; none when it cannot be made.
    virtual std::optional<std::filesystem::path> decryptedDocument();

private:
    void startActivity();
    void removeActivity();

    std::shared_ptr<platform::UIWebView> webView_;
    std::shared_ptr<platform::UIView> documentView_;
    std::shared_ptr<platform::UIActivityIndicatorView> activityView_;
    std::optional<std::string> documentURL_;
    bool failed_ = false;
    int triesCount_ = 0;
};

}  // namespace kestrin
