#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace kestrin {

// While one is open on a thread, EncFileManagement::checkDirectoryExistence
// looks at each folder once: a batch that builds many paths under the same
// store roots checks each root once instead of once per path. Scopes nest
// (an inner one answers what an outer one already knows). Open it only for
// work during which nothing removes those folders. Not copyable.
class FolderCheckScope {
public:
    FolderCheckScope();
    ~FolderCheckScope();
    FolderCheckScope(const FolderCheckScope&) = delete;
    FolderCheckScope& operator=(const FolderCheckScope&) = delete;

    // Whether a scope open on this thread already found `folder` in place.
    static bool isKnown(const std::filesystem::path& folder);
    // Notes that `folder` is in place, for the scopes open on this thread;
    // nothing when none is open.
    static void remember(const std::filesystem::path& folder);

private:
    std::unordered_set<std::string> known_;
    FolderCheckScope* outer_;
};

}  // namespace kestrin
