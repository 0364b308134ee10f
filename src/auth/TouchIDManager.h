#pragma once

// One declaration, two builds: the app's definition is auth/TouchIDManager.cpp,
// and the action extension compiles its own (extension/TouchIDManager.cpp,
// which reads the passcode the app sealed and never writes a keychain item or
// a default) against this header.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class LAContext;
}

namespace kestrin {

// Unlocking with a fingerprint. The main passcode is kept in a keychain item
// of the service "kestrin" in the group the app shares with its extension,
// sealed (TouchIDPasswordSeal) with a random key kept in a second item; both
// items are released by the keychain only after a biometric match, so the
// passcode cannot be read without a fingerprint. A fingerprint match hands the
// passcode to the ordinary code check of the login screen: Touch ID never
// bypasses the key file. The switch "useTouchID" is kept in the standard and
// the shared defaults. The passcode is never logged. Class operations; the
// prompt's callbacks run on the main queue.
class TouchIDManager {
public:
    static constexpr const char* kService = "kestrin";
    static constexpr const char* kPasscodeAccount = "passcode";
    // The item holding the sealing key of the passcode.
    static constexpr const char* kKeyService = "kestrin.sealKey";
    static constexpr const char* kAccessGroup = "9KX4MW2P6H.com.tarsell.qx.kestrin";
    static constexpr const char* kUseTouchIDKey = "useTouchID";
    // When the passcode was last stored (universal date text).
    static constexpr const char* kLastStoredKey = "lmtpu";
    static constexpr const char* kPasswordRemovedNotification = "touchIDPasswordRemoved";
    static constexpr const char* kReason = "Authenticate to access Kestrin";
    // The platform's error of a broken biometric service, and the message it is reported with.
    static constexpr long kServiceErrorCode = -1000;
    static constexpr const char* kServiceErrorMessage = "Touch ID service error: please reboot your device.";

    using SuccessBlock = std::function<void(const std::string& password)>;
    // YES when the fingerprint itself was rejected (not for a cancel).
    using FailureBlock = std::function<void(bool authenticationFailed)>;

    // Whether the device can check a fingerprint (reader present, finger enrolled).
    static bool isTouchIDAvailable();
    // The standard default "useTouchID".
    static bool isTouchIDActivated();
    // Whether a passcode is stored.
    static bool isTouchIDAllowedToBeUsed();
    // Switch on in both defaults, then stores the passcode. Answers whether it was stored.
    static bool activateTouchIDWithPassword(const std::string& password);
    // Switch off in both defaults, then removes the stored passcode whatever
    // the biometric state. Answers NO when an item could not be removed.
    static bool deactivateTouchID();

    // Replaces the stored passcode (sealed under a new key) and refreshes
    // "lmtpu". Refused without a fingerprint reader. Answers whether it was stored.
    static bool savePassword(const std::string& password);
    // The stored passcode, read with a context that saw a match; nothing
    // without a match, without an item, or when it cannot be unsealed. An
    // item of the older form (sealed with the device identifier, readable
    // without a match) is rewritten in the current form on the way.
    static std::optional<std::string> getPassword(const std::shared_ptr<const platform::LAContext>& matchedContext = nullptr);
    // Whether a passcode is stored (no match needed).
    static bool isPasswordIntoKeychain();
    // Removes "lmtpu" and every item of the two services; posts
    // "touchIDPasswordRemoved" when something was removed. Answers NO when a
    // removal failed.
    static bool removePasswordFromKeychain();

    // Asks for a fingerprint, 0.3 s from now. Only one prompt at a time: a
    // request while one is open is dropped with a log line and neither
    // callback runs. On a match `success` gets the stored passcode (empty
    // when none could be read); otherwise `failure` (error -1000 is also
    // reported to ErrorManagement, whose presenter shows it).
    static void promptTouchIDWithBlock(SuccessBlock success, FailureBlock failure);
    // Whether a prompt is open.
    static bool isPopUpOpen();
};

}  // namespace kestrin
