#include "platform/foundation/ProcessHeap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace platform {
namespace {

// The name and flags of the mapping that holds `address`, from /proc/self/smaps.
struct Mapping {
    std::string name;
    std::string flags;
};

[[maybe_unused]] Mapping mappingOf(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    Mapping found;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0;
        uintptr_t to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = at >= from && at < to;
            if (inside) {
                std::string field;
                for (int i = 0; i < 4 && head >> field; ++i) {
                }
                std::getline(head >> std::ws, found.name);
            }
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) found.flags = line + " ";
    }
    return found;
}

TEST(ProcessHeapTest, LargeBlocksComeFromTheHugePageHeapWhichKeepsItsTopWhenTheyAreFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's allocator does not use the C library's heap";
#else
    ASSERT_TRUE(ProcessHeap::prepareForLargeWork());
    // 8 MiB would be a mapping of its own by default.
    auto block = std::make_unique<char[]>(size_t{8} << 20);
    // Its start may share a page of the heap's first part; past 2 MiB it is
    // in the part grown for large work.
    char* inside = block.get() + (size_t{4} << 20);
    *inside = 1;
    const Mapping mapping = mappingOf(inside);
    EXPECT_EQ(mapping.name, "[heap]");
    EXPECT_NE(mapping.flags.find(" hg "), std::string::npos) << mapping.flags;
    const void* top = sbrk(0);
    block.reset();
    EXPECT_EQ(sbrk(0), top);
#endif
}

}  // namespace
}  // namespace platform
