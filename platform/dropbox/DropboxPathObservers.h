#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dropbox/DropboxPath.h"
#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// Who observes which path of the app folder: an owner registers a block for
// one path, or for a folder with everything below it. Thread-safe.
class DropboxPathObservers {
public:
    using Block = std::function<void()>;

    void add(const void* owner, const DropboxPath& path, bool withChildren, Block block);
    // Every registration of the owner.
    void remove(const void* owner);
    // The blocks to run for a set of changed paths (keys), each registration once.
    std::vector<Block> matching(const std::vector<std::string>& changedKeys) const;
    std::size_t count() const;

private:
    struct Registration {
        const void* owner;
        DropboxPath path;
        bool withChildren;
        Block block;
    };
    mutable Mutex mutex_;
    std::vector<Registration> registrations_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
