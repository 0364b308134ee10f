#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The folders of a store tree named by a prefix and an identifier ("c_<id>", "i_<id>").
namespace kestrin::prefixed_folder {

// The last path component has at least 4 characters and begins with `prefix`.
bool hasPrefix(const std::filesystem::path& url, const char* prefix);
// What follows `prefix` in the last path component; empty when hasPrefix does not hold.
std::optional<std::string> identifier(const std::filesystem::path& url, const char* prefix);

}  // namespace kestrin::prefixed_folder
