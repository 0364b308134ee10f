#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "crypto/CryptoSettings.h"

namespace kestrin::bench {

// The standard zip tools over the app's archive password: the floor an
// archive of the app is measured against.
inline bool zipToolArchive(const std::filesystem::path& tree, const std::filesystem::path& archive) {
    const std::string command = "cd '" + tree.string() + "' && zip -qr -6 -P '" +
                                kestrin::CryptoSettings::archivePassword() + "' '" + archive.string() + "' .";
    return std::system(command.c_str()) == 0;
}

inline bool unzipToolExtract(const std::filesystem::path& archive, const std::filesystem::path& folder) {
    const std::string command = "unzip -qq -P '" + kestrin::CryptoSettings::archivePassword() + "' '" +
                                archive.string() + "' -d '" + folder.string() + "'";
    return std::system(command.c_str()) == 0;
}

}  // namespace kestrin::bench
