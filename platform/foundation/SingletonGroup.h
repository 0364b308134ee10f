#pragma once

#include <functional>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace platform {

// The shared instances of one library, so that tests can start again from
// none with one call. Thread-safe.
class SingletonGroup {
public:
    SingletonGroup() = default;
    SingletonGroup(const SingletonGroup&) = delete;
    SingletonGroup& operator=(const SingletonGroup&) = delete;

    // Adds the reset of one shared instance; a Singleton adds its own when it
    // is made.
    void add(std::function<void()> reset);
    // Runs every reset added, in the order added, without the group's lock
    // held (a reset may well use other shared instances).
    void resetAll() const;

private:
    mutable Mutex mutex_;
    std::vector<std::function<void()>> resets_ KESTRIN_GUARDED_BY(mutex_);
};

// The group of one library, told apart by a tag type of that library: each
// library names its own (`using CoreSingletons = LibrarySingletons<CoreLibrary>`),
// whose resetForTesting lets go of every shared instance of the group; the
// next use of an accessor makes a new one. For tests, on the main thread.
template <class Library>
struct LibrarySingletons {
    static SingletonGroup& group() {
        static SingletonGroup libraryGroup;
        return libraryGroup;
    }
    static void resetForTesting() { group().resetAll(); }
};

}  // namespace platform
