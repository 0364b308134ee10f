/*
 * Unseals the share data key in steps that each narrow what is accepted: file size, property list
 * shape, sealed length, decryption and the form of the clear text. Every refusal looks the same to
 * the caller, who cannot tell a wrong key from a damaged file.
 */
#include "sharing/SharingPackageKey.h"

#include <string_view>

#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "sharing/SharingPackageLayout.h"

namespace kestrin {

std::optional<SecureBytes> SharingPackageKey::open(const std::filesystem::path& keyFile,
                                                   const SecureBytes& shareKey) {
    platform::PropertyList::ReadLimits limits;
    limits.maxDepth = 4;
    limits.plainTypesOnly = true;
    auto bytes = platform::NSFileManager::contentsAtPath(keyFile);
    if (!bytes || bytes->size() > SharingPackageLayout::kMaxPropertyListBytes) return std::nullopt;
    auto plist = platform::PropertyList::read(*bytes, limits);
    if (!plist || !plist->dictionary() || plist->dictionary()->size() != 1) return std::nullopt;
    const platform::Bytes* sealed = (*plist)["key"].data();
    if (!sealed || sealed->size() != 48) return std::nullopt;
    // Decryption works in place, so it gets a copy of the list's constant bytes.
    platform::Bytes clear = *sealed;
    if (!Crypto::decryptWithBinaryKey(clear, shareKey.span())) return std::nullopt;
    SecureBytes key = SecureBytes::adopt(std::move(clear));
    const std::string_view text(reinterpret_cast<const char*>(key.data()), key.size());
    // A wrong key can yield good padding by chance; the UUID form catches that case.
    if (!SharingPackageLayout::isUUIDForm(text)) return std::nullopt;
    return key;
}

}  // namespace kestrin
