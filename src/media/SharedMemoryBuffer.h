#pragma once

#include <cstddef>
#include <cstdint>

// Memory shared with the child processes forked while it exists: what a child
// writes there is what the parent reads after the child ends. Zero-filled at
// creation; unmapped at destruction. Not copyable.
class SharedMemoryBuffer {
public:
    // `size` bytes (at least one); check valid() for a failed mapping.
    explicit SharedMemoryBuffer(std::size_t size);
    ~SharedMemoryBuffer();
    SharedMemoryBuffer(const SharedMemoryBuffer&) = delete;
    SharedMemoryBuffer& operator=(const SharedMemoryBuffer&) = delete;

    bool valid() const { return data_ != nullptr; }
    std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};
