#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kestrin {

// The folders of a store found, during one pass of the synchronisation, to be
// real folders (no symbolic link) or made by the pass: the pass's later paths
// below them are not checked again, component by component, for links. Only
// the pass that owns it writes into the store's tree, and it forgets every
// folder when it ends: a folder is never trusted beyond the pass that saw it.
// A real folder whose entries the pass asks about often is listed once
// instead of looking at each entry in turn (a category folder holds every
// item folder of its category); the listing, too, lasts for the pass.
class KnownRealFolders {
public:
    // What one listing of a folder found under a name.
    enum class Entry { Absent, Folder, Link, File, Unknown };
    // Entries of one folder looked at one by one before the folder is listed.
    static constexpr size_t kLookUpsBeforeListing = 16;

    bool contains(const std::filesystem::path& folder) const { return folders_.count(folder.native()) > 0; }
    void insert(const std::filesystem::path& folder) { folders_.insert(folder.native()); }
    // The entry `name` of the known real folder `folder` as the pass's one
    // listing of the folder found it; Unknown until the folder was asked
    // about kLookUpsBeforeListing times, when the listing failed, or when it
    // gave no kind for the name: the caller then looks at the entry itself.
    Entry listedEntry(const std::filesystem::path& folder, const std::string& name);
    void clear();

private:
    struct Listing {
        size_t lookUps = 0;
        // The entries and their kinds, once listed; nothing before, or when
        // the listing failed.
        std::optional<std::unordered_map<std::string, Entry>> entries;
    };
    static std::optional<std::unordered_map<std::string, Entry>> list(const std::filesystem::path& folder);

    std::unordered_set<std::string> folders_;
    std::unordered_map<std::string, Listing> listings_;
};

}  // namespace kestrin
