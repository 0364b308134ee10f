#pragma once

#include <functional>
#include <memory>

#include "ui/sync/SynchronizationInstaller.h"

namespace kestrin {

class ContextObject;

// What the synchronisation settings screens are given by the app: the
// installer, whether the running build is a beta build, and whether a store
// still holds changes that have not reached its service. Missing functions
// answer NO; a missing installer opens nothing.
struct SynchronizationSettingsServices {
    std::shared_ptr<SynchronizationInstaller> installer;
    std::function<bool()> isBetaBuild;
    // Files of the store not yet copied into, or not yet sent from, its
    // remote copy: a rebuild then removes nothing.
    std::function<bool(const ContextObject&)> hasUnsentChanges;
};

}  // namespace kestrin
