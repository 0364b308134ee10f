#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace kestrin {

// An open file descriptor, closed when released.
class PosixFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result (a failed close can lose written data).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

    // Reads until `max` bytes or the end of the file: whole chunks keep the
    // cipher's steps aligned, whatever the kernel hands back per call.
    // Answers the count read, or -1 with errno set.
    long readFully(uint8_t* into, std::size_t max) const {
        std::size_t total = 0;
        while (total < max) {
            const ssize_t n = ::read(fd_, into + total, max - total);
            if (n < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (n == 0) break;
            total += static_cast<std::size_t>(n);
        }
        return static_cast<long>(total);
    }

    // Writes every byte; false with errno set on failure.
    bool writeFully(const uint8_t* from, std::size_t count) const {
        while (count > 0) {
            const ssize_t n = ::write(fd_, from, count);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            from += n;
            count -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int fd_;
};

}  // namespace kestrin
