#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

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
    // Saves from the main queue and the store's queue land in order; it guards
    // no member (the list itself is under mutex_).
    platform::Mutex saveMutex_;
    mutable platform::Mutex mutex_;
    std::set<std::string> paths_ KESTRIN_GUARDED_BY(mutex_);
    bool dirty_ KESTRIN_GUARDED_BY(mutex_) = false;
};

}  // namespace kestrin
