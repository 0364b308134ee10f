/*
 * Maps anonymous shared memory for the object's lifetime.
 */
#include "media/SharedMemoryBuffer.h"

#include <sys/mman.h>

#include <algorithm>

// A size of 0 becomes 1, because mmap refuses an empty length.
SharedMemoryBuffer::SharedMemoryBuffer(std::size_t size) : size_(std::max<std::size_t>(size, 1)) {
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        // A failed mapping leaves size 0 and data_ null, so the destructor skips munmap.
        size_ = 0;
        return;
    }
    data_ = static_cast<std::uint8_t*>(mapped);
}

SharedMemoryBuffer::~SharedMemoryBuffer() {
    if (data_) ::munmap(data_, size_);
}
