/*
 * Turns the wrong-code state into a sealed property list and back, using a number held in both the
 * file and the keychain to tell the newest record. Writing raises the number, seals it with the
 * state, stores key and number, and replaces the file last. Reading accepts a state only when the
 * file opens, its entries are present and in range, and both numbers match. With neither key nor
 * file it answers a clean state; otherwise it sets the file aside and answers nothing, and the
 * caller picks a state and writes it.
 */
#include "extension/ExtensionLockOutRecord.h"

#include <cmath>
#include <string_view>

#include "crypto/OpenSSLCipher.h"
#include "crypto/SealedBox.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"
#include "store/EncFileManagement.h"

namespace kestrin::extension {

namespace {

constexpr std::size_t kKeySize = 32;
// Shared by sealing and opening, so that both hand over the same bytes; a changed text would no
// longer match records already sealed.
constexpr std::string_view kContext = "extension lock-out record";

// These names are part of the stored format. read() requires all six entries, so renaming one
// turns existing records into ones that are not accepted.
constexpr const char* kSerialKey = "serial";
constexpr const char* kWrongCodesKey = "wrongCodes";
constexpr const char* kLastWrongAtKey = "lastWrongAt";
constexpr const char* kLockedUntilKey = "lockedUntil";
constexpr const char* kLockLengthKey = "lockLength";
constexpr const char* kRefusedKey = "refused";

std::span<const uint8_t> context() {
    return {reinterpret_cast<const uint8_t*>(kContext.data()), kContext.size()};
}

platform::KeychainQuery keyQuery() {
    platform::KeychainQuery query;
    query.service = ExtensionLockOutRecord::kKeyService;
    query.account = ExtensionLockOutRecord::kKeyAccount;
    return query;
}

// NaN has to be refused here: it compares false with every time, so a lock-out ending at NaN would
// count as over.
bool finite(std::optional<double> value) { return value && std::isfinite(*value) && *value >= 0; }

}  // namespace

// The keychain's value: the sealing key, then the number of the last record
// (eight bytes, least significant first).
struct ExtensionLockOutRecord::Key {
    SecureBytes secret;
    uint64_t serial = 0;
};

ExtensionLockOutRecord::ExtensionLockOutRecord(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path ExtensionLockOutRecord::defaultPath() {
    return platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / kFileName;
}

std::optional<ExtensionLockOutRecord::Key> ExtensionLockOutRecord::readKey() const {
    platform::KeychainItem item;
    if (platform::Keychain::SecItemCopyMatching(keyQuery(), &item) != platform::errSecSuccess) return std::nullopt;
    Key key;
    // A key of the wrong size seals nothing: taken as a key that opens no record.
    if (item.data.size() == kKeySize + 8) {
        // Goes from the last byte down, since the least significant comes first: 2C 01 followed by
        // six zeros gives 1, then 1 * 256 + 44 = 300.
        for (int byte = 7; byte >= 0; --byte) key.serial = key.serial << 8 | item.data[kKeySize + byte];
        // Cuts the number off, so that the secret has exactly the size read() and write() ask for.
        item.data.resize(kKeySize);
    }
    key.secret = SecureBytes::adopt(std::move(item.data));
    return key;
}

void ExtensionLockOutRecord::setAside() const {
    if (!platform::NSFileManager::fileExistsAtPath(path_)) return;
    std::filesystem::path aside = path_;
    aside += ".damaged";
    // An earlier set-aside file goes first to free the name, so only the latest damaged record is
    // kept.
    platform::NSFileManager::removeItemAtPath(aside);
    platform::NSFileManager::moveItemAtPath(path_, aside);
}

std::optional<ExtensionLockOutRecord::State> ExtensionLockOutRecord::read() const {
    const std::optional<Key> key = readKey();
    const bool present = platform::NSFileManager::fileExistsAtPath(path_);
    // Only the lack of both means that nothing was ever recorded. A key without a file, or a file
    // without a key, falls through to the failing end.
    if (!key && !present) return State{};
    std::optional<SecureBytes> clear;
    // On any miss `clear` stays empty, and the steps below pass it on down to the common failure
    // report.
    if (key && present && key->secret.size() == kKeySize) {
        if (std::optional<platform::Bytes> sealed = platform::NSFileManager::contentsAtPath(path_))
            clear = SealedBox::openWithSecret(*sealed, key->secret.span(), context());
    }
    std::optional<platform::Value> root;
    if (clear) root = platform::PropertyList::read(platform::Bytes(clear->span().begin(), clear->span().end()));
    const platform::Value::Dictionary* entries = root ? root->dictionary() : nullptr;
    if (entries) {
        // The number was stored as a signed integer; casting it back to unsigned for the
        // comparison restores the value the key holds.
        const std::optional<int64_t> serial = (*root)[kSerialKey].integer();
        const std::optional<int64_t> wrongCodes = (*root)[kWrongCodesKey].integer();
        const std::optional<double> lastWrongAt = (*root)[kLastWrongAtKey].real();
        const std::optional<double> lockedUntil = (*root)[kLockedUntilKey].real();
        const std::optional<double> lockLength = (*root)[kLockLengthKey].real();
        const std::optional<bool> refused = (*root)[kRefusedKey].boolean();
        // Only the record written last is the record: an older copy put back is not.
        if (serial && static_cast<uint64_t>(*serial) == key->serial && wrongCodes && *wrongCodes >= 0 &&
            finite(lastWrongAt) && finite(lockedUntil) && finite(lockLength) && refused) {
            State state;
            // Capped before the cast, since a larger 64-bit count could turn into a negative or
            // small int.
            state.wrongCodes = static_cast<int>(std::min<int64_t>(*wrongCodes, 1'000'000));
            state.lastWrongAt = *lastWrongAt;
            state.lockedUntil = *lockedUntil;
            state.lockLength = *lockLength;
            state.refused = *refused;
            return state;
        }
    }
    if (present) {
        DDLogError("The extension's record of wrong passcodes is damaged, stale or lost its key; it is kept aside");
    } else {
        DDLogError("The extension's record of wrong passcodes is missing");
    }
    setAside();
    return std::nullopt;
}

bool ExtensionLockOutRecord::write(const State& state) const {
    std::optional<Key> key = readKey();
    // A key of the wrong size is replaced like a missing one. The new key starts at number 0, so
    // its first record carries 1.
    if (!key || key->secret.size() != kKeySize) {
        key.emplace();
        key->secret = SecureBytes(kKeySize);
        if (!openssl::randomBytes(std::span<uint8_t>(key->secret.data(), kKeySize))) {
            DDLogError("No key could be made for the extension's record of wrong passcodes");
            return false;
        }
    }
    // A key at number 4 leads to record 5. The 5 goes both into the sealed entries and beside the
    // key, and read() compares the two.
    const uint64_t serial = key->serial + 1;
    platform::Value::Dictionary entries;
    entries.emplace(kSerialKey, static_cast<long long>(serial));
    entries.emplace(kWrongCodesKey, state.wrongCodes);
    entries.emplace(kLastWrongAtKey, state.lastWrongAt);
    entries.emplace(kLockedUntilKey, state.lockedUntil);
    entries.emplace(kLockLengthKey, state.lockLength);
    entries.emplace(kRefusedKey, state.refused);
    const platform::Bytes clear =
        platform::PropertyList::write(platform::Value(std::move(entries)), platform::PropertyList::Format::Binary);
    const std::optional<platform::Bytes> sealed = SealedBox::sealWithSecret(clear, key->secret.span(), context());
    // Sealing comes before the keychain is touched, so a failure here leaves the earlier key and
    // file still matching.
    if (!sealed) {
        DDLogError("The extension's record of wrong passcodes could not be sealed");
        return false;
    }
    // The key's number moves first: a stop between the two writes leaves a
    // record behind its key, which reads as the strictest state, never as an
    // older, milder one.
    platform::KeychainItem item;
    item.service = kKeyService;
    item.account = kKeyAccount;
    // In Apple's keychain an item of this class exists only while the device has a passcode, and
    // it does not move to another device. A file left without its key then reads as no record.
    item.accessible = platform::kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly;
    item.data.assign(key->secret.span().begin(), key->secret.span().end());
    // Appends the number in the order readKey() expects: 300 becomes 2C 01 and six zeros.
    for (int byte = 0; byte < 8; ++byte) item.data.push_back(static_cast<uint8_t>(serial >> (8 * byte)));
    const platform::OSStatus status = platform::Keychain::addOrReplace(item);
    // This plain copy of the key is wiped before the status is tested, so the failing return is
    // covered too.
    secureZero(item.data.data(), item.data.size());
    if (status != platform::errSecSuccess) {
        DDLogError("The key of the extension's record of wrong passcodes could not be kept ({})", status);
        return false;
    }
    // When this fails the key's number has already moved on, so the next read() finds no matching
    // record and answers nothing.
    if (!platform::NSFileManager::writeAtomically(path_, *sealed, platform::NSFileManager::Protection::Complete)) {
        DDLogError("The extension's record of wrong passcodes could not be written");
        return false;
    }
    return true;
}

}  // namespace kestrin::extension
