#pragma once

// Files of a given size for the archive benchmarks: fast pseudo-random bytes
// (xorshift), incompressible as the vault's encrypted files are, or text that
// deflates well.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrin::bench {

inline void writeGeneratedFile(const std::filesystem::path& path, uint64_t size, uint64_t seed, bool compressible) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    std::vector<uint64_t> block(1 << 16);
    uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    const std::string text = "<key>FIELD_VALUE</key><string>a note of the vault, written again</string>\n";
    for (uint64_t written = 0; written < size;) {
        const size_t bytes = static_cast<size_t>(std::min<uint64_t>(block.size() * 8, size - written));
        if (compressible) {
            std::string chunk;
            while (chunk.size() < bytes) chunk += text + std::to_string(state++);
            out.write(chunk.data(), static_cast<std::streamsize>(bytes));
        } else {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(bytes));
        }
        written += bytes;
    }
}

}  // namespace kestrin::bench
