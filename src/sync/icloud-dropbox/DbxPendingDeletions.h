#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace kestrin {

// The store-relative paths (lower case) that this device deleted and whose
// deletion the app folder has not taken yet (the device was offline, the
// service failed), kept in a file of the store's information folder (one
// path a line; written atomically, owner-only) so that a relaunch still
// owes them. While a path is listed, the app folder's copy of it, or of
// anything below it, is not brought back into the store. Thread-safe.
class DbxPendingDeletions {
public:
    static constexpr const char* kFileName = "dropboxPendingDeletions";

    // Reads the list of the store's information folder; a missing file is an
    // empty list, an unreadable one is kept aside and counts as empty.
    explicit DbxPendingDeletions(std::filesystem::path file);

    void add(const std::string& relativePath);
    // The app folder took the deletion: the path and everything below it go.
    void remove(const std::string& relativePath);
    // The path was made again on this device and sent: it and the folders
    // above it are no longer to be deleted.
    void madeAgain(const std::string& relativePath);
    // Whether the path or a folder above it waits for its deletion.
    bool covers(const std::string& relativePath) const;
    std::set<std::string> paths() const;
    // Writes the list when it changed since the last save.
    bool save();

private:
    std::filesystem::path file_;
    // Saves from the main queue and the store's queue land in order.
    std::mutex saveMutex_;
    mutable std::mutex mutex_;
    std::set<std::string> paths_;
    bool dirty_ = false;
};

}  // namespace kestrin
