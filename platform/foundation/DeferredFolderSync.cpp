#include "platform/foundation/DeferredFolderSync.h"

#include "platform/foundation/FaultHookRename.h"

namespace platform {

bool DeferredFolderSync::renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                         Error* error) {
    if (!detail::renameBehindFaultHook(temporary, target, error, nullptr, false)) return false;
    folders_.insert(target.parent_path());
    return true;
}

bool DeferredFolderSync::finish() {
    bool all = true;
    for (const auto& folder : folders_) all = detail::syncFolder(folder) && all;
    folders_.clear();
    return all;
}

}  // namespace platform
