/*
 * Supplies the constants that key derivation, digests and backups are built on. Each getter passes
 * an Info key, a default and a form check to setting, which looks the value up again on each call
 * and falls back to the default when the check fails. A value of the wrong length or alphabet is
 * therefore replaced silently, not reported. Two getters return SecureBytes and wipe the
 * intermediate string; the others return plain strings.
 */
#include "crypto/CryptoSettings.h"

#include <cctype>
#include <functional>

#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {

// Built-in defaults. Changing one makes existing data unreadable.
constexpr const char* kDefaultConfigurationKey = "szrbmttmvy3tghet18ar4xihc9mnce";
constexpr const char* kDefaultDigestConstant = "C425432D-FD1B-49A2-A417-C3BB6455D618";
constexpr const char* kDefaultLegacyBackupKey = "liz6zn582fdyqxjfq47jzxzfvn3bly4g";
constexpr const char* kDefaultSecurityQuestionKey = "9hwzwr4fsp985bii78vj6yz7khis0jnduqf";
constexpr const char* kDefaultDecoyCodeKey = "q7#Lm2vZ!x9Rt4Kp8Wc%Ne6Yb3Hd5Js1";
constexpr const char* kDefaultBackupSalt = "18b4e87a-6678-4eab-a109-957f710ef15";
constexpr const char* kDefaultArchivePassword =
    "fj1sEnKQZllEdDLkEOmMrXLemNUNB7InObmR1I3pICg1NOkMTuS5GEaiLarqhuye"
    "kmy7HeMV3qpkaIf8RiyZ1z0kUp8Tmaq7HxLnveCMBHag4Fdsetduzgb8x0EMcCx1";

// The length counts bytes and must match exactly. The cast to unsigned char is needed because the
// cctype functions are undefined for negative values, which a char above 0x7F can be.
bool isLowerAlnum(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))))
            return false;
    return true;
}

// Checks the 8-4-4-4-12 layout: 32 digits and four hyphens, at indexes 8, 13, 18 and 23. Only the
// form counts; the version and variant digits may be anything in 0-9 or A-F.
bool isUpperUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Same hyphen positions as isUpperUUID, but in lower case and one character shorter, so the last
// group has 11 digits. A complete 36-character UUID is refused here.
bool isBackupSaltForm(const std::string& text) {
    if (text.size() != 35) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool isAlnum(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Holds for either signedness of char: a byte such as 0xC3 is negative and below 0x20 when char is
// signed, or above 0x7E when it is unsigned, and is refused both ways. The space is accepted.
bool isPrintableASCII(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// The Info value of `key` when it is a text of the expected form, else the default.
std::string setting(const char* key, const char* fallback, const std::function<bool(const std::string&)>& valid) {
    // The pointer is null when the entry is no text, so it must be tested before the check reads
    // it.
    const auto* text = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key).string();
    if (text && valid(*text)) return *text;
    // The default is returned without going through the form check, so an edited default must be
    // matched to its check by hand.
    return fallback;
}

}  // namespace

SecureBytes CryptoSettings::configurationKey() {
    std::string key = setting(kConfigurationKeyInfoKey, kDefaultConfigurationKey,
                              [](const std::string& t) { return isLowerAlnum(t, 30); });
    SecureBytes bytes = SecureBytes::fromString(key);
    // The key has been copied into SecureBytes by now; wiping the string earlier would produce a
    // key of zeros.
    secureZero(key.data(), key.size());
    return bytes;
}

std::string CryptoSettings::digestConstant() {
    return setting(kDigestConstantInfoKey, kDefaultDigestConstant, isUpperUUID);
}

std::string CryptoSettings::legacyBackupKey() {
    return setting(kLegacyBackupKeyInfoKey, kDefaultLegacyBackupKey,
                   [](const std::string& t) { return isPrintableASCII(t, 32); });
}

std::string CryptoSettings::securityQuestionKey() {
    return setting(kSecurityQuestionKeyInfoKey, kDefaultSecurityQuestionKey,
                   [](const std::string& t) { return isLowerAlnum(t, 35); });
}

SecureBytes CryptoSettings::decoyCodeKey() {
    std::string key = setting(kDecoyCodeKeyInfoKey, kDefaultDecoyCodeKey,
                              [](const std::string& t) { return isPrintableASCII(t, 32); });
    // Same order as in configurationKey: copy first, then wipe the source string.
    SecureBytes bytes = SecureBytes::fromString(key);
    secureZero(key.data(), key.size());
    return bytes;
}

std::string CryptoSettings::backupSalt() { return setting(kBackupSaltInfoKey, kDefaultBackupSalt, isBackupSaltForm); }

std::string CryptoSettings::archivePassword() {
    return setting(kArchivePasswordInfoKey, kDefaultArchivePassword,
                   [](const std::string& t) { return isAlnum(t, 128); });
}

}  // namespace kestrin
