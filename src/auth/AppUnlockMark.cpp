/*
 * Keeps a single moment as decimal text in one keychain item. Writing and reading use the same
 * service and account, so a new unlock replaces the one before it.
 */
#include "auth/AppUnlockMark.h"

#include <charconv>
#include <cmath>
#include <string>

#include "auth/TouchIDManager.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"

namespace kestrin {

// The text carries no fraction of a millisecond: 12.3456 s becomes 12345.6, is stored as "12346"
// and reads back as 12.346.
bool AppUnlockMark::record(double when) {
    // Whole milliseconds, as text: a moment reads back as it was written.
    const std::string text = std::to_string(static_cast<long long>(std::llround(when * 1000)));
    platform::KeychainItem item;
    item.service = kService;
    item.account = kAccount;
    item.accessGroup = TouchIDManager::kAccessGroup;
    item.data.assign(text.begin(), text.end());
    const platform::OSStatus status = platform::Keychain::addOrReplace(item);
    if (status != platform::errSecSuccess) DDLogError("The app's unlock could not be recorded ({})", status);
    return status == platform::errSecSuccess;
}

std::optional<double> AppUnlockMark::lastUnlock() {
    // The extension finds the item through the groups it shares with the app.
    platform::KeychainQuery query;
    query.service = kService;
    query.account = kAccount;
    platform::KeychainItem item;
    if (platform::Keychain::SecItemCopyMatching(query, &item) != platform::errSecSuccess) return std::nullopt;
    const char* begin = reinterpret_cast<const char*>(item.data.data());
    const char* end = begin + item.data.size();
    long long milliseconds = 0;
    const auto [at, error] = std::from_chars(begin, end, milliseconds);
    // The whole text must be one number. Empty data, a value too large for long long and trailing
    // characters, as in "12x", all count as no recorded unlock.
    if (error != std::errc() || at != end || item.data.empty()) return std::nullopt;
    return static_cast<double>(milliseconds) / 1000;
}

}  // namespace kestrin
