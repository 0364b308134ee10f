#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrin {

// The sink a PDF is written through: bytes go straight into a memory-mapped
// backing file that grows geometrically (by half its capacity, at least four
// system pages and at least what is written, page-aligned), so a long export
// never holds its document in memory. Written pages are handed back to the
// page cache every kReleaseWindow bytes, so the mapping does not keep the
// whole document resident either. The file is made owner-only on first
// write. close() cuts the file to the bytes written, unmaps and closes it;
// the destructor does the same when close() was not called. A failure (the
// file cannot be made, grown or mapped) makes putBytes answer 0, leaves size
// and capacity as they were and is kept in failure(). Not thread-safe: one
// writer at a time.
class MemoryMappedDataConsumer {
public:
    // Written bytes are let go of from the mapping in steps of this size.
    static constexpr uint64_t kReleaseWindow = 1 << 20;

    explicit MemoryMappedDataConsumer(std::filesystem::path url);
    ~MemoryMappedDataConsumer();
    MemoryMappedDataConsumer(const MemoryMappedDataConsumer&) = delete;
    MemoryMappedDataConsumer& operator=(const MemoryMappedDataConsumer&) = delete;

    // Appends the bytes; answers count, or 0 on failure (nothing written).
    size_t putBytes(const void* bytes, size_t count);
    // Cuts the file to size(), unmaps and closes it. YES when every write and
    // the cut succeeded; a second call answers the first call's outcome.
    bool close();

    const std::filesystem::path& url() const { return url_; }
    uint64_t size() const { return size_; }
    uint64_t capacity() const { return capacity_; }
    // What went wrong first, if anything.
    const std::optional<std::string>& failure() const { return failure_; }

    // A cairo write callback over a consumer given as closure.
    static int cairoWrite(void* closure, const unsigned char* data, unsigned int length);

private:
    bool open();
    bool grow(uint64_t needed);
    void releaseWritten();
    void fail(std::string what);

    std::filesystem::path url_;
    int fd_ = -1;
    unsigned char* buffer_ = nullptr;
    uint64_t capacity_ = 0;
    uint64_t size_ = 0;
    uint64_t released_ = 0;  // bytes from the start no longer mapped in
    bool closed_ = false;
    bool closeResult_ = false;
    std::optional<std::string> failure_;
};

}  // namespace kestrin
