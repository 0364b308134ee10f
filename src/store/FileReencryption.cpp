/*
 * Streams a file from one key to another, either over the original or into a new file. Both public
 * methods open an output and leave the work to reencryptInto, where ClearSource supplies clear
 * bytes on demand and cipherStream encrypts them into the output. The output is synced and closed
 * before success is answered, and the public method removes it on failure.
 */
#include "store/FileReencryption.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "crypto/ChunkBuffer.h"
#include "crypto/ChunkedCipher.h"
#include "crypto/PosixFile.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

// The clear bytes of the input, produced chunk by chunk: decrypted with the
// old key, or read as they are when there is none.
class ClearSource {
public:
    ClearSource(const PosixFile& input, const SecureBytes* oldKey) : input_(input), oldKey_(oldKey) {}

    bool start() {
        if (!oldKey_) return true;
        return engine_.init(CipherOperation::Decrypt, std::span<const uint8_t, 32>(oldKey_->data(), 32), nullptr, true);
    }

    // Bytes into `into` (up to max): > 0 read, 0 at the end, < 0 on failure
    // (errno in `failure`, EBADMSG when the old key does not open the data).
    long read(uint8_t* into, std::size_t max) {
        // Without an old key the input is passed through unchanged, and only an I/O error can fail
        // here.
        if (!oldKey_) {
            long got = input_.readFully(into, max);
            if (got < 0) failure = errno;
            return got;
        }
        // Loops until max is reached or the data ends, so a short count means the end. With max
        // 100 and 30 clear bytes left over, those 30 are copied first, then the next chunk is
        // decrypted and supplies the other 70.
        std::size_t total = 0;
        while (total < max) {
            if (position_ < available_) {
                std::size_t take = std::min(max - total, available_ - position_);
                std::copy(plain_.data() + position_, plain_.data() + position_ + take, into + total);
                position_ += take;
                total += take;
                continue;
            }
            if (ended_) break;
            long got = input_.readFully(in_.data(), in_.size());
            // A failed read may have filled part of the chunk.
            in_.markWritten(got < 0 ? in_.size() : static_cast<std::size_t>(got));
            if (got < 0) {
                failure = errno;
                return -1;
            }
            // The clear bytes of the previous chunk are used up here; both counts are reset before
            // the cipher reports how many new ones there are.
            position_ = 0;
            available_ = 0;
            if (got == 0) {
                // The end of the input is not yet the end of the clear data: finish may release a
                // last block, which the next turn of the loop copies out before ended_ stops it.
                ended_ = true;
                plain_.markWritten(chunked::kBlockSize);
                if (!engine_.finish(plain_.data(), &available_)) {
                    failure = EBADMSG;
                    return -1;
                }
                continue;
            }
            // Marked before the cipher runs, and for the largest possible output, so that the wipe
            // also covers clear bytes left by a failed call.
            plain_.markWritten(static_cast<std::size_t>(got) + chunked::kBlockSize);
            if (!engine_.process(in_.data(), static_cast<std::size_t>(got), plain_.data(), &available_)) {
                failure = EBADMSG;
                return -1;
            }
        }
        return static_cast<long>(total);
    }

    int failure = 0;

private:
    const PosixFile& input_;
    const SecureBytes* oldKey_;
    OpenSSLCipher engine_;
    // Wiped on release, as far as they were written.
    ChunkBuffer in_{chunked::kChunkSize};
    // One block larger than the input chunk, since a block held back by the cipher can come out
    // together with the next chunk.
    ChunkBuffer plain_{chunked::kChunkSize + chunked::kBlockSize};
    // The bytes of plain_ from position_ up to available_ are decrypted but not yet handed out.
    std::size_t position_ = 0;
    std::size_t available_ = 0;
    bool ended_ = false;
};

// Brings a key to the fixed 32 bytes that the ciphers take; old and new key both go through it.
// The result is a SecureBytes because it is key material too.
SecureBytes formed(std::span<const uint8_t> key) {
    SecureBytes out(OpenSSLCipher::kKeySize);
    Crypto::formatDataKey(key, std::span<uint8_t, 32>(out.data(), 32));
    return out;
}

}  // namespace

bool FileReencryption::reencryptFileAtPath(const std::filesystem::path& path,
                                           std::optional<std::span<const uint8_t>> oldKey,
                                           std::span<const uint8_t> newKey, platform::Error* error) {
    using platform::NSFileManager;
    // Under the name of an atomic write: a run killed before the rename
    // leaves a file that the launch's sweep removes.
    std::filesystem::path temporary;
    PosixFile output(NSFileManager::createTemporaryFileFor(path, temporary, error));  // mode 0600
    if (output.get() < 0) return false;
    // The rename runs only after the content is complete, synced and closed, so the original is
    // replaced by a finished file or not at all.
    if (!reencryptInto(path, output, path, oldKey, newKey, error) ||
        !NSFileManager::renameIntoPlace(temporary, path, error)) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool FileReencryption::reencryptFileToPath(const std::filesystem::path& path, const std::filesystem::path& destination,
                                           std::optional<std::span<const uint8_t>> oldKey,
                                           std::span<const uint8_t> newKey, platform::Error* error) {
    using platform::NSFileManager;
    // With O_EXCL an existing destination fails here, before the unlink below could remove a file
    // this call did not create.
    PosixFile output(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (output.get() < 0) return platform::fail(error, NSFileManager::posixError(errno, destination));
    if (reencryptInto(path, output, destination, oldKey, newKey, error)) return true;
    ::unlink(destination.c_str());
    return false;
}

bool FileReencryption::reencryptInto(const std::filesystem::path& path, PosixFile& output,
                                     const std::filesystem::path& target, std::optional<std::span<const uint8_t>> oldKey, std::span<const uint8_t> newKey,
                                     platform::Error* error) {
    using platform::NSFileManager;
    PosixFile input(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return platform::fail(error, NSFileManager::posixError(errno, path));

    // Must outlive source, which keeps only a pointer to the key.
    std::optional<SecureBytes> oldFormed;
    if (oldKey) oldFormed = formed(*oldKey);
    SecureBytes newFormed = formed(newKey);

    ClearSource source(input, oldFormed ? &*oldFormed : nullptr);
    int failure = 0;
    bool ok = source.start();
    if (ok) {
        auto read = [&](uint8_t* into, std::size_t max) { return source.read(into, max); };
        auto write = [&](const uint8_t* data, std::size_t count) {
            if (output.writeFully(data, count)) return true;
            // Saved at once, because later calls may overwrite errno.
            failure = errno;
            return false;
        };
        ok = chunked::cipherStream<OpenSSLCipher>(read, write, std::span<const uint8_t, 32>(newFormed.data(), 32),
                                                  CipherOperation::Encrypt);
    }
    // A write error comes first, then the reason noted by the source; a cipher failure that left
    // neither is reported as EBADMSG.
    if (!ok && failure == 0) failure = source.failure ? source.failure : EBADMSG;
    if (ok && (failure = NSFileManager::syncBeforeRename(output.get(), target)) != 0) ok = false;
    // Closed in either case. A close can report a delayed write error, which fails the call, but
    // it never replaces an earlier failure.
    if (!output.close() && ok) ok = false, failure = errno;
    if (!ok) return platform::fail(error, NSFileManager::posixError(failure, path));
    return true;
}

}  // namespace kestrin
