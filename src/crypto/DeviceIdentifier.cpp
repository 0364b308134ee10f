/*
 * Settles which identifier this device answers with, from the user default, a copy file beside the
 * key files and, failing both, the key file's own entry. current() returns at once while the
 * default still equals the last answer for the same defaults object; otherwise resolve() weighs
 * the sources and repairs the default or the copy. The copy file holds the identifier and the
 * passcode type together, so each of the two keep methods rewrites it whole: keepCopy() carries
 * the kept type over, keepPasswordType() fetches the identifier first. The last answer is static
 * state shared by all calls, without a lock here.
 */
#include "crypto/DeviceIdentifier.h"

#include <cctype>
#include <memory>
#include <optional>

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/DeviceIdentifierCopy.h"
#include "crypto/KeyFile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"

namespace kestrin {
namespace {

using platform::NSFileManager;
using platform::NSUserDefaults;

// NSCocoaErrorDomain: a file that could not be written.
constexpr long kNoIdentifierToKeepWith = 512;
// NSCocoaErrorDomain: a value in a form that cannot be kept.
constexpr long kFormattingError = 2048;

// The last identifier answered and the defaults it was stored in: while the
// defaults (a new device folder gets new ones) and their value are unchanged,
// nothing on disk is looked at again.
struct Answered {
    // Weak, so that this record does not keep replaced defaults alive; once they are gone, lock()
    // gives null, which cannot equal the live object current() holds.
    std::weak_ptr<NSUserDefaults> defaults;
    std::string deviceID;
};

Answered& answered() {
    static Answered a;
    return a;
}

std::optional<std::string> storedDefault(NSUserDefaults& defaults) {
    auto stored = defaults.stringForKey(CryptoHelper::kDeviceUUIDKey);
    // An empty default counts as missing; otherwise resolve() would answer it as an identifier
    // instead of falling back to the copy.
    if (stored && stored->empty()) return std::nullopt;
    return stored;
}

std::optional<DeviceIdentifierCopy> readWholeCopy() {
    const auto path = DeviceIdentifier::copyPath();
    if (!NSFileManager::fileExistsAtPath(path)) return std::nullopt;
    auto bytes = NSFileManager::contentsAtPath(path);
    // An unreadable file and a malformed one are both logged as damaged; a missing file returned
    // above without a log line.
    std::optional<DeviceIdentifierCopy> copy = bytes ? DeviceIdentifierCopy::parse(*bytes) : std::nullopt;
    if (!copy) DDLogError("The kept copy of the device identifier is damaged: {}", path.string());
    return copy;
}

std::optional<std::string> readCopy() {
    auto copy = readWholeCopy();
    if (!copy) return std::nullopt;
    return copy->deviceID;
}

bool writeCopy(const DeviceIdentifierCopy& copy, platform::Error* error) {
    // A copy that would not read back would lose the identifier with the type.
    if (!copy.readsBack())
        return platform::fail(error, platform::Error::withDescription(
                                         platform::NSCocoaErrorDomain, kFormattingError,
                                         "The device identifier and passcode type cannot be kept in this form."));
    // The directory comes first because the copy is written before the key file is created, when
    // the folder may not exist yet. The second step is skipped when the first fails, so the error
    // is that of the step that failed.
    const auto path = DeviceIdentifier::copyPath();
    return NSFileManager::createDirectoryAtPath(path.parent_path(), error) &&
           NSFileManager::writeAtomically(path, copy.format(), NSFileManager::Protection::Complete, error);
}

// Key file entries are looked up by device identifier. An unreadable key file names nobody, so the
// callers then see no evidence for either candidate.
bool keyFileNames(const std::optional<platform::Value::Dictionary>& keys, const std::string& deviceID) {
    return keys && keys->count(deviceID) > 0;
}

void storeDefault(NSUserDefaults& defaults, const std::string& deviceID) {
    defaults.setObject(platform::Value(deviceID), CryptoHelper::kDeviceUUIDKey);
    defaults.synchronize();
}

// Best effort: a failure is logged and the caller still answers its identifier.
void mendCopy(const std::string& deviceID) {
    platform::Error error;
    if (!DeviceIdentifier::keepCopy(deviceID, &error))
        DDLogError("The device identifier could not be kept beside the key files: {}", error.localizedDescription());
}

std::string resolve(NSUserDefaults& defaults, const std::optional<std::string>& stored) {
    const auto keyFile = DataKeyFactory::mainKeyFilePath();
    const std::optional<std::string> copy = readCopy();
    // Without a key file the default wins even over a differing copy, and the copy is left as it
    // is.
    if (!NSFileManager::fileExistsAtPath(keyFile)) {
        if (stored) return *stored;
        // A kept copy comes before a new UUID, so a lost default does not change the identifier.
        const std::string deviceID = copy ? *copy : CryptoHelper::getUUID();
        storeDefault(defaults, deviceID);
        return deviceID;
    }
    if (copy) {
        if (stored == copy) return *copy;
        if (stored) {
            // A copy older than the key file in place is what is wrong.
            const auto keys = KeyFile::readDictionary(keyFile);
            // With default A and copy B, a key file holding just A makes A the answer and mends
            // the copy. If it holds both, neither, or cannot be read, B stays the answer and the
            // default is set back below.
            if (keyFileNames(keys, *stored) && !keyFileNames(keys, *copy)) {
                mendCopy(*stored);
                return *stored;
            }
        }
        DDLogWarn("The device identifier of the user defaults was {}: set back to the kept copy",
                  stored ? "different" : "missing");
        storeDefault(defaults, *copy);
        return *copy;
    }
    const auto keys = KeyFile::readDictionary(keyFile);
    if (stored) {
        // Key files made before the copy existed get one once they name this device.
        if (keyFileNames(keys, *stored)) mendCopy(*stored);
        // Answered even when the key file does not name it, but then no copy is made, so an
        // unconfirmed identifier does not become the one that wins later.
        return *stored;
    }
    // Exactly one entry is required: with two, nothing here tells which belongs to this device.
    if (keys && keys->size() == 1 && DeviceIdentifier::isWellFormed(keys->begin()->first)) {
        const std::string deviceID = keys->begin()->first;
        DDLogWarn("The device identifier was missing: recovered from the key file");
        mendCopy(deviceID);
        storeDefault(defaults, deviceID);
        return deviceID;
    }
    DDLogError("The device identifier is missing and cannot be recovered: the key file has {} entries",
               keys ? keys->size() : 0);
    // Nothing is stored in this case, so the next call goes through the sources again.
    return {};
}

}  // namespace

std::string DeviceIdentifier::current() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    const std::optional<std::string> stored = storedDefault(*defaults);
    Answered& last = answered();
    // The default is read again on each call, so a changed or removed value falls through to
    // resolve(). An empty answer is remembered too but cannot match, as storedDefault() does not
    // return empty text.
    if (stored && last.defaults.lock() == defaults && last.deviceID == *stored) return *stored;
    std::string deviceID = resolve(*defaults, stored);
    last = {defaults, deviceID};
    return deviceID;
}

bool DeviceIdentifier::keepCopy(const std::string& deviceID, platform::Error* error) {
    // The passcode type kept with the identifier stays: it belongs to the vault.
    const auto kept = readWholeCopy();
    // A missing or damaged copy has no type to carry over, so the new file then holds the
    // identifier alone.
    return writeCopy({deviceID, kept ? kept->passwordType : std::nullopt}, error);
}

std::optional<std::string> DeviceIdentifier::keptPasswordType() {
    auto copy = readWholeCopy();
    if (!copy) return std::nullopt;
    return copy->passwordType;
}

bool DeviceIdentifier::keepPasswordType(const std::optional<std::string>& passwordType, platform::Error* error) {
    // Taken through CryptoHelper because that call serialises access to current(); it can be empty
    // when the identifier could not be recovered.
    const std::string deviceID = CryptoHelper::getDeviceID();
    if (deviceID.empty())
        return platform::fail(error, platform::Error::withDescription(
                                         platform::NSCocoaErrorDomain, kNoIdentifierToKeepWith,
                                         "There is no device identifier to keep the passcode type with."));
    return writeCopy({deviceID, passwordType}, error);
}

std::filesystem::path DeviceIdentifier::copyPath() {
    return DataKeyFactory::mainKeyFilePath().parent_path() / CryptoHelper::kDeviceUUIDKey;
}

bool DeviceIdentifier::isWellFormed(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at 8, 13, 18 and 23, and 32 digits
        // plus 4 hyphens give the 36 checked above.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: std::isxdigit is undefined for negative values, which a plain char
        // above 127 can have. Both letter cases pass.
        if (hyphen ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace kestrin
