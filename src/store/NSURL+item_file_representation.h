#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Recognises the item folders of a store tree ("i_<item id>").
namespace kestrin::item_file_representation {

// The last path component has at least 4 characters and begins with "i_".
bool isItem(const std::filesystem::path& url);
// The item identifier an item folder names: what follows "i_"; empty for a
// folder that is no item folder. Records read from the tree take their
// identifier from here, never from the file inside.
std::optional<std::string> itemID(const std::filesystem::path& url);

}  // namespace kestrin::item_file_representation
