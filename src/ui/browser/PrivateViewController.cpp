/*
 * Runs the private browser's screen: it loads the item's page, reports failures and puts the login
 * and password into the page's fields. A load ends in webViewDidFinishLoad, which shows the page
 * and schedules the autofill, or in webViewDidFailLoadWithError, which tries the pass-through
 * connection once and then reloads or shows a title. currentURL_ and currentRequest_ follow each
 * navigation, so that retries ask for the page last wanted. trustOverrideSeen_ bars filling, by
 * hand or automatically, once a page came in under a trust override. releaseServices ends the
 * notifier, the connection and the hook.
 */
#include "ui/browser/PrivateViewController.h"

#include "browser/PassThroughConnection.h"
#include "browser/TKAURLProtocol.h"
#include "browser/URLInteractionController.h"
#include "browser/WebFillPolicy.h"
#include "browser/WebFormScripts.h"
#include "common/NSString+util.h"
#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIWebView.h"
#include "platform/uikit/UIWindow.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/WebRequest.h"
#include "ui/browser/LoginPasswordPanel.h"
#include "ui/common/UIViewController+util.h"

namespace kestrin {

namespace {

using platform::NSLocalizedString;

constexpr long kCancelledLoad = -999;
constexpr double kFixedSpace = 16;

std::shared_ptr<platform::UIBarButtonItem> browserBarItem(const std::string& image, const std::string& label) {
    auto item = std::make_shared<platform::UIBarButtonItem>(platform::UIImage::imageNamed(image),
                                                            platform::UIBarButtonItemStyle::Plain);
    // Without its image the button would be blank, so the label becomes its title. The label also
    // serves as the accessibility text in both cases.
    if (!item->image()) item->setTitle(label);
    item->accessibilityLabel = label;
    return item;
}

std::shared_ptr<platform::UIBarButtonItem> browserFixedSpace() {
    auto space = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FixedSpace);
    space->width = kFixedSpace;
    return space;
}

// Searches the view and then its subviews depth first for the one that holds the keyboard focus.
// The callers pass the web view, so null means that no field of the page is being edited.
std::shared_ptr<platform::UIView> focusedViewIn(const std::shared_ptr<platform::UIView>& view) {
    if (!view) return nullptr;
    if (view->isFirstResponder()) return view;
    for (const auto& sub : view->subviews())
        if (auto found = focusedViewIn(sub)) return found;
    return nullptr;
}

std::shared_ptr<platform::UILabel> browserCentredLabel(const platform::CGRect& frame) {
    auto label = std::make_shared<platform::UILabel>(frame);
    label->setTextAlignment(platform::NSTextAlignment::Center);
    // Zero lifts the line limit, so long or translated messages wrap instead of being cut.
    label->setNumberOfLines(0);
    label->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    return label;
}

}  // namespace

PrivateViewController::PrivateViewController(Services services) : services_(std::move(services)) {}

PrivateViewController::~PrivateViewController() { releaseServices(); }

// Called on dismissal, at the app's end and from the destructor, so the flag makes every call
// after the first do nothing. It must not use self(), since in the destructor no shared owner is
// left. The pointers are checked because the screen can be freed before viewDidLoad has made the
// notifier, and because the hook and the connection are optional.
void PrivateViewController::releaseServices() {
    if (servicesReleased_) return;
    servicesReleased_ = true;
    observers_.clear();
    if (hostReach_) hostReach_->stopNotifier();
    if (services_.passThrough) services_.passThrough->cancel();
    if (services_.hook) {
        // A dialog still up is answered "Cancel": nobody will answer it now.
        services_.hook->endChallenges();
        services_.hook->setLoginDelegate(nullptr);
        services_.hook->unregisterProtocol();
    }
}

std::shared_ptr<PrivateViewController> PrivateViewController::self() { return sharedAs<PrivateViewController>(); }

std::string PrivateViewController::login() const { return URLIC_ ? URLIC_->login() : std::string(); }

std::string PrivateViewController::password() const { return URLIC_ ? URLIC_->password() : std::string(); }

platform::UIInterfaceOrientationMask PrivateViewController::supportedInterfaceOrientations() {
    return platform::UIInterfaceOrientationMaskAll;
}

void PrivateViewController::loadView() {
    // This is only a starting size. The positions below are worked out from it, and the
    // autoresizing masks carry them over to the real one.
    auto root = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, 480));
    root->setBackgroundColor(platform::UIColor::whiteColor());
    const auto bounds = root->bounds();
    const auto all = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight;

    myWebView_ = std::make_shared<platform::UIWebView>(bounds);
    myWebView_->setAutoresizingMask(all);
    root->addSubview(myWebView_);

    noInternetLabel_ = browserCentredLabel(platform::CGRectMake(20, 180, bounds.size.width - 40, 40));
    noInternetLabel_->setHidden(true);
    root->addSubview(noInternetLabel_);

    serverNotFoundPlaceHolder_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 140, bounds.size.width, 140));
    serverNotFoundPlaceHolder_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    serverNotFoundTitle_ = browserCentredLabel(platform::CGRectMake(20, 0, bounds.size.width - 40, 50));
    serverNotFoundSubTitle_ = browserCentredLabel(platform::CGRectMake(20, 56, bounds.size.width - 40, 80));
    serverNotFoundSubTitle_->setTextColor(platform::UIColor::grayColor());
    serverNotFoundPlaceHolder_->addSubview(serverNotFoundTitle_);
    serverNotFoundPlaceHolder_->addSubview(serverNotFoundSubTitle_);
    serverNotFoundPlaceHolder_->setHidden(true);
    root->addSubview(serverNotFoundPlaceHolder_);

    loadingMessage_ = std::make_shared<platform::UIView>(platform::CGRectMake(0, 180, bounds.size.width, 80));
    loadingMessage_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    loadingActivity_ = std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
    // Half the width less half the indicator's own 20 points centres it: 320 / 2 - 10 = 150. The
    // flexible margins on both sides keep it in the middle when the width changes.
    loadingActivity_->setFrame(platform::CGRectMake(bounds.size.width / 2 - 10, 0, 20, 20));
    loadingActivity_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                                          platform::UIViewAutoresizingFlexibleRightMargin);
    loadingLabel_ = browserCentredLabel(platform::CGRectMake(20, 30, bounds.size.width - 40, 30));
    loadingMessage_->addSubview(loadingActivity_);
    loadingMessage_->addSubview(loadingLabel_);
    loadingMessage_->setHidden(true);
    root->addSubview(loadingMessage_);

    // The panel is added last, so it lies over the page and the messages when it drops down.
    panel_ = LoginPasswordPanel::panelWithFrame(
        platform::CGRectMake(0, 0, bounds.size.width, LoginPasswordPanel::kHeight));
    panel_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    root->addSubview(panel_);
    setView(root);
}

void PrivateViewController::viewDidLoad() {
    platform::UIViewController::viewDidLoad();
    noInternetLabel_->setText(NSLocalizedString(kNoInternetText));
    serverNotFoundTitle_->setText(NSLocalizedString(kServerNotFoundTitle));
    auto me = self();
    myWebView_->setDelegate(me);
    // An item without a usable address leaves currentURL_ unset, and loadWebPageFromUrl then does
    // nothing.
    if (URLIC_) {
        const std::string best = URLIC_->bestURL();
        if (!best.empty()) currentURL_ = util::makeUsableUrl(best);
    }
    // The web view stays hidden until the first load finishes, so that the loading and failure
    // messages are not drawn over an empty page.
    myWebView_->setHidden(true);

    std::weak_ptr<PrivateViewController> weak = me;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    hostReach_ = platform::Reachability::reachabilityWithHostName(services_.reachabilityHost);
    // The observer listens to this one reachability object and is in place before the notifier
    // starts, so that no early change is missed.
    observers_.push_back(center.addObserverForName(platform::kNetworkReachabilityChangedNotification, hostReach_.get(),
                                                   [weak](const platform::NSNotification&) {
                                                       if (auto screen = weak.lock()) screen->reachabilityDidChange();
                                                   }));
    hostReach_->startNotifier();
    // Kept as a plain number, where 0 means no network; the load and failure paths test for just
    // that.
    netStatus_ = static_cast<int>(hostReach_->currentReachabilityStatus());
    // The app's end cancels the page's load, whose worker the end waits
    // for, and releases what the browser registered while the app's
    // registries still exist.
    observers_.push_back(center.addObserverForName(platform::UIApplicationWillTerminateNotification, nullptr,
                                                   [weak](const platform::NSNotification&) {
                                                       auto screen = weak.lock();
                                                       if (!screen) return;
                                                       screen->myWebView_->stopLoading();
                                                       screen->releaseServices();
                                                   }));
    observers_.push_back(center.addObserverForName(platform::UIKeyboardWillShowNotification, nullptr,
                                                   [weak](const platform::NSNotification&) {
                                                       if (auto screen = weak.lock()) screen->keyboardWillShow();
                                                   }));
    observers_.push_back(center.addObserverForName(platform::UIKeyboardWillHideNotification, nullptr,
                                                   [weak](const platform::NSNotification&) {
                                                       if (auto screen = weak.lock()) screen->keyboardWillHide();
                                                   }));

    panel_->setActions({[weak] { if (auto s = weak.lock()) s->copyLoginToClipboard(); },
                        [weak] { if (auto s = weak.lock()) s->copyPasswordToClipboard(); },
                        [weak] { if (auto s = weak.lock()) s->toggleLoginAndPassword(); }});
    panel_->initShowLoginAndPassword(login(), password());
    // The panel has just been pulled up, and the flag must agree with that: toggleLoginAndPassword
    // goes by the flag alone and does not ask the panel.
    isLoginPasswordVisible_ = false;
    // The bar's buttons must exist before the first load starts, because the load's callbacks
    // enable and disable them without checking for null.
    setUpNavigationBar();
    // Without a network nothing is loaded now; reachabilityDidChange starts the load once the host
    // can be reached.
    if (netStatus_ == 0) {
        noInternetLabel_->setHidden(false);
    } else {
        loadWebPageFromUrl();
    }
    if (services_.cookies) {
        services_.cookies->setCookieAcceptPolicy(platform::NSHTTPCookieAcceptPolicy::Always);
        services_.cookies->deleteAllCookies();
    }
    if (services_.hook) {
        services_.hook->registerProtocol();
        services_.hook->setLoginDelegate(me);
    }
}

void PrivateViewController::viewDidDisappear(bool animated) {
    platform::UIViewController::viewDidDisappear(animated);
    // Only the browser's own dismissal ends it; a dialog over it does not.
    auto navigation = navigationController();
    if (!isBeingDismissed() && !(navigation && navigation->isBeingDismissed())) return;
    platform::UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
    // The delegate is taken away before the load is stopped, so that the cancelled load cannot
    // call back into a screen that is closing.
    myWebView_->setDelegate(nullptr);
    myWebView_->stopLoading();
    clearCookies();
    // Closed for good: the hook is not left registered until the screen is freed.
    releaseServices();
}

// Empties the whole store, which is the app's shared one when the browser comes from the
// storyboard, and not just the cookies set by this browser's pages.
void PrivateViewController::clearCookies() {
    if (services_.cookies) services_.cookies->deleteAllCookies();
}

void PrivateViewController::setUpNavigationBar() {
    std::weak_ptr<PrivateViewController> weak = self();
    closeButton_ = browserBarItem("close-privatebrowser-icon", NSLocalizedString("Close"));
    closeButton_->setTargetAction(weak, "closeController", [weak](platform::UIBarButtonItem&) {
        if (auto s = weak.lock()) s->closeController();
    });
    linkButton_ = browserBarItem("link-icon", NSLocalizedString("Link"));
    linkButton_->setTargetAction(weak, "linkButtonPressed:", [weak](platform::UIBarButtonItem&) {
        if (auto s = weak.lock()) s->linkButtonPressed();
    });
    // Linking works on the field being edited, so the button stays off until the keyboard shows.
    linkButton_->setEnabled(false);
    navigationItem()->setLeftBarButtonItem(closeButton_);
    navigationItem()->setRightBarButtonItem(linkButton_);

    previousButton_ = browserBarItem("previous-icon", NSLocalizedString("Back"));
    previousButton_->setTargetAction(weak, "goBack", [weak](platform::UIBarButtonItem&) {
        if (auto s = weak.lock()) s->myWebView_->goBack();
    });
    previousButton_->setEnabled(false);
    nextButton_ = browserBarItem("next-icon", NSLocalizedString("Forward"));
    nextButton_->setTargetAction(weak, "goForward", [weak](platform::UIBarButtonItem&) {
        if (auto s = weak.lock()) s->myWebView_->goForward();
    });
    nextButton_->setEnabled(false);
    reloadButton_ = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Refresh);
    reloadButton_->setTargetAction(weak, "reload", [weak](platform::UIBarButtonItem&) {
        if (auto s = weak.lock()) s->reloadPage();
    });
    reloadButton_->setEnabled(false);
    passwordButton_ = browserBarItem("AccessoryIcon_ShowPassword", NSLocalizedString("Show password"));
    passwordButton_->setTargetAction(weak, "toggleLoginAndPassword:", [weak](platform::UIBarButtonItem&) {
        if (auto s = weak.lock()) s->toggleLoginAndPassword();
    });
    // This goes by the password alone: an item with only a login leaves the button off.
    passwordButton_->setEnabled(!password().empty());
    // The scene without a navigation controller has no toolbar to fill. The buttons are still
    // made, since other methods rely on them.
    if (auto navigation = navigationController()) {
        // The page and the panel start below the bar.
        navigation->navigationBar()->setTranslucent(false);
        navigation->setToolbarHidden(false, true);
        navigation->toolbar()->setItems(
            {previousButton_, browserFixedSpace(), nextButton_, browserFixedSpace(), reloadButton_,
             std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::FlexibleSpace),
             passwordButton_});
    }
}

// Reload needs an idle web view and at least one page that finished loading. After a failure
// showServerNotFound decides by the web view's request instead, so that a first page that failed
// can be tried again.
void PrivateViewController::updateNavigationButtonsAvailability() {
    previousButton_->setEnabled(myWebView_->canGoBack());
    nextButton_->setEnabled(myWebView_->canGoForward());
    reloadButton_->setEnabled(!myWebView_->isLoading() && lastURLLoadedSuccefully_.has_value());
    passwordButton_->setEnabled(!password().empty());
}

// Loads the address last navigated to, which is the item's own only until the user follows a link.
// A return of the network therefore brings back the page the user was on.
void PrivateViewController::loadWebPageFromUrl() {
    if (!currentURL_) return;
    startLoadingAnimation();
    currentRequest_ = platform::uikit::NSURLRequest::requestWithURL(*currentURL_);
    myWebView_->loadRequest(*currentRequest_);
}

void PrivateViewController::startLoadingAnimation() {
    loadingMessage_->setHidden(false);
    loadingLabel_->setText(NSLocalizedString("Loading..."));
    loadingActivity_->startAnimating();
}

void PrivateViewController::stopLoadingAnimation() {
    loadingActivity_->stopAnimating();
    loadingMessage_->setHidden(true);
    platform::UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}

bool PrivateViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::UIWebView&, const platform::uikit::NSURLRequest& request, platform::UIWebViewNavigationType) {
    // Remembered before the load begins, so that a failure can name the address and the
    // pass-through can ask for it. The request is made anew from the URL alone and carries none of
    // the original's headers or body.
    currentURL_ = request.URL;
    currentRequest_ = platform::uikit::NSURLRequest::requestWithURL(request.URL);
    return true;
}

void PrivateViewController::webViewDidStartLoad(platform::UIWebView&) {
    platform::UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(true);
}

void PrivateViewController::webViewDidFinishLoad(platform::UIWebView& web) {
    // The page came through, so a later failure is entitled to a pass-through of its own.
    reloadAfterPassThrough_ = false;
    // Nothing sets this flag back: one page under an override stops the filling for the rest of
    // this screen's life, also on pages loaded normally afterwards.
    if (web.pageLoadedUnderTrustOverride()) trustOverrideSeen_ = true;
    const std::string title = web.stringByEvaluatingJavaScriptFromString("document.title");
    // Must be set before updateNavigationButtonsAvailability, which enables Reload only when some
    // page has loaded.
    lastURLLoadedSuccefully_ = currentURL_;
    stopLoadingAnimation();
    serverNotFoundPlaceHolder_->setHidden(true);
    setTitle(title);
    updateNavigationButtonsAvailability();
    // The fill waits a moment and then checks the page on show at that time, not the one that
    // finished here. The weak pointer lets the screen be closed in between.
    std::weak_ptr<PrivateViewController> weak = self();
    platform::DispatchQueue::main()->after(kAutoFillDelay, [weak] {
        if (auto s = weak.lock()) s->autoFillLoginAndPassword();
    });
    web.setHidden(false);
}

void PrivateViewController::webViewDidFailLoadWithError(platform::UIWebView&, const platform::Error& error) {
    // A cancelled load is no failure to report: it comes from stopping the page or from a new
    // navigation taking its place.
    if (error.code == kCancelledLoad) return;
    // Without a network the no-internet message already tells the reason, so only the loading
    // message goes away.
    if (netStatus_ == 0) {
        stopLoadingAnimation();
        return;
    }
    // A page that fails again right after its pass-through would only start
    // another one: it is reported as not found instead.
    if (reloadAfterPassThrough_) {
        reloadAfterPassThrough_ = false;
        showServerNotFound(error);
        return;
    }
    createConnectionToPassThroughHTTPSAuthentication(error);
}

// Asks for the failed address over the app's own connection. If that works, the page is loaded
// again in the web view; if not, the connection's error chooses the title. Without a connection or
// a request to repeat, the page's own error is shown.
void PrivateViewController::createConnectionToPassThroughHTTPSAuthentication(const platform::Error& pageError) {
    if (!services_.passThrough || !currentRequest_) {
        showServerNotFound(pageError);
        return;
    }
    platform::WebRequest request;
    request.url = currentRequest_->URL;
    request.timeoutSeconds = currentRequest_->timeoutInterval;
    std::weak_ptr<PrivateViewController> weak = self();
    services_.passThrough->start(request, [weak](bool ok, bool overridden, const platform::Error& error) {
        auto s = weak.lock();
        if (!s) return;
        if (!ok) {
            s->showServerNotFound(error);
            return;
        }
        if (overridden) s->trustOverrideSeen_ = true;
        // Set before the reload, because the reload's failure handler reads it. The whole path is:
        // load fails, pass-through succeeds, reload fails, title shown.
        s->reloadAfterPassThrough_ = true;
        if (s->currentRequest_) s->myWebView_->loadRequest(*s->currentRequest_);
    });
}

// Leaves just one message on screen: the no-internet label, the page and the loading message are
// all hidden. The subtitle names the address last asked for.
void PrivateViewController::showServerNotFound(const platform::Error& error) {
    noInternetLabel_->setHidden(true);
    serverNotFoundTitle_->setText(NSLocalizedString(PageFailureTitle::forError(error)));
    serverNotFoundSubTitle_->setText(
        TextFormat::fillFormat(NSLocalizedString(kServerNotFoundFormat), {currentURL_.value_or("")}));
    serverNotFoundPlaceHolder_->setHidden(false);
    myWebView_->setHidden(true);
    stopLoadingAnimation();
    // Reload is possible as soon as the web view has a request, even if no page has ever finished.
    reloadButton_->setEnabled(myWebView_->request().has_value());
}

// Without a request there is nothing to repeat. A page on show stays visible while it reloads;
// only a failure message is exchanged for the loading one.
void PrivateViewController::reloadPage() {
    if (!myWebView_->request()) return;
    if (!serverNotFoundPlaceHolder_->isHidden()) {
        // The failure's message gives way to the loading one.
        serverNotFoundPlaceHolder_->setHidden(true);
        startLoadingAnimation();
    }
    myWebView_->reload();
}

void PrivateViewController::reachabilityDidChange() {
    netStatus_ = static_cast<int>(hostReach_->currentReachabilityStatus());
    if (netStatus_ != 0) {
        // A load already under way is left to finish. An idle browser loads again at any report
        // that the host can be reached, since the earlier status is not compared.
        if (!myWebView_->isLoading()) {
            loadWebPageFromUrl();
            serverNotFoundPlaceHolder_->setHidden(true);
            noInternetLabel_->setHidden(true);
        }
        return;
    }
    myWebView_->stopLoading();
    myWebView_->setHidden(true);
    serverNotFoundPlaceHolder_->setHidden(true);
    noInternetLabel_->setHidden(false);
    stopLoadingAnimation();
}

void PrivateViewController::closeController() {
    if (auto presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(true);
    } else if (auto navigation = navigationController()) {
        navigation->dismissViewControllerAnimated(true);
    }
}

// The flag flips at once and not at the end of the animation, so a second tap during the animation
// turns the panel round.
void PrivateViewController::toggleLoginAndPassword() {
    if (isLoginPasswordVisible_) {
        passwordButton_->setImage(platform::UIImage::imageNamed("AccessoryIcon_ShowPassword"));
        panel_->hideLoginAndPasswordWithAnimation(true);
    } else {
        passwordButton_->setImage(platform::UIImage::imageNamed("AccessoryIcon_HidePassword"));
        // The panel drops down below the bar, whether the bar covers the screen or not.
        auto frame = panel_->frame();
        frame.origin.y = topLayoutGuide() ? topLayoutGuide()->length() : 0;
        // A view's frame is not reliable under a transform, so the transform is reset before the
        // frame is set. The hide without animation then puts the panel at its upper position, from
        // which the animated show lets it drop.
        panel_->setTransform(platform::CGAffineTransformIdentity);
        panel_->setFrame(frame);
        panel_->hideLoginAndPasswordWithAnimation(false);
        panel_->showLoginAndPasswordWithAnimation(true);
    }
    isLoginPasswordVisible_ = !isLoginPasswordVisible_;
}

// The value goes through the function the browser was given and not straight to the pasteboard,
// because that function also sees to clearing it later.
void PrivateViewController::copyToClipboard(const std::string& text) {
    if (services_.copyToPasteboard) services_.copyToPasteboard(text);
    util::diplayQuicklyText(NSLocalizedString("Copied!"));
}

void PrivateViewController::copyLoginToClipboard() { copyToClipboard(login()); }

void PrivateViewController::copyPasswordToClipboard() { copyToClipboard(password()); }

void PrivateViewController::keyboardWillShow() {
    // A keyboard notification that comes while the button is already on returns here; otherwise it
    // would start a second pulse beside the running one.
    if (!linkButton_ || linkButton_->isEnabled()) return;
    linkButton_->setEnabled(true);
    linkButtonIsHighlighted(true);
}

// Turning the button off also ends the pulse, whose next step checks for it.
void PrivateViewController::keyboardWillHide() {
    if (linkButton_ && linkButton_->isEnabled()) linkButton_->setEnabled(false);
}

// One step of a pulse that calls itself: the button grows to 1.3, one step later shrinks to 0.8,
// then grows again. Each step first checks that the button is on and that a value still lacks its
// field, so the pulse ends by itself once the keyboard goes or both values are linked.
void PrivateViewController::linkButtonIsHighlighted(bool highlighted) {
    if (!linkButton_->isEnabled() || !isPasswordLoginRequiered()) return;
    auto view = linkButton_->view();
    if (!view) return;
    const double scale = highlighted ? 1.3 : 0.8;
    platform::UIView::animateWithDuration(kPulseDuration, [view, scale] {
        view->setTransform(platform::CGAffineTransformMakeScale(scale, scale));
    });
    // The next step follows once the step's time has passed on the clock.
    std::weak_ptr<PrivateViewController> weak = self();
    platform::DispatchQueue::main()->after(kPulseDuration, [weak, highlighted] {
        if (auto s = weak.lock()) s->linkButtonIsHighlighted(!highlighted);
    });
}

void PrivateViewController::linkButtonPressed() {
    std::weak_ptr<PrivateViewController> weak = self();
    auto sheet = platform::UIAlertController::alertControllerWithTitle(NSLocalizedString(kLinkSheetTitle), std::nullopt,
                                                                      platform::UIAlertControllerStyle::ActionSheet);
    sheet->addAction(platform::UIAlertAction::actionWithTitle(NSLocalizedString("Cancel"),
                                                              platform::UIAlertActionStyle::Cancel, nullptr));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        NSLocalizedString("Login"), platform::UIAlertActionStyle::Default, [weak](platform::UIAlertAction&) {
            if (auto s = weak.lock()) s->fillLogin();
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        NSLocalizedString("Password"), platform::UIAlertActionStyle::Default, [weak](platform::UIAlertAction&) {
            if (auto s = weak.lock()) s->fillPassword();
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        NSLocalizedString("Reset"), platform::UIAlertActionStyle::Destructive, [weak](platform::UIAlertAction&) {
            if (auto s = weak.lock()) s->resetLink();
        }));
    // Where the sheet is shown as a popover, UIKit needs an anchor for it and raises an exception
    // without one.
    if (auto popover = sheet->popoverPresentationController()) popover->setBarButtonItem(linkButton_);
    popoverActionsheet_ = sheet;
    presentViewController(sheet, true);
}

// Writes the value into the page's active element, or returns false and leaves the page alone when
// an override was seen or the form may not take the value. The item's own address is not compared,
// unlike in fillValueForPath.
bool PrivateViewController::putIntoFocusedField(const std::string& value) {
    if (trustOverrideSeen_ || myWebView_->pageLoadedUnderTrustOverride()) return false;
    // The user puts the value into this page: its form must send to this page's site.
    if (!formMayTakeValues(WebFormScripts::formOfActiveElementScript(), myWebView_->pageURL())) return false;
    // The value becomes part of a script, so it must be escaped: a quote or backslash in a
    // password would otherwise end the string early or change it.
    myWebView_->stringByEvaluatingJavaScriptFromString(
        "document.activeElement.value = '" + WebFormScripts::escapedJavaScriptString(value) + "';");
    return true;
}

void PrivateViewController::linkFocusedField(bool asLogin) {
    // The path is read from the page's active element, so a field of the page must have the focus;
    // otherwise nothing is written or linked.
    if (!URLIC_ || !focusedViewIn(myWebView_)) return;
    const std::string value = asLogin ? login() : password();
    putIntoFocusedField(value);
    const std::string path = getActivePath();
    const std::string url = currentURL_.value_or("");
    if (asLogin) {
        URLIC_->setUsername(value, path, url);
    } else {
        URLIC_->setPassword(value, path, url);
    }
}

void PrivateViewController::fillLogin() { linkFocusedField(true); }

void PrivateViewController::fillPassword() { linkFocusedField(false); }

void PrivateViewController::resetLink() {
    if (URLIC_) URLIC_->resetAssociatedInformation();
    // The reload ends in webViewDidFinishLoad and so runs the autofill again, this time with the
    // item as the reset left it.
    myWebView_->reload();
}

void PrivateViewController::copyLoginPressed() {
    if (focusedViewIn(myWebView_)) putIntoFocusedField(login());
}

void PrivateViewController::copyPasswordPressed() {
    if (focusedViewIn(myWebView_)) putIntoFocusedField(password());
}

std::string PrivateViewController::getActivePath() {
    const std::string path = myWebView_->stringByEvaluatingJavaScriptFromString(WebFormScripts::activePathScript());
    // A script result of null arrives as the text "null", which must not be stored as a path.
    // Empty stands for no field.
    return path == "null" ? std::string() : path;
}

// The page-wide check for the autofill, which acts without the user: it needs an item and compares
// it with the page's address. The form that would receive the value is checked separately.
bool PrivateViewController::mayPutValuesIntoPage() const {
    if (!URLIC_ || trustOverrideSeen_) return false;
    return WebFillPolicy::mayFill(*URLIC_, myWebView_->pageURL(), myWebView_->pageLoadedUnderTrustOverride());
}

// Reads the form and the document's base address from the page and lets the policy judge them
// together, since a relative form target depends on that base. The caller names the site to hold
// the form to: the page's own for a value the user puts in, the item's address for the autofill.
bool PrivateViewController::formMayTakeValues(const std::string& formScript, const std::string& siteURL) {
    const std::string form = myWebView_->stringByEvaluatingJavaScriptFromString(formScript);
    const std::string base = myWebView_->stringByEvaluatingJavaScriptFromString("document.baseURI");
    return WebFillPolicy::mayFillField(siteURL, myWebView_->pageURL(), base, form);
}

void PrivateViewController::fillValueForPath(const std::string& value, const std::string& path) {
    // This check also makes sure that there is an item, which the next line uses without asking
    // again.
    if (value.empty() || path.empty() || !mayPutValuesIntoPage()) return;
    if (!formMayTakeValues(WebFormScripts::formOfElementAtPathScript(path), URLIC_->bestURL())) return;
    myWebView_->stringByEvaluatingJavaScriptFromString(WebFormScripts::fillScript(value, path));
}

// The two values are filled independently: a login without a stored path is skipped, and the
// password still goes in.
void PrivateViewController::autoFillLoginAndPassword() {
    if (!URLIC_) return;
    fillValueForPath(login(), URLIC_->loginPath());
    fillValueForPath(password(), URLIC_->passwordPath());
}

// True while some value of the item has no field yet. With both values set and only the login's
// path known it is true because of the password; with both values empty it is false, as there is
// nothing to link.
bool PrivateViewController::isPasswordLoginRequiered() const {
    if (!URLIC_) return false;
    return (!login().empty() && URLIC_->loginPath().empty()) || (!password().empty() && URLIC_->passwordPath().empty());
}

}  // namespace kestrin
