/*
 * Keeps asset files by content: store copies a file in under the hash of its bytes, and checkOut
 * copies it out again under a fresh name. Both stream through copyHashing, which also enforces a
 * size limit, and both treat a copy as good only after closeWritten has confirmed it. store writes
 * to a part file in "incoming" and renames it into place, so a reader of the final path never
 * meets a half-written file. Failures remove the partial copy and report through the error
 * argument.
 */
#include "platform/cloudkit/CKAssetStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "platform/cloudkit/CKError.h"
#include "platform/cloudkit/CKRecordID.h"
#include "platform/foundation/ByteCodec.h"

namespace platform {
namespace {

constexpr size_t kBlockBytes = 64 * 1024;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The "e" in the mode closes the descriptor on exec, so child programs do not inherit it. A failed
// open gives an empty File, for which fclose is not called.
File openForReading(const std::filesystem::path& path) { return File(std::fopen(path.c_str(), "rbe"), &std::fclose); }

// A new owner-only file; never one that exists already.
File createOwnerOnly(const std::filesystem::path& path) {
    // O_EXCL makes the open fail when the name is taken, and passing 0600 here means the file is
    // never readable by others, not even briefly.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return File(nullptr, &std::fclose);
    FILE* file = ::fdopen(fd, "wb");
    // Until fdopen succeeds nothing else owns the descriptor, so it has to be closed by hand.
    if (!file) ::close(fd);
    return File(file, &std::fclose);
}

// A name no other file takes: one random tag per process, then a count.
std::string uniqueName() {
    // Initialised once, even with several threads calling. With a tag T the names run T-0, T-1,
    // T-2, shared between store and checkOut.
    static const std::string processTag = CKRecordID::makeRecordName();
    static std::atomic<uint64_t> counter{0};
    return fmt::format("{}-{}", processTag, counter.fetch_add(1));
}

// Creates the file, and its folder when that is missing.
File createInFolder(const std::filesystem::path& path) {
    File file = createOwnerOnly(path);
    // Only a missing folder is worth a second try; on any other failure the empty File goes back
    // to the caller.
    if (file || errno != ENOENT) return file;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    ::chmod(path.parent_path().c_str(), 0700);
    // Errors in making the folder can be ignored above because they show up here as a failed
    // creation.
    return createOwnerOnly(path);
}

// Closes the file, answering whether everything written reached it.
bool closeWritten(File& file) {
    // Released first so that the File's deleter does not close it a second time. fclose flushes
    // the buffer, so a full disk may be noticed only here.
    FILE* raw = file.release();
    return std::fclose(raw) == 0;
}

// Streams `from` into `to`, hashing on the way when a digest is given; stops
// once more than `maxBytes` came. Answers the size, or -1 on a failure.
int64_t copyHashing(FILE* from, FILE* to, int64_t maxBytes, EVP_MD_CTX* digest) {
    std::vector<uint8_t> block(kBlockBytes);
    int64_t total = 0;
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), from);
        if (got == 0) return std::ferror(from) ? -1 : total;
        total += static_cast<int64_t>(got);
        // The block that crosses the limit is not written, and the result is the count so far, not
        // the file's size. With a limit of 100000, a file of 200000 bytes gives 65536, then
        // 131072, and stops there.
        if (total > maxBytes) return total;
        if (digest && EVP_DigestUpdate(digest, block.data(), got) != 1) return -1;
        if (std::fwrite(block.data(), 1, got, to) != got) return -1;
    }
}

}  // namespace

std::optional<CKRecordCoder::StoredAsset> CKAssetStore::store(const std::filesystem::path& file, int64_t maxBytes,
                                                              Error* error) const {
    File in = openForReading(file);
    if (!in) {
        fail(error, CKError::make(CKErrorInvalidArguments, "The asset's file cannot be read"));
        return std::nullopt;
    }
    std::error_code ignored;
    const auto temporary = folder_ / "incoming" / (uniqueName() + ".part");
    File out = createInFolder(temporary);
    if (!out) {
        fail(error, CKError::make(CKErrorInternalError, "The asset cannot be stored"));
        return std::nullopt;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const bool started = digest && EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) == 1;
    const int64_t size = started ? copyHashing(in.get(), out.get(), maxBytes, digest.get()) : -1;
    // Closed whether or not the copy worked, so that buffered bytes are on their way out before
    // the rename and the part file can be removed on failure.
    const bool closed = closeWritten(out);
    auto discard = [&](long code, const std::string& why) -> std::optional<CKRecordCoder::StoredAsset> {
        std::filesystem::remove(temporary, ignored);
        fail(error, CKError::make(code, why));
        return std::nullopt;
    };
    // Tested before the general failure, so an oversized file gets its own error code.
    if (size > maxBytes) return discard(CKErrorLimitExceeded, "The asset is larger than the service takes");
    if (size < 0 || !closed) return discard(CKErrorInternalError, "The asset cannot be stored");
    std::array<uint8_t, EVP_MAX_MD_SIZE> hash;
    unsigned hashSize = 0;
    if (EVP_DigestFinal_ex(digest.get(), hash.data(), &hashSize) != 1) {
        return discard(CKErrorInternalError, "The asset cannot be stored");
    }
    CKRecordCoder::StoredAsset stored{ByteCodec::hexEncode(std::span<const uint8_t>(hash.data(), hashSize)), size};
    // The same content kept already is replaced by its equal.
    const auto destination = pathOf(stored.hash);
    // Fails at first when the folder named by the hash's first two digits does not exist yet; it
    // is then made and the rename tried once more. Both paths lie under folder_, and rename
    // replaces an existing file in one step.
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        std::filesystem::create_directories(destination.parent_path(), ignored);
        if (::rename(temporary.c_str(), destination.c_str()) != 0) {
            return discard(CKErrorInternalError, "The asset cannot be stored");
        }
    }
    return stored;
}

std::optional<CKAsset> CKAssetStore::checkOut(const CKRecordCoder::StoredAsset& asset,
                                              const std::filesystem::path& folder, Error* error) const {
    File in = openForReading(pathOf(asset.hash));
    if (!in) {
        fail(error, CKError::make(CKErrorInternalError, "The record's asset is missing from the service"));
        return std::nullopt;
    }
    std::error_code ignored;
    auto copy = folder / uniqueName();
    File out = createInFolder(copy);
    if (!out) {
        fail(error, CKError::make(CKErrorInternalError, "The record's asset cannot be handed out"));
        return std::nullopt;
    }
    // The recorded size serves as the limit: a longer file stops with a count above it and a
    // shorter one ends below it, so the single comparison that follows catches both.
    const int64_t size = copyHashing(in.get(), out.get(), asset.size, nullptr);
    const bool closed = closeWritten(out);
    if (!closed || size != asset.size) {
        std::filesystem::remove(copy, ignored);
        fail(error, CKError::make(CKErrorInternalError, size >= 0 && closed
                                                            ? "The record's asset is not of the size the record gives"
                                                            : "The record's asset cannot be handed out"));
        return std::nullopt;
    }
    return CKAsset(std::move(copy));
}

}  // namespace platform
