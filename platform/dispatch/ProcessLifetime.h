#pragma once

#include <memory>
#include <new>
#include <utility>

namespace platform {

// A value made on first use that lives as long as the process and is never
// destroyed: threads still running while the process ends (watchers, pool
// workers) may reach it after the static objects are gone, and find it whole.
// Declare it as a function-local static.
template <typename T>
class ProcessLifetime {
public:
    template <typename... Args>
    explicit ProcessLifetime(Args&&... args) {
        std::construct_at(pointer(), std::forward<Args>(args)...);
    }
    ProcessLifetime(const ProcessLifetime&) = delete;
    ProcessLifetime& operator=(const ProcessLifetime&) = delete;
    ~ProcessLifetime() = default;  // the value is left in place on purpose

    T& get() { return *pointer(); }
    T* operator->() { return pointer(); }

private:
    T* pointer() { return std::launder(reinterpret_cast<T*>(storage_)); }

    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace platform
