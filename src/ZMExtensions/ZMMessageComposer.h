#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/MFMessageComposeViewController.h"
#include "platform/uikit/MFMessageComposeViewControllerDelegate.h"

namespace platform {
class UIViewController;
}

namespace zm {

// Ways to reach people and pages outside the app: mail and text-message
// composers (the composer is returned for the caller to present; this object
// is its delegate and must live until it is dismissed), a phone call, a web
// page in the system browser, and a profile on Facebook, Twitter or Instagram
// in the network's app when installed, else in the library's web view
// screen. Account names and user identifiers are percent-encoded before they
// enter an address; an address that is not valid opens nothing. Every
// operation is virtual, so a subclass that replaces one changes the others
// that use it. Main thread only.
class ZMMessageComposer : public platform::MFMailComposeViewControllerDelegate,
                          public platform::MFMessageComposeViewControllerDelegate,
                          public std::enable_shared_from_this<ZMMessageComposer> {
public:
    virtual ~ZMMessageComposer() = default;

    // Web profile addresses of the three networks (the account name follows).
    static constexpr const char* kFacebookWebProfile = "https://www.facebook.com/";
    static constexpr const char* kTwitterWebProfile = "https://twitter.com/";
    static constexpr const char* kInstagramWebProfile = "https://www.instagram.com/";

    // Phone calls: "telprompt://" and the number as given; nothing happens
    // when that is not a valid address.
    virtual void makeACallTo(const std::string& phoneNumber);
    virtual bool canMakeACall();
    virtual void showCannotMakeACallErrorAlert(platform::UIViewController& controller);

    // A mail composer with the recipients, subject and plain-text body, the
    // navigation bar tinted as the app's navigation bars; this object is its
    // delegate. Whether mail can be sent is not tested here.
    virtual std::shared_ptr<platform::MFMailComposeViewController> mailComposeViewController(
        const std::vector<std::string>& recipients, const std::string& subject, const std::string& body);
    // Dismisses the composer, whatever the result.
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;
    virtual bool canSendEmail();
    virtual void showSendMailErrorAlert(platform::UIViewController& controller);

    virtual bool canSendText();
    // A message composer with the recipients and body; this object is its delegate.
    virtual std::shared_ptr<platform::MFMessageComposeViewController> messageComposeViewController(
        const std::vector<std::string>& recipients, const std::string& body);
    // Dismisses the composer, whatever the result.
    void messageComposeViewControllerDidFinishWithResult(platform::MFMessageComposeViewController& controller,
                                                         platform::MessageComposeResult result) override;
    virtual void showMessageErrorAlert(platform::UIViewController& controller);

    // Opens the address in the system browser when it is a valid address.
    virtual void showWebSite(const std::string& address);
    virtual void showMessageErrorAppNotInstall(const std::string& appName, platform::UIViewController& controller);
    // An alert asking whether to install the app, with "common.yes" and
    // "common.no"; either button only writes a line to the standard output.
    virtual void showMessageErrorAppNotInstallProposeInstallation(platform::UIViewController& controller,
                                                                  const std::string& appName);

    virtual void showFacebookAccountOnWebBrowser(const std::string& account, platform::UIViewController& controller);
    virtual bool facebookAppIsInstalled();
    // Opens "fb://"; the argument is not used.
    virtual void showFacebookApp(const std::string& unused);
    virtual void showFacebookAccount(const std::string& account, platform::UIViewController& controller);

    virtual void showTwitterAccountOnWebBrowser(const std::string& account, platform::UIViewController& controller);
    virtual bool twitterAppIsInstalled();
    virtual void showTwitterApp(const std::string& unused);
    virtual void showTwitterAccount(const std::string& account, platform::UIViewController& controller);

    virtual void showInstagramAccountOnWebBrowser(const std::string& account, platform::UIViewController& controller);
    virtual bool instagramAppIsInstalled();
    virtual void showInstagramApp(const std::string& unused);
    virtual void showInstagramAccount(const std::string& account, platform::UIViewController& controller);

protected:
    // Opens the address when it is valid; answers whether it tried.
    bool openAddress(const std::string& address);
    // The web view screen on the address, titled, presented by the controller.
    void presentWebProfile(const std::string& address, const std::string& title,
                           platform::UIViewController& controller);
};

}  // namespace zm
