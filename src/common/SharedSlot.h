#pragma once

#include <memory>
#include <mutex>

namespace kestrin {

// One object that a lower layer calls and a higher layer installs at
// start-up (a delegate, a renderer): set and read from any thread, each read
// answering the object installed at that moment (or null).
template <class T>
class SharedSlot {
public:
    void set(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> lock(mutex_);
        object_ = std::move(object);
    }
    std::shared_ptr<T> get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return object_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> object_;
};

}  // namespace kestrin
