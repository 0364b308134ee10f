/*
 * Decides from presence, time and size alone which way one file moves, without touching either
 * side.
 */
#include "sync/icloud-dropbox/DbxReconciliation.h"

#include "sync/icloud-dropbox/VqFileInfo.h"

namespace kestrin {

DbxReconciliation::Action DbxReconciliation::decide(const Side& local, const Side& remote, bool keepAll,
                                                    bool syncedBefore) {
    if (local.present && remote.present) {
        if (VqFileInfo::sameTime(local.modified, remote.modified) && local.size == remote.size) return Action::InStep;
        // A missing date never makes the local copy newer. With equal times but sizes 10 and 12,
        // the answer is therefore Download.
        const bool localNewer = local.modified && remote.modified && !VqFileInfo::sameTime(local.modified, remote.modified) &&
                                local.modified->timeIntervalSinceDate(*remote.modified) > 0;
        return localNewer ? Action::Upload : Action::Download;
    }
    if (remote.present) return Action::Download;
    if (!local.present) return Action::InStep;
    // Without a record of an earlier sync, the file counts as new on this device and is uploaded.
    return (!keepAll && syncedBefore) ? Action::DeleteLocal : Action::Upload;
}

}  // namespace kestrin
