#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kestrin {

// A working buffer of one chunk of a streamed cipher. It is left
// uninitialised, and only the bytes written into it (the high-water mark the
// caller records) are wiped on release: a small file costs what it uses, not
// two zeroed chunks.
class ChunkBuffer {
public:
    explicit ChunkBuffer(std::size_t capacity);
    ~ChunkBuffer();
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return capacity_; }

    // Records that the first `count` bytes may hold data (capped at the size).
    void markWritten(std::size_t count) { written_ = std::max(written_, std::min(count, capacity_)); }
    std::size_t written() const { return written_; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    std::size_t capacity_;
    std::size_t written_ = 0;
};

}  // namespace kestrin
