#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/uikit/MFMailComposeViewControllerDelegate.h"
#include "platform/uikit/UIAlertViewDelegate.h"
#include "store/ErrorManagement.h"

namespace platform {
class UIViewController;
}

namespace kestrin {

// Shows the failures the core reports to ErrorManagement, and the app's few
// fixed alerts. A critical message reported while a screen is on top (on the
// main thread) becomes the support alert, which offers to send a bug report;
// every other critical report is the plain "Unexpected Error" alert. Texts
// that go into the report's HTML are escaped. The shared instance is the
// support alert's and the mail composer's delegate and keeps the report under
// way. Alerts are made on the main thread; operations that may be called from
// elsewhere bring themselves there, as each comment says.
class ErrorManagementIOSonly : public platform::UIAlertViewDelegate,
                               public platform::MFMailComposeViewControllerDelegate,
                               public std::enable_shared_from_this<ErrorManagementIOSonly> {
public:
    // The support alert's tag; the delegate acts only on alerts with it.
    static constexpr long kSupportAlertTag = 60;
    // Localisation keys of the alerts.
    static constexpr const char* kUnexpectedErrorTitle = "Unexpected Error";
    static constexpr const char* kDismissButton = "Dismiss";
    static constexpr const char* kOKButton = "OK";
    static constexpr const char* kSupportTitle = "Kestrin support";
    static constexpr const char* kSupportMessage =
        "Kestrin has encountered an issue. We need your help to fix this issue and improve Kestrin.";
    static constexpr const char* kReportBugButton = "Report Bug";
    static constexpr const char* kDontHelpButton = "Don't want to help";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kErrorTitle = "Error";
    static constexpr const char* kNoMailMessage = "This device cannot send emails. Please set up an account.";
    static constexpr const char* kWarningTitle = "Warning";
    static constexpr const char* kWarningMessage =
        "This operation cannot be completed because of other action in progress. Try later";
    static constexpr const char* kPreparingMail = "Preparing mail";
    static constexpr const char* kMailSubject = "Report Bug for Kestrin";
    // The product's support mailbox, the bug report's one recipient.
    static constexpr const char* kSupportAddress = "support@kestrin.example";

    ErrorManagementIOSonly() = default;
    ErrorManagementIOSonly(const ErrorManagementIOSonly&) = delete;
    ErrorManagementIOSonly& operator=(const ErrorManagementIOSonly&) = delete;

    // The single instance, made on first use (thread-safe).
    static std::shared_ptr<ErrorManagementIOSonly> sharedInstance();
    // Drops the shared instance and the report under way; tests only.
    static void resetSharedInstance();

    // Makes this class ErrorManagement's presenter: critical errors show the
    // plain alert, critical messages the support alert when a screen is on
    // top, silent errors show nothing (ErrorManagement logs them). Called once
    // at start-up; uninstall() removes it.
    static void install();
    static void uninstall();

    // ---- Alerts of critical errors ----
    // The support alert when the key window has a top screen, else the plain
    // alert. Off the main thread: the plain alert, scheduled on the main queue.
    static void displayCriticalErrorMessage(const std::optional<std::string>& message);
    // The plain alert: "Unexpected Error", the message (a localisation key),
    // "Dismiss". Off the main thread it schedules itself on the main queue.
    static void displayCriticalErrorWithMessage(const std::optional<std::string>& message);
    // "Unexpected Error" with "<localised context> : <description>", never
    // the support alert. Any thread.
    static void displayCriticalError(const platform::Error& error, const std::string& context);
    // The plain alert with "OK", whose tap runs the completion; the message
    // is logged. Main thread.
    static void displayCriticalErrorWithMessageWithCompletion(const std::optional<std::string>& message,
                                                              std::function<void()> completion);
    // "<localised context> : <the error's full printed form>" with "OK" and
    // the completion. Main thread.
    static void displayCriticalErrorInContextWithCompletion(const platform::Error& error,
                                                            const std::string& context,
                                                            std::function<void()> completion);
    // The support alert, presented by `controller`; without a controller the
    // plain alert. Off the main thread: the plain alert on the main queue.
    static void displayCriticalErrorWithMessageFromViewController(
        const std::optional<std::string>& message, const std::shared_ptr<platform::UIViewController>& controller);

    // ---- Fixed alerts (main thread) ----
    // "Notice", the message verbatim (never localised), "OK".
    static void promptMessage(const std::string& message);
    static void displayErrorNoMailAvailable();
    static void raiseWarningPreventingCurrentAction();

    // ---- Bug report ----
    // Opens the report from a screen (the About screen): an empty bug
    // description. Main thread.
    static void reportABugfromViewController(const std::shared_ptr<platform::UIViewController>& controller);
    // Opens the mail composer pre-filled with the diagnostics; the message is
    // the bug description row (escaped). The diagnostics are gathered off the
    // main thread under the "Preparing mail" HUD. Without mail: the no-mail
    // alert and nothing else. Main thread.
    void displayBugComposerWithErrorMessage(const std::string& message);
    // "<b>Error message:</b>..." with the stored error and call stack, both
    // already escaped; nullopt unless both are set.
    std::optional<std::string> getMoreBugDetailsIfExits() const;

    // The report under way (main thread).
    std::shared_ptr<platform::UIViewController> currentController() const;
    std::optional<std::string> lastErrorMessage() const;
    std::optional<std::string> lastCallStack() const;

    // Whether the build is a beta (the log file goes along and is emptied
    // after sending). Until remote messages tell it, NO.
    static void setBetaProvider(std::function<bool()> provider);

    void alertViewDidDismissWithButtonIndex(platform::UIAlertView& alert, long index) override;
    void mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& composer,
                                                       platform::MFMailComposeResult result,
                                                       const std::optional<platform::Error>& error) override;

private:
    static void present(const ErrorManagement::Report& report);
    void showSupportAlert(const std::string& message, const std::shared_ptr<platform::UIViewController>& controller);
    void presentComposer(const std::string& body, const std::shared_ptr<platform::UIViewController>& controller);

    mutable platform::Mutex mutex_;
    std::shared_ptr<platform::UIViewController> currentController_ KESTRIN_GUARDED_BY(mutex_);
    std::optional<std::string> lastErrorMessage_ KESTRIN_GUARDED_BY(mutex_);
    std::optional<std::string> lastCallStack_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
