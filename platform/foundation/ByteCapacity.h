#pragma once

#include <cstddef>

#include "platform/foundation/Bytes.h"

namespace platform {

// Grows a byte buffer once to the size it is about to reach, instead of the
// vector's doubling: one allocation of exactly that capacity, the contents
// moved into it. Large buffers are asked onto huge pages where the kernel
// offers them on request: touching a fresh 64 MiB buffer page by page costs
// more than ciphering it.
class ByteCapacity {
public:
    // Buffers from this size are advised onto huge pages.
    static constexpr std::size_t kLargeBytes = 2 * 1024 * 1024;

    // Leaves `bytes` as it is when it has room for `capacity` bytes already;
    // otherwise moves its contents into one new allocation of exactly
    // `capacity` bytes. The old storage is released as it was (callers
    // holding clear bytes wipe them first).
    static void reserveExactly(Bytes& bytes, std::size_t capacity);
};

}  // namespace platform
