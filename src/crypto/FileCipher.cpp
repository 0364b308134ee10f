#include "crypto/FileCipher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "crypto/ChunkedCipher.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result (a failed close can lose written data).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Reads until `max` bytes or the end of the file: whole chunks keep the
// cipher's steps aligned, whatever the kernel hands back per call.
long readFully(int fd, uint8_t* into, std::size_t max) {
    std::size_t total = 0;
    while (total < max) {
        ssize_t n = ::read(fd, into + total, max - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<long>(total);
}

bool writeFully(int fd, const uint8_t* from, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, from, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        from += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool FileCipher::cipherFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                  std::span<const uint8_t> key, CipherOperation operation, platform::Error* error) {
    using platform::NSFileManager;
    Descriptor input(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return platform::fail(error, NSFileManager::posixError(errno, from));

    std::string pattern = to.string() + ".cipher-XXXXXX";
    Descriptor output(::mkostemp(pattern.data(), O_CLOEXEC));  // created with mode 0600
    if (output.get() < 0) return platform::fail(error, NSFileManager::posixError(errno, to));
    const std::filesystem::path temporary = pattern;

    SecureBytes formed(OpenSSLCipher::kKeySize);
    Crypto::formatDataKey(key, std::span<uint8_t, 32>(formed.data(), 32));

    int failure = 0;
    auto read = [&](uint8_t* into, std::size_t max) -> long {
        long got = readFully(input.get(), into, max);
        if (got < 0) failure = errno;
        return got;
    };
    auto write = [&](const uint8_t* data, std::size_t count) {
        if (writeFully(output.get(), data, count)) return true;
        failure = errno;
        return false;
    };
    bool ok = chunked::cipherStream<OpenSSLCipher>(read, write, std::span<const uint8_t, 32>(formed.data(), 32),
                                                   operation);
    if (!ok && failure == 0) failure = EBADMSG;  // the cipher refused: bad padding or a failing step
    if (ok && ::fsync(output.get()) != 0) ok = false, failure = errno;
    if (!output.close() && ok) ok = false, failure = errno;
    if (ok && ::rename(temporary.c_str(), to.c_str()) != 0) ok = false, failure = errno;
    if (!ok) {
        ::unlink(temporary.c_str());
        return platform::fail(error, NSFileManager::posixError(failure, failure == EBADMSG ? from : to));
    }
    return true;
}

bool FileCipher::encryptFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                   std::span<const uint8_t> key, platform::Error* error) {
    return cipherFileAtPath(from, to, key, CipherOperation::Encrypt, error);
}

bool FileCipher::decryptFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                   std::span<const uint8_t> key, platform::Error* error) {
    return cipherFileAtPath(from, to, key, CipherOperation::Decrypt, error);
}

}  // namespace kestrin
