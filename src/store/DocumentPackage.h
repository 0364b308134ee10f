#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Error.h"

namespace kestrin {

// A document package (a folder such as a ".pages" document) as an item's
// document: stored as the zip archive of the folder, encrypted like any other
// document, and unpacked again into a folder for a working copy. The archive
// holds the package under one top folder named after it (archiveFolderName).
// The plain archive exists only in the folder of unencrypted temporary files,
// and only for the time of one call.
class DocumentPackage {
public:
    // The package's folder name inside its archive: spaces become "_" and
    // accents are removed ("Mon rapport é.pages" gives "Mon_rapport_e.pages").
    static std::string archiveFolderName(const std::string& packageName);

    // Zips the package folder and writes the archive at `destination`,
    // encrypted with the raw data key (no key: the clear archive). The
    // destination is replaced only once complete; the package is left where it
    // is (its owner removes it once it no longer needs it). NO with an error
    // when the folder cannot be zipped (a link leading out of it, for one) or
    // the archive cannot be written; the previous destination then stays.
    static bool storePackageAtPath(const std::filesystem::path& package, const std::filesystem::path& destination,
                                   std::optional<std::span<const uint8_t>> key, platform::Error* error = nullptr);

    // Decrypts the stored archive (no key: it is clear) and unpacks it, so that
    // the package folder appears at `destination`, which must not exist yet; it
    // appears only once complete. The archive is outside input: entries that
    // would leave the folder, links and archives past the bounds are refused.
    // NO with an error otherwise, and nothing is left at the destination.
    static bool unpackStoredPackageAtPath(const std::filesystem::path& stored, const std::filesystem::path& destination,
                                          std::optional<std::span<const uint8_t>> key,
                                          platform::Error* error = nullptr);
};

}  // namespace kestrin
