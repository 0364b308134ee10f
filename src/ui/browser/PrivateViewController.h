#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/TKAURLProtocolLoginDelegate.h"
#include "platform/foundation/Error.h"
#include "platform/uikit/NSURLRequest.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWebViewDelegate.h"
#include "ui/browser/PageFailureTitle.h"

namespace platform {
class NotificationObserver;
class NSHTTPCookieStorage;
class Reachability;
class UIActivityIndicatorView;
class UIAlertController;
class UIBarButtonItem;
class UILabel;
class UIView;
class UIWebView;
}  // namespace platform

namespace kestrin {

class ItemInterationController;
class LoginPasswordPanel;
class PassThroughConnection;
class PrivateViewControllerDelegate;
class TKAURLProtocol;
class URLInteractionController;

// The app's private browser, the initial screen of the storyboard
// "PrivateBrowser" inside its own navigation controller: it opens one web
// login of an item, with back, forward and reload, a panel that shows and
// copies the login and password, the link sheet that teaches it which form
// fields take them, and the fill of both into every later page of the same
// site, into forms that send to that site. It starts and ends with an empty
// cookie store, follows the network, retries a failed page through a
// pass-through connection that accepts the page's own host, and keeps the
// HTTP hook registered while it lives. No
// value is put into a page of another site or into any page once a
// certificate was accepted by override. Main thread.
class PrivateViewController : public platform::UIViewController,
                              public platform::UIWebViewDelegate,
                              public TKAURLProtocolLoginDelegate {
public:
    static constexpr const char* kStoryboardName = "PrivateBrowser";
    static constexpr const char* kStoryboardIdentifier = "PrivateViewController";
    static constexpr double kAutoFillDelay = 0.3;
    static constexpr double kPulseDuration = 0.75;
    static constexpr const char* kLinkSheetTitle =
        "No link exists yet between your card and this webpage.\nIs the field you just selected your:";
    static constexpr const char* kNoInternetText = "No internet available";
    static constexpr const char* kServerNotFoundTitle = PageFailureTitle::kServerNotFound;
    static constexpr const char* kServerNotFoundFormat = "Kestrin can't open the url: %@";

    struct Services {
        std::shared_ptr<TKAURLProtocol> hook;
        std::shared_ptr<PassThroughConnection> passThrough;
        platform::NSHTTPCookieStorage* cookies = nullptr;
        // Copies a value to the pasteboard (which clears it again later).
        std::function<void(const std::string&)> copyToPasteboard;
        // The host whose reachability the browser follows.
        std::string reachabilityHost;
    };

    explicit PrivateViewController(Services services);
    ~PrivateViewController() override;

    // Set by the opener before the view loads.
    void setURLIC(std::shared_ptr<URLInteractionController> login) { URLIC_ = std::move(login); }
    void setCoordinatorItemIC(std::shared_ptr<ItemInterationController> item) { coordinatorItemIC_ = std::move(item); }
    void setControllerTitle(std::string title) { controllerTitle_ = std::move(title); }
    void setDelegate(const std::shared_ptr<PrivateViewControllerDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<URLInteractionController>& URLIC() const { return URLIC_; }
    const std::string& controllerTitle() const { return controllerTitle_; }

    // Actions.
    void closeController();
    void toggleLoginAndPassword();
    void copyLoginToClipboard();
    void copyPasswordToClipboard();
    void linkButtonPressed();
    void fillLogin();
    void fillPassword();
    void resetLink();
    void copyLoginPressed();
    void copyPasswordPressed();

    // The path of the page's focused element ("" when none).
    std::string getActivePath();
    // Sets the value of the element at the path, when the page may be filled.
    void fillValueForPath(const std::string& value, const std::string& path);
    void autoFillLoginAndPassword();
    bool isPasswordLoginRequiered() const;
    // Whether the page shown may take the item's values: same site, no override seen.
    bool mayPutValuesIntoPage() const;

    // State, for the screen's tests.
    const std::optional<std::string>& currentURL() const { return currentURL_; }
    const std::optional<std::string>& lastURLLoadedSuccefully() const { return lastURLLoadedSuccefully_; }
    int netStatus() const { return netStatus_; }
    bool isLoginPasswordVisible() const { return isLoginPasswordVisible_; }
    const std::shared_ptr<platform::UIWebView>& myWebView() const { return myWebView_; }
    const std::shared_ptr<platform::UILabel>& noInternetLabel() const { return noInternetLabel_; }
    const std::shared_ptr<platform::UIView>& serverNotFoundPlaceHolder() const { return serverNotFoundPlaceHolder_; }
    const std::shared_ptr<platform::UILabel>& serverNotFoundTitleLabel() const { return serverNotFoundTitle_; }
    const std::shared_ptr<platform::UILabel>& serverNotFoundSubTitleLabel() const { return serverNotFoundSubTitle_; }
    const std::shared_ptr<platform::UIView>& loadingMessage() const { return loadingMessage_; }
    const std::shared_ptr<LoginPasswordPanel>& cardSummaryPlaceHolder() const { return panel_; }
    const std::shared_ptr<platform::UIBarButtonItem>& linkButton() const { return linkButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& passwordButton() const { return passwordButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& previousButton() const { return previousButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& nextButton() const { return nextButton_; }
    const std::shared_ptr<platform::UIBarButtonItem>& reloadButton() const { return reloadButton_; }
    std::shared_ptr<platform::UIAlertController> popoverActionsheet() const { return popoverActionsheet_.lock(); }
    bool trustOverrideSeen() const { return trustOverrideSeen_; }

    // Web view delegate.
    bool webViewShouldStartLoadWithRequestNavigationType(platform::UIWebView&, const platform::uikit::NSURLRequest&,
                                                         platform::UIWebViewNavigationType) override;
    void webViewDidStartLoad(platform::UIWebView&) override;
    void webViewDidFinishLoad(platform::UIWebView&) override;
    void webViewDidFailLoadWithError(platform::UIWebView&, const platform::Error& error) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    platform::UIInterfaceOrientationMask supportedInterfaceOrientations() override;

private:
    std::shared_ptr<PrivateViewController> self();
    std::string login() const;
    std::string password() const;
    void setUpNavigationBar();
    void updateNavigationButtonsAvailability();
    void loadWebPageFromUrl();
    void startLoadingAnimation();
    void stopLoadingAnimation();
    void reachabilityDidChange();
    void createConnectionToPassThroughHTTPSAuthentication(const platform::Error& pageError);
    // Says why the page could not be opened; Refresh stays usable to try again.
    void showServerNotFound(const platform::Error& error);
    // Refresh: the page that is shown, or the one that failed, loads again.
    void reloadPage();
    void keyboardWillShow();
    void keyboardWillHide();
    void linkButtonIsHighlighted(bool highlighted);
    void linkFocusedField(bool asLogin);
    // Puts a value into the focused field of the page, which keeps the focus.
    bool putIntoFocusedField(const std::string& value);
    // Whether the field that `formScript` (a form script of WebFormScripts)
    // looks at may take a login of `siteURL`: its form sends to that site.
    bool formMayTakeValues(const std::string& formScript, const std::string& siteURL);
    void copyToClipboard(const std::string& text);
    void clearCookies();
    // Stops following the network and the notifications, and unregisters the
    // HTTP hook (once: at closing, at the app's end, or when freed).
    void releaseServices();

    Services services_;
    std::shared_ptr<URLInteractionController> URLIC_;
    std::shared_ptr<ItemInterationController> coordinatorItemIC_;
    std::string controllerTitle_;
    std::weak_ptr<PrivateViewControllerDelegate> delegate_;
    std::optional<std::string> currentURL_;
    std::optional<platform::uikit::NSURLRequest> currentRequest_;
    std::optional<std::string> lastURLLoadedSuccefully_;
    int netStatus_ = 1;
    std::shared_ptr<platform::Reachability> hostReach_;
    bool isLoginPasswordVisible_ = false;
    // Set once a page of this browser came from a server accepted by
    // override: no value enters any page after that.
    bool trustOverrideSeen_ = false;
    // The reload after a pass-through: its failure is final.
    bool reloadAfterPassThrough_ = false;
    bool servicesReleased_ = false;
    std::weak_ptr<platform::UIAlertController> popoverActionsheet_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;

    std::shared_ptr<platform::UIWebView> myWebView_;
    std::shared_ptr<platform::UILabel> noInternetLabel_;
    std::shared_ptr<platform::UIView> serverNotFoundPlaceHolder_;
    std::shared_ptr<platform::UILabel> serverNotFoundTitle_;
    std::shared_ptr<platform::UILabel> serverNotFoundSubTitle_;
    std::shared_ptr<platform::UIView> loadingMessage_;
    std::shared_ptr<platform::UIActivityIndicatorView> loadingActivity_;
    std::shared_ptr<platform::UILabel> loadingLabel_;
    std::shared_ptr<LoginPasswordPanel> panel_;
    std::shared_ptr<platform::UIBarButtonItem> closeButton_;
    std::shared_ptr<platform::UIBarButtonItem> linkButton_;
    std::shared_ptr<platform::UIBarButtonItem> passwordButton_;
    std::shared_ptr<platform::UIBarButtonItem> previousButton_;
    std::shared_ptr<platform::UIBarButtonItem> nextButton_;
    std::shared_ptr<platform::UIBarButtonItem> reloadButton_;
};

}  // namespace kestrin
