/*
 * Runs one biometric check from request to answer. The caller's flag is claimed first, the check
 * starts on a global queue after the delay, and the system's reply releases the flag and hands the
 * outcome to the main queue, where at most one callback runs. The flag is held by reference across
 * these steps, so it must outlive them.
 */
#include "auth/TouchIDPrompt.h"

#include "crypto/SecureBytes.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/security/LAContext.h"
#include "store/ErrorManagement.h"

namespace kestrin {

void TouchIDPrompt::prompt(std::atomic<bool>& open, PasswordReader readPassword, TouchIDManager::SuccessBlock success,
                           TouchIDManager::FailureBlock failure) {
    bool expected = false;
    // Test and set are one atomic step, so two threads asking together cannot both get through.
    if (!open.compare_exchange_strong(expected, true)) {
        DDLogWarn("attempting to open a touchID when a first is already visible");
        return;
    }
    auto context = std::make_shared<platform::LAContext>();
    context->localizedFallbackTitle = "";
    platform::DispatchQueue::global(platform::DispatchPriority::High)->after(
        0.3, [&open, context, readPassword = std::move(readPassword), success = std::move(success),
              failure = std::move(failure)]() mutable {
            context->evaluatePolicy(
                platform::LAPolicyDeviceOwnerAuthenticationWithBiometrics,
                platform::NSLocalizedString(TouchIDManager::kReason),
                [&open, context, readPassword = std::move(readPassword), success = std::move(success),
                 failure = std::move(failure)](bool matched, const platform::Error& error) mutable {
                    // Released before the hop to the main queue, so a callback can already open
                    // the next prompt.
                    open.store(false);
                    platform::DispatchQueue::main()->async([context, matched, error,
                                                            readPassword = std::move(readPassword),
                                                            success = std::move(success),
                                                            failure = std::move(failure)] {
                        if (matched) {
                            // Without a success callback the passcode is not even read.
                            if (!success) return;
                            std::string password = readPassword(context).value_or("");
                            success(password);
                            // The callback gets a reference to this string, so it must copy what
                            // it keeps before returning.
                            secureZero(password.data(), password.size());
                            return;
                        }
                        DDLogWarn("ERROR Touch ID: {}", error.localizedDescription());
                        if (error.code == TouchIDManager::kServiceErrorCode) {
                            // Reported, not shown: the presenter the app sets (its alert screens)
                            // tells the user; this service presents nothing itself.
                            ErrorManagement::displayCriticalErrorMessage(
                                std::string(TouchIDManager::kServiceErrorMessage));
                            if (failure) failure(false);
                            return;
                        }
                        // A cancel carries another code and so passes false; only a rejected
                        // finger passes true.
                        if (failure) failure(error.code == platform::LAErrorAuthenticationFailed);
                    });
                });
        });
}

}  // namespace kestrin
