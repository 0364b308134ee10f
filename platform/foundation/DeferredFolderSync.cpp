/*
 * Collects the parent folder of each successful rename in a set, so that a folder that received
 * many renames is synced once at finish.
 */
#include "platform/foundation/DeferredFolderSync.h"

#include <vector>

#include "platform/foundation/FaultHookRename.h"
#include "platform/foundation/ParallelSync.h"

namespace platform {

bool DeferredFolderSync::renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                         Error* error) {
    if (!detail::renameBehindFaultHook(temporary, target, error, nullptr, false)) return false;
    folders_.insert(target.parent_path());
    return true;
}

bool DeferredFolderSync::finish() {
    // The folders together, from a few threads when there are many.
    const std::vector<std::filesystem::path> folders(folders_.begin(), folders_.end());
    // Emptied before the outcome is known: a folder whose sync fails is not tried again by a later
    // finish.
    folders_.clear();
    return ParallelSync::syncFolders(folders) == 0;
}

}  // namespace platform
