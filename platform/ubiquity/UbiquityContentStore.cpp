/*
 * Keeps file contents under the SHA-256 of their bytes, so equal files share one stored copy.
 * store hashes a file while copying it to a partial name, then renames it to the name the hash
 * gives; checkOut goes the other way, from hash and size to a new file. hashOfFile uses the same
 * hashing loop without writing, so its answer can be compared with a stored hash. Failed copies
 * remove what they had written.
 */
#include "platform/ubiquity/UbiquityContentStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ubiquity/UbiquityContainer.h"

namespace platform {
namespace {

constexpr size_t kBlockBytes = 256 * 1024;

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, answering whether the written data reached the file.
    bool close() {
        // Forgotten before the call, so the destructor does not close the number a second time,
        // when another thread might already have it for a new file.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The context is null when it could not be allocated.
struct DigestContext {
    DigestContext() : context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {}
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context;
};

const EVP_MD* sha256() {
    // Fetched once and kept for the life of the process; the static makes the first use by several
    // threads fetch it just once.
    static const EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return digest;
}

Error tooLarge(const std::filesystem::path& file) {
    return Error::withDescription(kUbiquityErrorDomain, UbiquityErrorTooLarge,
                                  "The file is too large for the cloud: " + file.filename().string());
}

// Streams `from` to `to` (when given), hashing every block; answers the size,
// -1 on a read or write failure, -2 over the limit.
int64_t streamHashing(int from, int to, EVP_MD_CTX* digest) {
    std::vector<uint8_t> block(kBlockBytes);
    int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, block.data(), block.size());
        // A read interrupted by a signal has taken nothing and is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) return total;
        total += got;
        // Counts the bytes really read, so a file that grows meanwhile is caught too. A file of
        // exactly the limit passes, and the block that goes over it is not written.
        if (total > UbiquityContentStore::kMaxFileBytes) return -2;
        if (EVP_DigestUpdate(digest, block.data(), static_cast<size_t>(got)) != 1) return -1;
        // A write may take less than it is given: of 262144 bytes it may accept 200000, and the
        // next round writes the other 62144. With `to` at -1 the loop is skipped.
        for (ssize_t done = 0; to >= 0 && done < got;) {
            const ssize_t put = ::write(to, block.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return -1;
            done += put;
        }
    }
}

std::string finalHex(EVP_MD_CTX* digest) {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_DigestFinal_ex(digest, value, &size);
    // SHA-256 gives 32 bytes, hence the 64 characters that isHash expects.
    return ByteCodec::hexEncode(std::span<const uint8_t>(value, size));
}

// A name no other writer takes: the process, then a count.
std::string partialName() {
    // Atomic, so two threads storing at once get different counts.
    static std::atomic<uint64_t> counter{0};
    return ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// Copies every byte of `from` into `to` in the kernel where it can.
bool copyAll(int from, int to, int64_t size) {
    int64_t left = size;
    while (left > 0) {
        // With null offsets the call moves the descriptors' own positions, so the loop below
        // carries on where the kernel stopped.
        const ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
        if (moved < 0 && errno == EINTR) continue;
        // These errors mean that the kernel cannot copy between these two files, not that the copy
        // failed: plain reads and writes take over.
        if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) break;
        // Zero means that the source ended before `size` bytes, which is a failure.
        if (moved <= 0) return false;
        left -= moved;
    }
    if (left == 0) return true;
    std::vector<uint8_t> block(kBlockBytes);
    while (left > 0) {
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, block.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
        left -= got;
    }
    return true;
}

}  // namespace

bool UbiquityContentStore::isHash(std::string_view text) {
    // Capital letters are refused, so a content has one spelling, and no text with a slash or a
    // dot gets through to a path.
    if (text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<UbiquityContentStore::Stored> UbiquityContentStore::hashOfFile(const std::filesystem::path& file) {
    // O_NOFOLLOW makes the open fail when the file itself is a symbolic link.
    Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0) return std::nullopt;
    DigestContext digest;
    if (!digest.context || EVP_DigestInit_ex(digest.context.get(), sha256(), nullptr) != 1) return std::nullopt;
    const int64_t size = streamHashing(in.get(), -1, digest.context.get());
    // Covers a failed read and a file over the limit alike; the caller cannot tell them apart.
    if (size < 0) return std::nullopt;
    return Stored{finalHex(digest.context.get()), size};
}

std::optional<UbiquityContentStore::Stored> UbiquityContentStore::store(const std::filesystem::path& file,
                                                                        Error* error) const {
    Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.get() < 0) {
        fail(error, NSFileManager::posixError(errno, file));
        return std::nullopt;
    }
    if (!NSFileManager::createDirectoryAtPath(folder_, error)) return std::nullopt;
    // The name is known only once every byte is hashed. Until then the copy has a partial name, so
    // nobody looking up a hash finds half a file.
    const auto temporary = folder_ / partialName();
    // O_EXCL refuses a name that exists: a partial file left by an earlier process with the same
    // number gives an error and is not written over.
    Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        fail(error, NSFileManager::posixError(errno, temporary));
        return std::nullopt;
    }
    DigestContext digest;
    EVP_DigestInit_ex(digest.context.get(), sha256(), nullptr);
    const int64_t size = streamHashing(in.get(), out.get(), digest.context.get());
    std::error_code ignored;
    // The data must be on the disk and the close must succeed before the rename; otherwise the
    // final name could stand for incomplete content.
    if (size < 0 || ::fsync(out.get()) != 0 || !out.close()) {
        // Saved first, because removing the file may change errno. A failure that set none is
        // reported as EIO.
        const int code = errno;
        std::filesystem::remove(temporary, ignored);
        fail(error, size == -2 ? tooLarge(file) : NSFileManager::posixError(code ? code : EIO, file));
        return std::nullopt;
    }
    Stored stored{finalHex(digest.context.get()), size};
    const auto target = pathOf(stored.hash);
    // The same content is already stored: that file is kept, and the new copy is dropped.
    if (NSFileManager::fileExistsAtPath(target)) {
        std::filesystem::remove(temporary, ignored);
        return stored;
    }
    if (!NSFileManager::createDirectoryAtPath(target.parent_path(), error) ||
        !NSFileManager::renameIntoPlace(temporary, target, error)) {
        std::filesystem::remove(temporary, ignored);
        return std::nullopt;
    }
    return stored;
}

bool UbiquityContentStore::checkOut(const std::string& hash, int64_t size, const std::filesystem::path& destination,
                                    Error* error) const {
    // Checked before a path is built from the text.
    if (!isHash(hash)) return fail(error, Error::withDescription(kUbiquityErrorDomain, UbiquityErrorNotFound,
                                                                 "The cloud holds no such content"));
    Descriptor in(::open(pathOf(hash).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat info {};
    // Asks the open descriptor, so the size checked is that of the very file being copied. A
    // stored file of another size counts as not found.
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || info.st_size != size)
        return fail(error, Error::withDescription(kUbiquityErrorDomain, UbiquityErrorNotFound,
                                                  "The cloud holds no such content"));
    // The destination must not exist yet. One that does is left as it was, since the removal below
    // is reached only for a file created here.
    Descriptor out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) return fail(error, NSFileManager::posixError(errno, destination));
    if (!copyAll(in.get(), out.get(), size) || !out.close()) {
        const int code = errno ? errno : EIO;
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return fail(error, NSFileManager::posixError(code, destination));
    }
    return true;
}

}  // namespace platform
