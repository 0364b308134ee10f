#pragma once

#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

// The store-relative paths (lower case) known to have been in step with the
// app folder at least once, each with the revision of the app folder's file
// it was last in step with when known, kept in a file of the store's
// information folder (one path a line, a tab and the revision after it;
// written atomically, owner-only). A file that only the device holds is
// deleted by a reconciliation only when it is listed here; otherwise it is
// uploaded. A local edit of a file whose app-folder revision moved on since
// the one listed was made without the other device's change. Thread-safe.
class DbxSyncedPaths {
public:
    static constexpr const char* kFileName = "dropboxSyncedPaths";

    // Reads the list of the store's information folder; a missing file is an
    // empty list, an unreadable one is kept aside and counts as empty.
    explicit DbxSyncedPaths(std::filesystem::path file);

    bool contains(const std::string& relativePath) const;
    // The revision the path was last in step with, when known.
    std::optional<int64_t> revision(const std::string& relativePath) const;
    // Lists the path, and the folders above it (the app folder had them when
    // it had the path); a revision given replaces the one known.
    void add(const std::string& relativePath, std::optional<int64_t> revision = std::nullopt);
    // The path and everything below it.
    void remove(const std::string& relativePath);
    // Writes the list when it changed since the last save.
    bool save();

private:
    void addLocked(const std::string& key, std::optional<int64_t> revision) KESTRIN_REQUIRES(mutex_);

    std::filesystem::path file_;
    mutable platform::Mutex mutex_;
    std::map<std::string, std::optional<int64_t>> paths_ KESTRIN_GUARDED_BY(mutex_);
    bool dirty_ KESTRIN_GUARDED_BY(mutex_) = false;
};

}  // namespace kestrin
