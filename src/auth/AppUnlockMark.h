#pragma once

#include <optional>

namespace kestrin {

// The moment the app last opened the main vault with its passcode or a
// fingerprint, kept for the action extension, which lifts its own lock-out
// of wrong passcodes once the app has been opened after them. It lives in the
// keychain group that the app shares with its extension (as the fingerprint's
// passcode does), not in the shared container: an edit of the container's
// files cannot forge it. The app writes it; the extension only reads it.
// Thread-safe (the keychain is).
class AppUnlockMark {
public:
    static constexpr const char* kService = "kestrin.appUnlock";
    static constexpr const char* kAccount = "mainVault";

    AppUnlockMark() = delete;

    // Records `when` (seconds since 1970) as the last unlock; NO when the
    // keychain refused it.
    static bool record(double when);
    // The last unlock recorded; nothing when none is, or it does not read as a moment.
    static std::optional<double> lastUnlock();
};

}  // namespace kestrin
