#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A number of the database file's header: `n` bytes, most significant first.
inline uint32_t sqliteHeaderNumber(const unsigned char* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace platform
