#pragma once

#include <memory>
#include <utility>

#include "platform/dispatch/MainRunLoop.h"

namespace platform {

// A reference to an object that belongs to the main queue, for closures that
// run elsewhere: a holder let go on the main thread releases its reference
// there; one let go on any other thread hands the reference to the main queue,
// which releases it. So the object is never destroyed off the main queue by
// such a holder (the main queue must go on running, or be pumped). Copies
// share the object; a moved-from holder is empty. Use the object itself only
// on the main queue; a holder is used by one thread at a time.
template <class T>
class MainQueueReleased {
public:
    MainQueueReleased() = default;
    explicit MainQueueReleased(std::shared_ptr<T> object) : object_(std::move(object)) {}
    MainQueueReleased(const MainQueueReleased&) = default;
    MainQueueReleased(MainQueueReleased&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    MainQueueReleased& operator=(MainQueueReleased other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~MainQueueReleased() { release(); }

    // The object (null when empty); for the main queue, or to hand on to a
    // closure queued there.
    const std::shared_ptr<T>& get() const { return object_; }
    T* operator->() const { return object_.get(); }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Lets go of the object now, by the rule above; the holder is empty after.
    void release() {
        if (!object_) return;
        if (MainRunLoop::isMainThread()) {
            object_.reset();
            return;
        }
        MainRunLoop::enqueue([object = std::move(object_)]() mutable { object.reset(); });
        object_.reset();
    }

private:
    std::shared_ptr<T> object_;
};

}  // namespace platform
