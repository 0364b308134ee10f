#pragma once

#include <filesystem>
#include <set>

#include "platform/foundation/Error.h"

namespace platform {

// Renames finished temporary items into place one by one (each behind the
// fault hook, each target keeping its old content or getting the whole new
// one, as NSFileManager::renameIntoPlace) but syncs the folders that received
// them once, at finish() or when dropped, instead of after every rename: for
// callers that must rename at a given moment (under a file coordination) and
// make many renames durable together. Not copyable; one thread.
class DeferredFolderSync {
public:
    DeferredFolderSync() = default;
    ~DeferredFolderSync() { finish(); }
    DeferredFolderSync(const DeferredFolderSync&) = delete;
    DeferredFolderSync& operator=(const DeferredFolderSync&) = delete;

    // The rename; false with the error (an injected fault included) when it
    // did not happen, and then the temporary item is left to its caller.
    bool renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                         Error* error = nullptr);
    // Syncs every folder renamed into since the last finish; false when one
    // could not be synced.
    bool finish();

private:
    std::set<std::filesystem::path> folders_;
};

}  // namespace platform
