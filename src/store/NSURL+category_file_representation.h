#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Recognises the category folders of a store tree ("c_<category id>").
namespace kestrin::category_file_representation {

// The last path component has at least 4 characters and begins with "c_".
bool isCategory(const std::filesystem::path& url);
// The item folders listed in the category folder, in listing order.
std::vector<std::filesystem::path> itemsFileRepresentation(const std::filesystem::path& url);
// The category identifier a category folder names: what follows "c_". The
// identifier of a record read from the tree always comes from here, never
// from the file inside. Empty for a folder that is no category folder.
std::optional<std::string> categoryID(const std::filesystem::path& url);

}  // namespace kestrin::category_file_representation
