/*
 * Takes the user to mail, messages, calls, web pages and social profiles. Addresses for other apps
 * go through openAddress, which checks them before handing them to the application; web profiles
 * go through presentWebProfile, which makes the same check and shows a web view screen. The
 * show-account methods ask whether the network's app is installed and pick one of these two
 * routes. Composers are returned unpresented with this object as delegate, and its finish
 * callbacks dismiss them. Asking beforehand whether mail, messages or calls are possible is left
 * to the caller.
 */
#include "ZMExtensions/ZMMessageComposer.h"

#include <cstdio>

#include "ZMExtensions/String+Extensions.h"
#include "ZMExtensions/UIViewController+Alerts.h"
#include "ZMExtensions/URLEncoding.h"
#include "ZMExtensions/ZMWebViewController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/PercentCodec.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIAppearance.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"

namespace zm {

namespace {

bool canOpen(const std::string& address) { return platform::UIApplication::sharedApplication()->canOpenURL(address); }

}  // namespace

// True means the address passed the check and was handed over; the outcome of openURL is not
// looked at, so it does not prove that anything opened.
bool ZMMessageComposer::openAddress(const std::string& address) {
    if (!isValidURL(address)) {
        // The message leaves out the address, so a phone number or account name in it does not
        // reach the log.
        DDLogError("Not opening an address that is not valid");
        return false;
    }
    platform::UIApplication::sharedApplication()->openURL(address);
    return true;
}

void ZMMessageComposer::presentWebProfile(const std::string& address, const std::string& title,
                                          platform::UIViewController& controller) {
    if (!isValidURL(address)) {
        DDLogError("Not showing a profile address that is not valid");
        return;
    }
    // The factory's result is tested because a null one leaves nothing to present.
    if (auto navigation = ZMWebViewController::controller(address, title)) presentController(controller, navigation);
}

void ZMMessageComposer::makeACallTo(const std::string& phoneNumber) { openAddress("telprompt://" + phoneNumber); }

// Only the bare scheme is tested, so the answer does not depend on a particular number.
bool ZMMessageComposer::canMakeACall() { return canOpen("telprompt://"); }

void ZMMessageComposer::showCannotMakeACallErrorAlert(platform::UIViewController& controller) {
    platform::assertMainQueue();
    showAlert(controller, "Could Not Make a call", "Your device could'nt make a call.");
}

std::shared_ptr<platform::MFMailComposeViewController> ZMMessageComposer::mailComposeViewController(
    const std::vector<std::string>& recipients, const std::string& subject, const std::string& body) {
    platform::assertMainQueue();
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    // When no tint is registered for navigation bars the pointer is null and the composer keeps
    // its own colour.
    if (const auto* tint = platform::UIAppearance::forClass("UINavigationBar").getAs<platform::UIColor>("tintColor")) {
        composer->navigationBar()->setTintColor(*tint);
    }
    // shared_from_this needs a shared_ptr that already owns this object; on an instance living on
    // the stack it throws std::bad_weak_ptr.
    composer->setMailComposeDelegate(shared_from_this());
    composer->setToRecipients(recipients);
    composer->setSubject(subject);
    composer->setMessageBody(body, false);
    return composer;
}

// Result and error are dropped, so a failed send closes the screen just as a cancelled one does,
// with no alert from here.
void ZMMessageComposer::mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& controller,
                                                                      platform::MFMailComposeResult,
                                                                      const std::optional<platform::Error>&) {
    platform::assertMainQueue();
    controller.dismissViewControllerAnimated(true);
}

bool ZMMessageComposer::canSendEmail() { return platform::MFMailComposeViewController::canSendMail(); }

void ZMMessageComposer::showSendMailErrorAlert(platform::UIViewController& controller) {
    platform::assertMainQueue();
    showAlert(controller, "Could Not Send Email",
              "Your device could not send e-mail.  Please check e-mail configuration and try again.");
}

bool ZMMessageComposer::canSendText() { return platform::MFMessageComposeViewController::canSendText(); }

std::shared_ptr<platform::MFMessageComposeViewController> ZMMessageComposer::messageComposeViewController(
    const std::vector<std::string>& recipients, const std::string& body) {
    platform::assertMainQueue();
    auto composer = std::make_shared<platform::MFMessageComposeViewController>();
    // As with mail, a shared_ptr must already own this object.
    composer->setMessageComposeDelegate(shared_from_this());
    composer->setRecipients(recipients);
    composer->setBody(body);
    return composer;
}

void ZMMessageComposer::messageComposeViewControllerDidFinishWithResult(
    platform::MFMessageComposeViewController& controller, platform::MessageComposeResult) {
    platform::assertMainQueue();
    controller.dismissViewControllerAnimated(true);
}

void ZMMessageComposer::showMessageErrorAlert(platform::UIViewController& controller) {
    platform::assertMainQueue();
    showAlert(controller, "Could not send a message",
              "Your device could not send a message.  Please check your message configuration and try again.");
}

// The result of openAddress is dropped, so the caller does not learn of an invalid address; only
// the log does.
void ZMMessageComposer::showWebSite(const std::string& address) { openAddress(address); }

void ZMMessageComposer::showMessageErrorAppNotInstall(const std::string& appName,
                                                      platform::UIViewController& controller) {
    platform::assertMainQueue();
    showAlert(controller, "Could not open " + appName, "This application is not install");
}

void ZMMessageComposer::showMessageErrorAppNotInstallProposeInstallation(platform::UIViewController& controller,
                                                                         const std::string& appName) {
    platform::assertMainQueue();
    using platform::UIAlertAction;
    using platform::UIAlertActionStyle;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        "Could not open " + appName, "This application is not install, do you want to install it ?",
        platform::UIAlertControllerStyle::Alert);
    alert->addAction(UIAlertAction::actionWithTitle(localized("common.yes"), UIAlertActionStyle::Default,
                                                    [](UIAlertAction&) { std::puts("Yes Pressed"); }));
    // UIKit accepts at most one Cancel action in an alert, so a further button needs another
    // style.
    alert->addAction(UIAlertAction::actionWithTitle(localized("common.no"), UIAlertActionStyle::Cancel,
                                                    [](UIAlertAction&) { std::puts("No Pressed"); }));
    controller.presentViewController(alert, true);
}

void ZMMessageComposer::showFacebookAccountOnWebBrowser(const std::string& account,
                                                        platform::UIViewController& controller) {
    platform::assertMainQueue();
    // Only the account is encoded; encoding the joined address could also change the colon and
    // slashes of the prefix.
    presentWebProfile(kFacebookWebProfile + platform::PercentCodec::encode(account), "Facebook", controller);
}

bool ZMMessageComposer::facebookAppIsInstalled() { return canOpen("fb://"); }

void ZMMessageComposer::showFacebookApp(const std::string&) { openAddress("fb://"); }

void ZMMessageComposer::showFacebookAccount(const std::string& account, platform::UIViewController& controller) {
    platform::assertMainQueue();
    // The check runs on each call, so installing or removing the app counts from the next one. For
    // the account "zoo", a yes opens the path profile/zoo in the app, and a no shows the web
    // profile whose address ends in zoo.
    if (facebookAppIsInstalled()) {
        openAddress("fb://profile/" + platform::PercentCodec::encode(account));
    } else {
        showFacebookAccountOnWebBrowser(account, controller);
    }
}

void ZMMessageComposer::showTwitterAccountOnWebBrowser(const std::string& account,
                                                       platform::UIViewController& controller) {
    platform::assertMainQueue();
    presentWebProfile(kTwitterWebProfile + platform::PercentCodec::encode(account), "Twitter", controller);
}

bool ZMMessageComposer::twitterAppIsInstalled() { return canOpen("twitter://"); }

void ZMMessageComposer::showTwitterApp(const std::string&) { openAddress("twitter://"); }

void ZMMessageComposer::showTwitterAccount(const std::string& account, platform::UIViewController& controller) {
    platform::assertMainQueue();
    if (twitterAppIsInstalled()) {
        // The name is a query value here; an unencoded ampersand in it would end the value and
        // start another parameter.
        openAddress("twitter://user?screen_name=" + platform::PercentCodec::encode(account));
    } else {
        // Only this web route uses the controller, since the app route presents nothing here.
        showTwitterAccountOnWebBrowser(account, controller);
    }
}

void ZMMessageComposer::showInstagramAccountOnWebBrowser(const std::string& account,
                                                         platform::UIViewController& controller) {
    platform::assertMainQueue();
    presentWebProfile(kInstagramWebProfile + platform::PercentCodec::encode(account), "Instagram", controller);
}

bool ZMMessageComposer::instagramAppIsInstalled() { return canOpen("instagram://"); }

void ZMMessageComposer::showInstagramApp(const std::string&) { openAddress("instagram://"); }

void ZMMessageComposer::showInstagramAccount(const std::string& account, platform::UIViewController& controller) {
    platform::assertMainQueue();
    if (instagramAppIsInstalled()) {
        // The parameter is username here but screen_name for Twitter, so the two addresses cannot
        // share one pattern.
        openAddress("instagram://user?username=" + platform::PercentCodec::encode(account));
    } else {
        // Going through the virtual web method, not straight to presentWebProfile, keeps a
        // subclass's replacement in effect.
        showInstagramAccountOnWebBrowser(account, controller);
    }
}

}  // namespace zm
