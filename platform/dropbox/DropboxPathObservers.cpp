/*
 * Keeps a list of registrations and answers which blocks a set of changed paths touches. Blocks
 * are handed back as copies, not run here, so the caller can run them with the mutex released. A
 * copy already handed out outlives remove.
 */
#include "platform/dropbox/DropboxPathObservers.h"
#include "platform/foundation/MutexLock.h"

#include <algorithm>

namespace platform {

void DropboxPathObservers::add(const void* owner, const DropboxPath& path, bool withChildren, Block block) {
    MutexLock lock(mutex_);
    registrations_.push_back({owner, path, withChildren, std::move(block)});
}

void DropboxPathObservers::remove(const void* owner) {
    MutexLock lock(mutex_);
    std::erase_if(registrations_, [owner](const Registration& r) { return r.owner == owner; });
}

std::vector<DropboxPathObservers::Block> DropboxPathObservers::matching(
    const std::vector<std::string>& changedKeys) const {
    std::vector<DropboxPath> changed;
    // A key that fromString refuses is skipped, and the others still count.
    for (const auto& key : changedKeys)
        if (auto path = DropboxPath::fromString(key)) changed.push_back(*path);
    MutexLock lock(mutex_);
    std::vector<Block> blocks;
    for (const auto& registration : registrations_) {
        const bool hit = std::any_of(changed.begin(), changed.end(), [&](const DropboxPath& path) {
            // A change to "/a/b" hits a registration for "/a" with children, but a change to "/a"
            // does not hit one for "/a/b".
            return registration.withChildren ? registration.path.contains(path) : registration.path == path;
        });
        if (hit) blocks.push_back(registration.block);
    }
    return blocks;
}

std::size_t DropboxPathObservers::count() const {
    MutexLock lock(mutex_);
    return registrations_.size();
}

}  // namespace platform
