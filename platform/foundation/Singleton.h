#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/MutexLock.h"
#include "platform/foundation/SingletonGroup.h"

namespace platform {

// The one shared instance of T behind a class's shared...() accessor, kept as
// a function-local static of that accessor:
//
//     std::shared_ptr<Foo> Foo::sharedInstance() {
//         static platform::Singleton<Foo> shared(&LibrarySingletons::group());
//         return shared.get();
//     }
//
// A Singleton given a group joins it: the group's resetAll runs `groupReset`
// (reset() when none), and get() makes the instance on first use with `factory`
// (std::make_shared<T>() when none; a `factory` answering null leaves the slot
// empty), once even when threads race. Without a group the instance is made
// with the Singleton (that is, on the accessor's first call) and lives as long
// as the process: get() answers it without locking, and set, take and reset
// do nothing. Every operation is thread-safe; instances are let go outside
// the lock, so a destructor may use other shared instances.
template <class T>
class Singleton {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    explicit Singleton(SingletonGroup* group = nullptr, Factory factory = nullptr,
                       std::function<void()> groupReset = nullptr)
        : make_(std::move(factory)), processLong_(group ? nullptr : make()) {
        if (group) group->add(groupReset ? std::move(groupReset) : std::function<void()>([this] { reset(); }));
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance, made now when there is none.
    std::shared_ptr<T> get() {
        if (processLong_) return processLong_;
        MutexLock lock(mutex_);
        if (!instance_) instance_ = make();
        return instance_;
    }
    // The instance, or null when none is made; never makes one.
    std::shared_ptr<T> existing() const {
        if (processLong_) return processLong_;
        MutexLock lock(mutex_);
        return instance_;
    }
    // Installs `instance` (null empties the slot) and answers the one it replaces.
    std::shared_ptr<T> set(std::shared_ptr<T> instance) {
        if (processLong_) return nullptr;
        MutexLock lock(mutex_);
        std::swap(instance_, instance);
        return instance;
    }
    // Empties the slot and answers the instance it held, for a class whose
    // reset winds its instance down first.
    std::shared_ptr<T> take() { return set(nullptr); }
    // Lets go of the instance; the next get() makes a new one.
    void reset() { take(); }

private:
    // A class without a public default constructor brings its own factory.
    std::shared_ptr<T> make() const KESTRIN_REQUIRES(mutex_) {
        if (make_) return make_();
        if constexpr (std::is_default_constructible_v<T>) return std::make_shared<T>();
        return nullptr;
    }

    mutable Mutex mutex_;
    Factory make_ KESTRIN_GUARDED_BY(mutex_);
    const std::shared_ptr<T> processLong_;
    std::shared_ptr<T> instance_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace platform
