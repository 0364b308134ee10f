/*
 * Builds a web page screen inside a navigation controller from scene factories registered in code,
 * then drives one page load through the web view's delegate callbacks. controller() registers the
 * scenes, instantiates the first one and fills in the address and title. The address has to be in
 * place before the view loads, because viewDidLoad reads it once to start the request. The overlay
 * raised there comes down in webViewDidFinishLoad, while a failure goes to an alert instead.
 */
#include "ZMExtensions/ZMWebViewController.h"

#include "ZMExtensions/UIStoryboard+Extensions.h"
#include "ZMExtensions/UIView+LoadingOverlay.h"
#include "ZMExtensions/UIViewController+Alerts.h"
#include "ZMExtensions/URLEncoding.h"
#include "ZMExtensions/ZMExtensionsBundle.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStoryboard.h"

namespace zm {

void ZMWebViewController::registerStoryboard() {
    platform::assertMainQueue();
    using platform::UIStoryboard;
    UIStoryboard::registerScene(kStoryboardName, kSceneIdentifier, [](UIStoryboard&) {
        auto screen = std::make_shared<ZMWebViewController>();
        auto done = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Done);
        // The screen holds the button through its navigation item and the button holds this
        // action, so a strong pointer here would close a cycle and the screen would never be
        // freed.
        std::weak_ptr<ZMWebViewController> weak = screen;
        done->setTargetAction(weak, "doneButtonPressed:", [weak](platform::UIBarButtonItem&) {
            if (auto self = weak.lock()) self->doneButtonPressed();
        });
        screen->navigationItem()->setRightBarButtonItem(done);
        return screen;
    });
    UIStoryboard::registerScene(
        kStoryboardName, kNavigationSceneIdentifier,
        [](UIStoryboard& storyboard) -> std::shared_ptr<platform::UIViewController> {
            // The root comes from the scene registered above, so it arrives with its Done button
            // already wired.
            auto root = storyboard.instantiateViewControllerWithIdentifier(kSceneIdentifier);
            return std::make_shared<platform::UINavigationController>(root);
        },
        true);
}

std::shared_ptr<platform::UINavigationController> ZMWebViewController::controller(const std::string& url,
                                                                                 const std::string& title) {
    platform::assertMainQueue();
    // The scenes must be registered before firstController looks them up; each call registers them
    // again.
    registerStoryboard();
    const auto bundle = ZMExtensionsBundle();
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(firstController(kStoryboardName, &bundle));
    // The casts give null for a wrong type, so a missing navigation controller and a different top
    // screen both end in the branch below.
    auto screen = navigation ? std::dynamic_pointer_cast<ZMWebViewController>(navigation->topViewController()) : nullptr;
    if (!screen) {
        DDLogError("The storyboard {} holds no web view screen", kStoryboardName);
        return nullptr;
    }
    screen->url = url;
    screen->setTitle(title);
    return navigation;
}

void ZMWebViewController::loadView() {
    platform::assertMainQueue();
    auto view = std::make_shared<platform::UIView>(platform::UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(platform::UIColor::whiteColor());
    // A web view that is already set is kept with its own frame and mask and is only added to the
    // new view.
    if (!webView) {
        webView = std::make_shared<platform::UIWebView>(view->bounds());
        webView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth |
                                     platform::UIViewAutoresizingFlexibleHeight);
    }
    view->addSubview(webView);
    setView(view);
}

void ZMWebViewController::viewDidLoad() {
    platform::assertMainQueue();
    UIViewController::viewDidLoad();
    if (!webView) return;
    // This returns before the overlay goes up: with no request started, no callback would come to
    // take it down.
    if (!url || !isValidURL(*url)) {
        DDLogError("The web view screen has no valid address to load");
        return;
    }
    showLoading(webView);
    // The delegate is set before the request starts, so that no callback of this load is missed.
    webView->setDelegate(sharedAs<platform::UIWebViewDelegate>());
    auto request = platform::uikit::NSURLRequest::requestWithURL(*url);
    request.cachePolicy = platform::uikit::NSURLRequestCachePolicy::UseProtocolCachePolicy;
    request.timeoutInterval = 60;
    webView->loadRequest(request);
}

void ZMWebViewController::webViewDidFinishLoad(platform::UIWebView& view) {
    platform::assertMainQueue();
    hideLoading(view.sharedAs<platform::UIView>());
}

void ZMWebViewController::webViewDidFailLoadWithError(platform::UIWebView&, const platform::Error& error) {
    platform::assertMainQueue();
    displayError(*this, error);
}

void ZMWebViewController::doneButtonPressed() { dismissController(*this); }

}  // namespace zm
