#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace kestrin {

// The folders of a store found, during one pass of the synchronisation, to be
// real folders (no symbolic link) or made by the pass: the pass's later paths
// below them are not checked again, component by component, for links. Only
// the pass that owns it writes into the store's tree, and it forgets every
// folder when it ends: a folder is never trusted beyond the pass that saw it.
class KnownRealFolders {
public:
    bool contains(const std::filesystem::path& folder) const { return folders_.count(folder.native()) > 0; }
    void insert(const std::filesystem::path& folder) { folders_.insert(folder.native()); }
    void clear() { folders_.clear(); }

private:
    std::unordered_set<std::string> folders_;
};

}  // namespace kestrin
