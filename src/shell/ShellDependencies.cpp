/*
 * Lists which services are set, under fixed names, and hands the same visitor on to the awaiting
 * set.
 */
#include "shell/ShellDependencies.h"

#include "shell/AwaitingServices.h"

namespace kestrin {

void ShellDependencies::forEachSlot(
    const std::function<void(const std::string& name, bool installed)>& visit) const {
    visit("startUp", startUp != nullptr);
    visit("pasteboard", pasteboard != nullptr);
    visit("activityTracker", activityTracker != nullptr);
    visit("thumbnails", thumbnails != nullptr);
    visit("extension", extension != nullptr);
    visit("handedOverFiles", handedOverFiles != nullptr);
    visit("startUpMessages", startUpMessages != nullptr);
    visit("vault", vault != nullptr);
    if (awaiting) {
        awaiting->forEachSlot(visit);
    } else {
        // Without that set its slots cannot be listed, so a single "awaiting" entry reports the
        // gap.
        visit("awaiting", false);
    }
}

}  // namespace kestrin
