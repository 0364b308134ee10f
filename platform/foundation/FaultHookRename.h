#pragma once

#include <filesystem>

#include "platform/foundation/Error.h"

namespace platform::detail {

// The one rename of a finished temporary item over its target, behind the
// fault hook of NSFileManager (renameIntoPlace and AtomicWriteBatch share
// it). With `flushFolder` the folder is synced after the rename. `injected`,
// when given, tells whether the hook stopped it.
bool renameBehindFaultHook(const std::filesystem::path& temporary, const std::filesystem::path& target, Error* error,
                           bool* injected, bool flushFolder);
// Syncs a folder's entries (its renames); false when it cannot.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace platform::detail
