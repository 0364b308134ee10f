#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"

namespace platform {

// The error domain and codes of the biometric check, with the platform's values.
inline constexpr const char* LAErrorDomain = "LAErrorDomain";
enum LAError : long {
    LAErrorAuthenticationFailed = -1,
    LAErrorUserCancel = -2,
    LAErrorUserFallback = -3,
    LAErrorSystemCancel = -4,
    LAErrorPasscodeNotSet = -5,
    LAErrorTouchIDNotAvailable = -6,
    LAErrorTouchIDNotEnrolled = -7,
    LAErrorTouchIDLockout = -8,
    LAErrorAppCancel = -9,
};
enum LAPolicy : long { LAPolicyDeviceOwnerAuthenticationWithBiometrics = 1 };

// The simulated fingerprint reader: whether the device has one, whether a
// finger is enrolled, and what the next check answers (0 for a match, else
// an LAError code). Read from "biometrics.plist" in the device folder (keys
// "available", "enrolled", "nextAnswer"), so the terminal and tests can set it.
struct BiometricSettings {
    bool available = true;
    bool enrolled = true;
    long nextAnswer = 0;

    static BiometricSettings current();
    static bool save(const BiometricSettings& settings);
};

// A biometric check. The reply comes on a worker thread, as the platform's does.
// A context that saw a match unlocks the keychain items protected by biometry
// (KeychainQuery::authenticationContext); it stays matched for its lifetime.
class LAContext {
public:
    std::string localizedFallbackTitle;

    // Whether an evaluation of this context ended in a match.
    bool hasMatched() const { return matched_->load(); }

    // Whether the policy can be evaluated on this device; else false with
    // LAErrorTouchIDNotAvailable or LAErrorTouchIDNotEnrolled.
    bool canEvaluatePolicy(LAPolicy policy, Error* error) const;
    // Asks for a fingerprint; `reply` gets (true, empty error) on a match,
    // else (false, error with the LAError code).
    void evaluatePolicy(LAPolicy policy, const std::string& localizedReason,
                        std::function<void(bool success, const Error& error)> reply) const;

private:
    std::shared_ptr<std::atomic<bool>> matched_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace platform
