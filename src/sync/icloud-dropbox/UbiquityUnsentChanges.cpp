/*
 * Iterates only over the files of the local walk and stops at the first one that isn't provably in
 * step; records without a local file are ignored.
 */
#include "sync/icloud-dropbox/UbiquityUnsentChanges.h"

namespace kestrin {

bool UbiquityUnsentChanges::hasUnsentFiles(const platform::UbiquityLocalScan::Files& local,
                                           const platform::UbiquitySyncAgent::KnownFiles& known) {
    for (const auto& [path, file] : local) {
        auto found = known.find(path);
        if (found == known.end()) return true;
        const auto& [entry, isDownloading, percent, isUploading] = found->second;
        (void)isDownloading;
        (void)percent;
        // Version 0 means never uploaded, so two equal zeros must not pass as in step.
        if (isUploading || entry.version == 0 || entry.localVersion != entry.version) return true;
        if (!entry.expectsLocalCopy() || !file.sameAs(entry.localModifiedNs, entry.localSize, entry.localInode))
            return true;
    }
    return false;
}

bool UbiquityUnsentChanges::hasUnsentFiles(const platform::UbiquitySyncAgent& agent) {
    auto known = agent.knownFiles();
    const auto local = platform::UbiquityLocalScan::walk(agent.containerURL());
    // Without a known list every local file counts as unsent; an empty container still gives
    // false.
    return hasUnsentFiles(local, known ? *known : platform::UbiquitySyncAgent::KnownFiles{});
}

}  // namespace kestrin
