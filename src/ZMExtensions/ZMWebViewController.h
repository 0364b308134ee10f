#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWebViewDelegate.h"

namespace zm {

// One web page inside the app, in a navigation controller the caller
// presents: a loading overlay while the page loads, an error alert when it
// fails, and a Done button that closes the screen. Main thread only.
class ZMWebViewController : public platform::UIViewController, public platform::UIWebViewDelegate {
public:
    // The library's storyboard: a navigation controller around this screen.
    static constexpr const char* kStoryboardName = "ZMWebViewStoryboard";
    static constexpr const char* kSceneIdentifier = "ZMWebViewController";
    static constexpr const char* kNavigationSceneIdentifier = "ZMWebViewNavigationController";
    static constexpr const char* kDoneButtonTitle = "Done";

    ZMWebViewController() = default;

    // The navigation controller of the library's storyboard with its web
    // screen set to `url` and titled `title`; nothing is presented. Null (with
    // a log line) when the storyboard does not hold that screen.
    static std::shared_ptr<platform::UINavigationController> controller(const std::string& url,
                                                                        const std::string& title);
    // Registers the library's storyboard (again) with the storyboard registry.
    static void registerStoryboard();

    // The address to load, set before the view loads.
    std::optional<std::string> url;
    // The web view of the screen (the storyboard's outlet).
    std::shared_ptr<platform::UIWebView> webView;

    // Makes the screen's view with its web view when the outlet is not set.
    void loadView() override;
    // Shows the loading overlay over the web view and loads `url` (the
    // protocol's cache policy, 60 s). Without a valid address nothing loads
    // and the overlay does not show.
    void viewDidLoad() override;
    // Hides the loading overlay (harmless when it is already hidden).
    void webViewDidFinishLoad(platform::UIWebView& webView) override;
    // Shows the error alert; the overlay stays.
    void webViewDidFailLoadWithError(platform::UIWebView& webView, const platform::Error& error) override;
    // Dismisses the presented navigation controller, animated.
    virtual void doneButtonPressed();
};

}  // namespace zm
