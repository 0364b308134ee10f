#include "shell/ErrorManagementIOSonly.h"

#include "platform/foundation/Singleton.h"
#include "platform/uikit/UIViewController.h"
#include "shell/ShellSingletons.h"

namespace kestrin {

namespace {
platform::Singleton<ErrorManagementIOSonly>& slot() {
    static platform::Singleton<ErrorManagementIOSonly> shared(&ShellSingletons::group());
    return shared;
}
}  // namespace

std::shared_ptr<ErrorManagementIOSonly> ErrorManagementIOSonly::sharedInstance() { return slot().get(); }
void ErrorManagementIOSonly::resetSharedInstance() { slot().reset(); }
void ErrorManagementIOSonly::install() {}
void ErrorManagementIOSonly::uninstall() {}
void ErrorManagementIOSonly::displayCriticalErrorMessage(const std::optional<std::string>&) {}
void ErrorManagementIOSonly::displayCriticalErrorWithMessage(const std::optional<std::string>&) {}
void ErrorManagementIOSonly::displayCriticalError(const platform::Error&, const std::string&) {}
void ErrorManagementIOSonly::displayCriticalErrorWithMessageWithCompletion(const std::optional<std::string>&,
                                                                           std::function<void()>) {}
void ErrorManagementIOSonly::displayCriticalErrorInContextWithCompletion(const platform::Error&, const std::string&,
                                                                         std::function<void()>) {}
void ErrorManagementIOSonly::displayCriticalErrorWithMessageFromViewController(
    const std::optional<std::string>&, const std::shared_ptr<platform::UIViewController>&) {}
void ErrorManagementIOSonly::promptMessage(const std::string&) {}
void ErrorManagementIOSonly::displayErrorNoMailAvailable() {}
void ErrorManagementIOSonly::raiseWarningPreventingCurrentAction() {}
void ErrorManagementIOSonly::reportABugfromViewController(const std::shared_ptr<platform::UIViewController>&) {}
void ErrorManagementIOSonly::displayBugComposerWithErrorMessage(const std::string&) {}
std::optional<std::string> ErrorManagementIOSonly::getMoreBugDetailsIfExits() const { return {}; }
std::shared_ptr<platform::UIViewController> ErrorManagementIOSonly::currentController() const { return {}; }
std::optional<std::string> ErrorManagementIOSonly::lastErrorMessage() const { return {}; }
std::optional<std::string> ErrorManagementIOSonly::lastCallStack() const { return {}; }
void ErrorManagementIOSonly::setBetaProvider(std::function<bool()>) {}
void ErrorManagementIOSonly::alertViewDidDismissWithButtonIndex(platform::UIAlertView&, long) {}
void ErrorManagementIOSonly::mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController&,
                                                                           platform::MFMailComposeResult,
                                                                           const std::optional<platform::Error>&) {}
void ErrorManagementIOSonly::present(const ErrorManagement::Report&) {}
void ErrorManagementIOSonly::showSupportAlert(const std::string&, const std::shared_ptr<platform::UIViewController>&) {}
void ErrorManagementIOSonly::presentComposer(const std::string&, const std::shared_ptr<platform::UIViewController>&) {}

}  // namespace kestrin
