#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Recognises a store folder and walks its tree.
namespace kestrin::context_file_representation {

// "RootUserDocument" under a store folder.
std::filesystem::path rootFileStructure(const std::filesystem::path& url);
// The category folders of that root, in listing order.
std::vector<std::filesystem::path> categoriesFileRepresentation(const std::filesystem::path& url);
// The item folders over every category folder of the root.
int64_t itemCount(const std::filesystem::path& url);
// "RootUserDocument" exists under the folder.
bool isContext(const std::filesystem::path& url);

}  // namespace kestrin::context_file_representation
