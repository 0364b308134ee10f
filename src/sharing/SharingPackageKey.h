#pragma once

#include <filesystem>
#include <optional>

#include "crypto/SecureBytes.h"

namespace kestrin {

// The share data key of an unpacked package, from its "key.plist": a
// property list whose only key "key" holds 48 bytes that the share key opens
// (good padding) into the 36 characters of a UUID text. Anything else, a
// wrong access key included, gives nothing.
class SharingPackageKey {
public:
    static std::optional<SecureBytes> open(const std::filesystem::path& keyFile, const SecureBytes& shareKey);
};

}  // namespace kestrin
