#include "ui/cards/MemoryMappedDataConsumer.h"

#include <cairo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestrin {

namespace {

uint64_t pageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<uint64_t>(size) : 4096;
}

uint64_t roundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

MemoryMappedDataConsumer::MemoryMappedDataConsumer(std::filesystem::path url) : url_(std::move(url)) {}

MemoryMappedDataConsumer::~MemoryMappedDataConsumer() { close(); }

void MemoryMappedDataConsumer::fail(std::string what) {
    if (!failure_) failure_ = std::move(what) + ": " + std::strerror(errno);
}

bool MemoryMappedDataConsumer::open() {
    if (fd_ >= 0) return true;
    if (closed_) return false;
    fd_ = ::open(url_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        fail("the backing file cannot be made");
        return false;
    }
    ::fchmod(fd_, 0600);
    return true;
}

bool MemoryMappedDataConsumer::grow(uint64_t needed) {
    const uint64_t page = pageSize();
    const uint64_t wanted = roundUp(std::max({capacity_ + capacity_ / 2, 4 * page, needed}), page);
    if (::ftruncate(fd_, static_cast<off_t>(wanted)) != 0) {
        fail("the backing file cannot grow");
        return false;
    }
    void* mapped = ::mmap(buffer_, wanted, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) {
        fail("the backing file cannot be mapped");
        // The old mapping stays valid; the file keeps its old length.
        if (::ftruncate(fd_, static_cast<off_t>(capacity_)) != 0) fail("the backing file cannot be cut back");
        return false;
    }
    if (buffer_ && mapped != buffer_) ::munmap(buffer_, capacity_);
    buffer_ = static_cast<unsigned char*>(mapped);
    capacity_ = wanted;
    return true;
}

size_t MemoryMappedDataConsumer::putBytes(const void* bytes, size_t count) {
    if (count == 0 || failure_ || !open()) return 0;
    if (size_ + count > capacity_ && !grow(size_ + count)) return 0;
    std::memcpy(buffer_ + size_, bytes, count);
    size_ += count;
    releaseWritten();
    return count;
}

void MemoryMappedDataConsumer::releaseWritten() {
    // Every page a shared file mapping touched stays resident, and counted
    // in this process, until it is unmapped: without this a long export
    // would be as large in memory as its file. The sink only appends, so
    // whole pages below the written size are never touched again; they are
    // written back and dropped from the mapping (the file keeps them).
    const uint64_t page = pageSize();
    const uint64_t end = size_ / page * page;
    if (end <= released_ || end - released_ < kReleaseWindow) return;
    unsigned char* from = buffer_ + released_;
    const size_t length = static_cast<size_t>(end - released_);
    if (::msync(from, length, MS_ASYNC) != 0 || ::madvise(from, length, MADV_DONTNEED) != 0) {
        // Only memory is at stake: the bytes are in the file either way.
        return;
    }
    released_ = end;
}

bool MemoryMappedDataConsumer::close() {
    if (closed_) return closeResult_;
    closed_ = true;
    if (buffer_) {
        if (::msync(buffer_, capacity_, MS_SYNC) != 0) fail("the backing file cannot be flushed");
        ::munmap(buffer_, capacity_);
        buffer_ = nullptr;
    }
    if (fd_ >= 0) {
        if (::ftruncate(fd_, static_cast<off_t>(size_)) != 0) fail("the backing file cannot be cut");
        if (::close(fd_) != 0) fail("the backing file cannot be closed");
        fd_ = -1;
    }
    closeResult_ = !failure_;
    return closeResult_;
}

int MemoryMappedDataConsumer::cairoWrite(void* closure, const unsigned char* data, unsigned int length) {
    auto* consumer = static_cast<MemoryMappedDataConsumer*>(closure);
    if (length == 0) return CAIRO_STATUS_SUCCESS;
    return consumer->putBytes(data, length) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace kestrin
