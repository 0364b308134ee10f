#include "platform/foundation/ByteCapacity.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {
namespace {

constexpr std::uintptr_t kHugePageBytes = 2 * 1024 * 1024;

// Advises the whole huge pages inside [data, data + length); a kernel that
// does not offer them leaves the range as it was.
void adviseHugePages(const uint8_t* data, std::size_t length) {
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t end = (start + length) & ~(kHugePageBytes - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void ByteCapacity::reserveExactly(Bytes& bytes, std::size_t capacity) {
    if (bytes.capacity() >= capacity) return;
    Bytes grown;
    grown.reserve(capacity);
    if (capacity >= kLargeBytes) adviseHugePages(grown.data(), capacity);
    grown.insert(grown.end(), bytes.begin(), bytes.end());
    bytes.swap(grown);
}

}  // namespace platform
