/*
 * Turns error reports into alerts and, if the user agrees, into a bug-report mail. The support
 * alert path stores an escaped message and call stack in the shared instance; dismissing that
 * alert with button 0 starts the mail path, which checks for mail, gathers diagnostics under a HUD
 * and presents the composer. mutex_ guards the state carried between these steps, and the
 * composer's finish callback clears it. Alerts made by the local showAlert keep no such state and
 * are retried while the screens are busy.
 */
#include "shell/ErrorManagementIOSonly.h"

#include <execinfo.h>

#include <cstdlib>

#include "common/NSArray+Utils.h"
#include "common/NSObject+Dispatch.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSThread.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Singleton.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "shell/ContextManagement+Support.h"
#include "shell/ShellSingletons.h"
#include "shell/SupportDiagnostics.h"
#include "store/EncFileManagement.h"
#include "ui/cards/ItemInterationController+ShareText.h"
#include "ui/common/UIViewController+util.h"
#include "ui/common/UIWindow+Utils.h"

namespace kestrin {

namespace {

// The function-local static is built on first call, which C++ makes thread-safe, and is tied to
// the shell's singleton group.
platform::Singleton<ErrorManagementIOSonly>& slot() {
    static platform::Singleton<ErrorManagementIOSonly> shared(&ShellSingletons::group());
    return shared;
}

// Empty until setBetaProvider is called, which isBeta() reads as "not a beta".
std::function<bool()>& betaProvider() {
    static std::function<bool()> provider;
    return provider;
}

// The first test matters: calling an empty std::function throws std::bad_function_call.
bool isBeta() { return betaProvider() && betaProvider()(); }

std::string L(const std::string& key) { return platform::NSLocalizedString(key); }

// The frames of the current call stack, one text each.
std::vector<std::string> callStackSymbols() {
    // Stacks deeper than 64 frames are cut off; backtrace fills the array from the innermost call
    // outwards.
    void* frames[64];
    int count = backtrace(frames, 64);
    std::vector<std::string> lines;
    char** symbols = backtrace_symbols(frames, count);
    // backtrace_symbols returns null when it cannot allocate, and the caller then gets an empty
    // list.
    if (!symbols) return lines;
    for (int i = 0; i < count; ++i) lines.emplace_back(symbols[i]);
    // The array and its strings are one malloc'ed block, so a single free releases them all; the
    // texts were copied into `lines` beforehand.
    std::free(symbols);
    return lines;
}

// The stack as HTML: each frame escaped, then "<br/>".
std::string htmlCallStack() {
    std::vector<std::string> lines = callStackSymbols();
    for (auto& line : lines) line = ShareText::htmlEscape(line);
    return Utils::htmlList(lines);
}

// A report made while the screens change (the door opening on the vault)
// finds the top screen unable to present: the alert is tried again shortly,
// a bounded number of times, so that the report is not lost.
constexpr int kAlertAttempts = 40;
constexpr double kAlertRetrySeconds = 0.25;

// Shows the alert, then checks whether it really appeared and, if not, schedules a fresh one with
// one attempt fewer. The count runs 40, 39, ... 1, and the call that gets 1 does not schedule
// another.
void showAlert(const std::string& title, const std::string& message, const std::string& button,
               int attemptsLeft = kAlertAttempts) {
    auto alert = std::make_shared<platform::UIAlertView>(title, message, nullptr, button, std::vector<std::string>{});
    alert->show();
    const auto window = platform::UIApplication::sharedApplication()->keyWindow();
    // Waiting helps only when a window with a root controller exists but is busy; without one the
    // retries stop at once.
    if (alert->isVisible() || attemptsLeft <= 1 || !window || !window->rootViewController()) return;
    platform::DispatchQueue::main()->after(kAlertRetrySeconds, [title, message, button, attemptsLeft] {
        showAlert(title, message, button, attemptsLeft - 1);
    });
}

}  // namespace

std::shared_ptr<ErrorManagementIOSonly> ErrorManagementIOSonly::sharedInstance() { return slot().get(); }
void ErrorManagementIOSonly::resetSharedInstance() { slot().reset(); }

// present() is private, but its address can be taken here because install() is a member.
void ErrorManagementIOSonly::install() { ErrorManagement::setPresenter(&ErrorManagementIOSonly::present); }
void ErrorManagementIOSonly::uninstall() { ErrorManagement::setPresenter({}); }

void ErrorManagementIOSonly::present(const ErrorManagement::Report& report) {
    switch (report.kind) {
        case ErrorManagement::Kind::CriticalError:
            displayCriticalErrorWithMessage(report.message);
            break;
        case ErrorManagement::Kind::CriticalErrorMessage:
            displayCriticalErrorMessage(report.message);
            break;
        case ErrorManagement::Kind::SilentCriticalError:
            // Logged by ErrorManagement; a silent error shows nothing.
            break;
    }
}

void ErrorManagementIOSonly::displayCriticalErrorMessage(const std::optional<std::string>& message) {
    if (!platform::NSThread::isMainThread()) {
        // The top screen is not looked up off the main thread; the plain alert's method moves
        // itself to the main queue.
        displayCriticalErrorWithMessage(message);
        return;
    }
    std::shared_ptr<platform::UIViewController> top = Utils::topViewController();
    if (top) {
        displayCriticalErrorWithMessageFromViewController(message, top);
    } else {
        displayCriticalErrorWithMessage(message);
    }
}

void ErrorManagementIOSonly::displayCriticalErrorWithMessage(const std::optional<std::string>& message) {
    if (!platform::NSThread::isMainThread()) {
        // The lambda copies the message, since the caller's reference may be gone when the main
        // queue runs it.
        Dispatch::dispatchAsyncMain([message] { displayCriticalErrorWithMessage(message); });
        return;
    }
    showAlert(L(kUnexpectedErrorTitle), L(message.value_or("")), L(kDismissButton));
}

void ErrorManagementIOSonly::displayCriticalError(const platform::Error& error, const std::string& context) {
    displayCriticalErrorWithMessage(L(context) + " : " + error.localizedDescription());
}

void ErrorManagementIOSonly::displayCriticalErrorWithMessageWithCompletion(const std::optional<std::string>& message,
                                                                           std::function<void()> completion) {
    platform::assertMainQueue();
    DDLogError("Unexpected error: {}", message.value_or(""));
    // These frames go to the log unescaped, unlike those of htmlCallStack(), which are prepared
    // for the mail body.
    DDLogError("Unexpected error call stack {}", Utils::htmlList(callStackSymbols()));
    Utils::showAlert(L(kUnexpectedErrorTitle), L(message.value_or("")), std::move(completion));
}

void ErrorManagementIOSonly::displayCriticalErrorInContextWithCompletion(const platform::Error& error,
                                                                         const std::string& context,
                                                                         std::function<void()> completion) {
    // Domain, code and description are joined by spaces: domain "Store", code 4 and description
    // "No file" under the context "Save" give "Save : Store 4 No file", if "Save" localises to
    // itself.
    std::string printed = error.domain + " " + std::to_string(error.code) + " " + error.localizedDescription();
    displayCriticalErrorWithMessageWithCompletion(L(context) + " : " + printed, std::move(completion));
}

void ErrorManagementIOSonly::displayCriticalErrorWithMessageFromViewController(
    const std::optional<std::string>& message, const std::shared_ptr<platform::UIViewController>& controller) {
    if (!platform::NSThread::isMainThread()) {
        displayCriticalErrorWithMessage(message);
        return;
    }
    auto self = sharedInstance();
    {
        // The lock covers only this assignment. showSupportAlert takes the same mutex_ later, so
        // it must be released before that call.
        platform::MutexLock lock(self->mutex_);
        self->currentController_ = controller;
    }
    // A null controller has already replaced the stored one by now, so no earlier screen is left
    // behind as the presenter of a later report.
    if (!controller) {
        DDLogError("{}", L(message.value_or("")));
        displayCriticalErrorWithMessage(message);
        return;
    }
    self->showSupportAlert(message.value_or(""), controller);
}

void ErrorManagementIOSonly::showSupportAlert(const std::string& message,
                                              const std::shared_ptr<platform::UIViewController>&) {
    {
        platform::MutexLock lock(mutex_);
        // The stack is captured now, while the reporting call is still on it; by the time the user
        // presses a button it would show only the alert's own callbacks. Both fields are set under
        // one lock, so getMoreBugDetailsIfExits never pairs a message with another report's stack.
        lastCallStack_ = htmlCallStack();
        // The message is the caller's text, not HTML: it is escaped here.
        lastErrorMessage_ = ShareText::htmlEscape(L(kUnexpectedErrorTitle)) + "<br/>" + ShareText::htmlEscape(message);
    }
    // "Report Bug" takes the place before the list of other buttons, and the dismissal callback
    // treats index 0 as the choice to report. Swapping the two buttons would reverse the user's
    // answer. shared_from_this() requires that this object be owned by a shared_ptr.
    auto alert = std::make_shared<platform::UIAlertView>(L(kSupportTitle), L(kSupportMessage), shared_from_this(),
                                                         L(kReportBugButton),
                                                         std::vector<std::string>{L(kDontHelpButton)});
    // Set before show(), because the dismissal callback ignores alerts without this tag.
    alert->tag = kSupportAlertTag;
    alert->show();
}

void ErrorManagementIOSonly::promptMessage(const std::string& message) { showAlert(L(kNoticeTitle), message, "OK"); }

void ErrorManagementIOSonly::displayErrorNoMailAvailable() {
    showAlert(L(kErrorTitle), L(kNoMailMessage), L(kOKButton));
}

void ErrorManagementIOSonly::raiseWarningPreventingCurrentAction() {
    showAlert(L(kWarningTitle), L(kWarningMessage), L(kOKButton));
}

void ErrorManagementIOSonly::reportABugfromViewController(const std::shared_ptr<platform::UIViewController>& controller) {
    auto self = sharedInstance();
    {
        platform::MutexLock lock(self->mutex_);
        // Stored for later: the composer is presented on this controller only after the
        // diagnostics have been gathered.
        self->currentController_ = controller;
    }
    self->displayBugComposerWithErrorMessage("");
}

void ErrorManagementIOSonly::displayBugComposerWithErrorMessage(const std::string& message) {
    platform::assertMainQueue();
    if (!platform::MFMailComposeViewController::canSendMail()) {
        displayErrorNoMailAvailable();
        return;
    }
    auto self = shared_from_this();
    // The work is a chain of callbacks: the HUD appears, the diagnostics are gathered, then the
    // body is built and the composer presented. Capturing `self` keeps the instance alive through
    // the chain, even if the shared instance is reset meanwhile.
    util::displayHUDIndicatorWithText(L(kPreparingMail), [self, message](
                                                             const std::shared_ptr<platform::UIProgressHUD>& hud) {
        SupportDiagnostics::gather(SupportDiagnostics::Variant::Mail, message,
                                   [self, hud](SupportDiagnostics diagnostics) {
                                       std::string body = Support::htmlBody(diagnostics, SupportDiagnostics::Variant::Mail,
                                                                            self->getMoreBugDetailsIfExits());
                                       // The HUD is hidden before the composer is presented and
                                       // taken out of its superview once hidden; a null HUD does
                                       // not stop the report.
                                       if (hud) {
                                           hud->removeFromSuperViewOnHide = true;
                                           hud->hide(false);
                                       }
                                       // The controller is read at this moment, not captured at
                                       // the start, so a change made during gathering takes
                                       // effect.
                                       self->presentComposer(body, self->currentController());
                                   });
    });
}

void ErrorManagementIOSonly::presentComposer(const std::string& body,
                                             const std::shared_ptr<platform::UIViewController>& controller) {
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    composer->setMailComposeDelegate(shared_from_this());
    composer->setSubject(L(kMailSubject));
    composer->setMessageBody(body, true);
    composer->setToRecipients({kSupportAddress});
    // Beta builds attach the log file; if it cannot be read, the mail goes without an attachment.
    if (isBeta()) {
        std::filesystem::path log = EncFileManagement::pathForLog();
        if (std::optional<platform::Bytes> bytes = platform::NSFileManager::contentsAtPath(log))
            composer->addAttachmentData(std::move(*bytes), "text/plain", log.filename().string());
    }
    composer->setModalPresentationStyle(platform::UIModalPresentationStyle::PageSheet);
    composer->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    if (!controller) {
        DDLogError("The bug report has no screen to show it");
        return;
    }
    controller->presentViewController(composer, true);
}

std::optional<std::string> ErrorManagementIOSonly::getMoreBugDetailsIfExits() const {
    platform::MutexLock lock(mutex_);
    // Both parts are needed. A report opened with reportABugfromViewController stores neither, so
    // with no earlier error pending its mail has no such section.
    if (!lastErrorMessage_ || !lastCallStack_) return std::nullopt;
    return "<b>Error message:</b><br/>" + *lastErrorMessage_ + "<br/><br/><b>Call stack:</b><br/>" + *lastCallStack_;
}

std::shared_ptr<platform::UIViewController> ErrorManagementIOSonly::currentController() const {
    platform::MutexLock lock(mutex_);
    return currentController_;
}

std::optional<std::string> ErrorManagementIOSonly::lastErrorMessage() const {
    platform::MutexLock lock(mutex_);
    return lastErrorMessage_;
}

std::optional<std::string> ErrorManagementIOSonly::lastCallStack() const {
    platform::MutexLock lock(mutex_);
    return lastCallStack_;
}

void ErrorManagementIOSonly::setBetaProvider(std::function<bool()> provider) { betaProvider() = std::move(provider); }

void ErrorManagementIOSonly::alertViewDidDismissWithButtonIndex(platform::UIAlertView& alert, long index) {
    if (index != 0 || alert.tag != kSupportAlertTag) return;
    // The alert's text is the general support message; the reported error itself reaches the mail
    // through lastErrorMessage_.
    displayBugComposerWithErrorMessage(alert.message().value_or(""));
}

void ErrorManagementIOSonly::mailComposeControllerDidFinishWithResultError(
    platform::MFMailComposeViewController& composer, platform::MFMailComposeResult result,
    const std::optional<platform::Error>&) {
    std::shared_ptr<platform::UIViewController> controller;
    {
        platform::MutexLock lock(mutex_);
        // Cleared whatever the result, cancelled and failed mails included, so the next report
        // does not carry this error.
        lastCallStack_.reset();
        lastErrorMessage_.reset();
        // Copied out so that the dismissal below runs without the lock, which its completion takes
        // again.
        controller = currentController_;
    }
    // The log is emptied only after a sent mail; a cancelled, saved or failed one leaves it for
    // the next report.
    if (result == platform::MFMailComposeResult::Sent && isBeta()) {
        DDLogInfo("Support email sent.");
        if (platform::NSFileManager::contentsAtPath(EncFileManagement::pathForLog())) EncFileManagement::clearLogs();
    }
    auto self = shared_from_this();
    // The controller is released when the dismissal completes, and `self` keeps the instance alive
    // until then.
    auto finished = [self] {
        platform::MutexLock lock(self->mutex_);
        self->currentController_.reset();
    };
    if (controller) {
        controller->dismissViewControllerAnimated(true, finished);
    } else {
        // With no stored controller, the composer is asked to dismiss itself, and the same
        // completion runs.
        composer.dismissViewControllerAnimated(true, finished);
    }
}

}  // namespace kestrin
