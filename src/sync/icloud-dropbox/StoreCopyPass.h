#pragma once

#include <filesystem>
#include <set>
#include <vector>

#include "platform/foundation/Error.h"
#include "sync/icloud-dropbox/KnownRealFolders.h"

namespace kestrin {

// The copies of container files into a store made during one pass of the
// synchronisation. Each copy is coordinated, written beside its target under
// a temporary name (owner-only, with the source's modification time, so that
// "newer" compares the times at which the content was written) and renamed
// over the target at once: the store's readers find it in place right after
// the copy. The folders it needs are made on the way. None of this is synced
// one file at a time: finish() makes the pass's copies durable together, the
// files' data from a few threads, then once each folder that received a file
// or a new folder. Nothing that records a copy (the status file, the store's
// rows) may be saved before finish() answered YES: a copy that a crash spoils
// before it is then copied again. Not copyable.
class StoreCopyPass {
public:
    StoreCopyPass() = default;
    StoreCopyPass(const StoreCopyPass&) = delete;
    StoreCopyPass& operator=(const StoreCopyPass&) = delete;

    // Copies `source` onto `destination`, replacing it; NO when the source is
    // missing or no regular file (a link is refused), or the copy failed
    // (reported with "coordonateCopyFileToURL"), and then the destination is
    // untouched. The destination's folders are made first.
    bool copy(const std::filesystem::path& source, const std::filesystem::path& destination);
    // Syncs the copies made since the last finish() and their folders; NO
    // when a sync failed (reported). The pass is empty again either way.
    bool finish();
    // Whether copies wait for finish().
    bool empty() const { return files_.empty() && folders_.empty(); }
    // The store's folders known, during this pass, to be real folders: the
    // ones the pass made, and those its paths were checked through. Forgotten
    // by finish().
    KnownRealFolders& knownFolders() { return known_; }

private:
    enum class Placed { Done, NotRegular, Failed };
    Placed place(const std::filesystem::path& source, const std::filesystem::path& destination, platform::Error* error);
    bool makeFolders(const std::filesystem::path& folder, platform::Error* error);

    std::vector<std::filesystem::path> files_;
    std::set<std::filesystem::path> folders_;
    KnownRealFolders known_;
};

}  // namespace kestrin
