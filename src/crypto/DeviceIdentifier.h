#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// Where the identifier of this installation comes from. It salts the master
// key, so it must never change while a key file exists: a damaged or lost
// user-defaults file must not bring a new one. It is kept in the standard user
// default "DEVICE_UUID" and, from the creation of the key file on, in a copy
// beside the key files ("Private Documents/UserKeys/DEVICE_UUID" in Library).
// The copy also keeps the main passcode's type, which the master key is
// derived with as well, so that the vault still opens when the user defaults
// are lost (DeviceIdentifierCopy says how the file reads).
// Not thread-safe on its own: CryptoHelper::getDeviceID serialises the calls.
class DeviceIdentifier {
public:
    // The identifier, in this order:
    // - no key file: the default, else the copy, else a new UUID (stored in
    //   the defaults; the copy is written when the key file is created);
    // - a key file and a copy: the copy, which the default is set back to when
    //   it is missing or differs (unless the key file names the default and
    //   not the copy: then the default, and the copy is mended);
    // - a key file and no copy: the default (its copy is written when the key
    //   file names it); without a default, the key file's only entry, stored
    //   in both places. Nothing else is invented: with neither, the answer is
    //   empty (the vault cannot be opened on this device as it is).
    static std::string current();

    // Writes the copy atomically, owner-only; called before the key file is
    // created so that a key file never exists without it. The passcode type
    // kept in it stays.
    static bool keepCopy(const std::string& deviceID, platform::Error* error = nullptr);
    // The main passcode's type kept in the copy; nothing without a copy, in a
    // copy of an earlier version or in a damaged one.
    static std::optional<std::string> keptPasswordType();
    // Keeps the main passcode's type (none: the type is dropped) in the copy,
    // with the current identifier; NO with the error when it cannot be written
    // or is not one visible line short enough to be read back.
    static bool keepPasswordType(const std::optional<std::string>& passwordType, platform::Error* error = nullptr);
    static std::filesystem::path copyPath();

    // A 36-character UUID text: hexadecimal digits in groups 8-4-4-4-12.
    static bool isWellFormed(const std::string& text);
};

}  // namespace kestrin
