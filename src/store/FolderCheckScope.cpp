/*
 * Keeps a per-thread chain of nested scopes that remember folders. A lookup searches from the
 * innermost scope outwards, while a new folder goes into the innermost only and is forgotten when
 * that scope ends.
 */
#include "store/FolderCheckScope.h"

namespace kestrin {

namespace {
thread_local FolderCheckScope* innermost = nullptr;
}  // namespace

FolderCheckScope::FolderCheckScope() : outer_(innermost) { innermost = this; }

// Scopes must end in reverse order, on the thread that made them.
FolderCheckScope::~FolderCheckScope() { innermost = outer_; }

bool FolderCheckScope::isKnown(const std::filesystem::path& folder) {
    for (const FolderCheckScope* scope = innermost; scope; scope = scope->outer_)
        if (scope->known_.count(folder.native())) return true;
    return false;
}

void FolderCheckScope::remember(const std::filesystem::path& folder) {
    // Without an open scope nothing is remembered.
    if (innermost) innermost->known_.insert(folder.native());
}

}  // namespace kestrin
