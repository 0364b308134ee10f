/*
 * Sorts a key file into absent, unreadable for now, sound or damaged, and moves only a damaged one
 * out of the way. read() takes a snapshot and check() judges it in a fixed order: existence, read
 * error, then content. A successful move leaves the main file missing, so later checks reach the
 * kept-aside branch instead.
 */
#include "store/VaultKeyFileDamage.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"
#include "store/AuthenticationManagement.h"
#include "store/EncFileManagement.h"
#include "store/VaultInstallation.h"

namespace kestrin {
namespace {

platform::Error damagedKeysError(const std::filesystem::path& kept, const std::string& why) {
    platform::Value info;
    info.set(platform::NSLocalizedDescriptionKey, AuthenticationManagement::kDamagedKeyFileMessage);
    info.set("NSFilePath", kept.string());
    info.set("NSUnderlyingError", why);
    return platform::Error(platform::NSCocoaErrorDomain, platform::NSFileReadCorruptFileError, std::move(info));
}

// The property list reader's answer for bytes that are no property list.
bool isFormatError(const platform::Error& error) {
    // Both parts are compared because an error code has a meaning only within its domain.
    return error.domain == platform::NSCocoaErrorDomain && error.code == platform::PropertyList::kReadCorruptError;
}

}  // namespace

VaultKeyFileDamage::Reading VaultKeyFileDamage::read(const std::filesystem::path& path) {
    Reading reading;
    reading.exists = platform::NSFileManager::fileExistsAtPath(path);
    // For a missing file both root and error keep their defaults, so exists must be tested before
    // either is used.
    if (reading.exists) reading.root = platform::PropertyList::readFile(path, &reading.error);
    return reading;
}

std::optional<platform::Error> VaultKeyFileDamage::check() { return check(read(EncFileManagement::fileAppKeys())); }

std::optional<platform::Error> VaultKeyFileDamage::check(const Reading& reading) {
    // A reading carries no path: the move below acts on the main key file, so only a reading of
    // that file may be passed in.
    const std::filesystem::path keys = EncFileManagement::fileAppKeys();
    if (!reading.exists) {
        if (auto kept = VaultInstallation::keptAsideKeyFile())
            return damagedKeysError(*kept, "the key file was found damaged and kept aside");
        return std::nullopt;
    }
    // A format error passes this test with no root, so dictionary() is null and the file counts as
    // damaged below.
    if (!reading.root && !isFormatError(reading.error)) {
        // A read that fails (an I/O error, no descriptor left) says nothing
        // of the file: it stays where it is and the next check reads it again.
        DDLogError("The key file could not be read: {}", reading.error.localizedDescription());
        return reading.error;
    }
    const auto* dictionary = reading.dictionary();
    if (dictionary && !dictionary->empty()) return std::nullopt;
    const std::string why = dictionary ? "the key file holds no key" : "the key file is not a property list dictionary";
    platform::Error moveError;
    const auto aside = platform::NSFileManager::moveItemAsideAtPath(keys, &moveError);
    // The error then names the original path, and the next check finds the file there and tries
    // the move again.
    if (!aside) {
        DDLogError("The damaged key file could not be kept aside ({}): it stays in place", moveError.localizedDescription());
        return damagedKeysError(keys, why);
    }
    DDLogError("The key file was damaged ({}); it is kept as {}", why, aside->filename().string());
    return damagedKeysError(*aside, why);
}

}  // namespace kestrin
