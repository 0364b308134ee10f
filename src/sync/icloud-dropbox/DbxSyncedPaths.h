#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace kestrin {

// The store-relative paths (lower case) known to have been in step with the
// app folder at least once, kept in a file of the store's information folder
// (one path a line, written atomically, owner-only). A file that only the
// device holds is deleted by a reconciliation only when it is listed here;
// otherwise it is uploaded. Thread-safe.
class DbxSyncedPaths {
public:
    static constexpr const char* kFileName = "dropboxSyncedPaths";

    // Reads the list of the store's information folder; a missing file is an
    // empty list, an unreadable one is kept aside and counts as empty.
    explicit DbxSyncedPaths(std::filesystem::path file);

    bool contains(const std::string& relativePath) const;
    void add(const std::string& relativePath);
    // The path and everything below it.
    void remove(const std::string& relativePath);
    // Writes the list when it changed since the last save.
    bool save();

private:
    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::set<std::string> paths_;
    bool dirty_ = false;
};

}  // namespace kestrin
