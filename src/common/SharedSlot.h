#pragma once

#include <memory>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/foundation/MutexLock.h"

namespace kestrin {

// One object that a lower layer calls and a higher layer installs at
// start-up (a delegate, a renderer): set and read from any thread, each read
// answering the object installed at that moment (or null).
template <class T>
class SharedSlot {
public:
    void set(std::shared_ptr<T> object) {
        platform::MutexLock lock(mutex_);
        object_ = std::move(object);
    }
    std::shared_ptr<T> get() const {
        platform::MutexLock lock(mutex_);
        return object_;
    }

private:
    mutable platform::Mutex mutex_;
    std::shared_ptr<T> object_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
