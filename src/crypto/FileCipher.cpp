/*
 * Encrypts or decrypts a file as a stream into a temporary file, which takes the destination's
 * name after everything has succeeded. The two public wrappers choose the direction;
 * cipherFileAtPath() opens both files, hands read and write callbacks to the chunked cipher, then
 * syncs, closes and renames, in that order. The callbacks share one failure variable, which tells
 * an I/O error from a refusal by the cipher.
 */
#include "crypto/FileCipher.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "crypto/ChunkedCipher.h"
#include "crypto/PosixFile.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/NSFileManager.h"

namespace kestrin {

bool FileCipher::cipherFileAtPath(const std::filesystem::path& from, const std::filesystem::path& to,
                                  std::span<const uint8_t> key, CipherOperation operation, platform::Error* error) {
    using platform::NSFileManager;
    // The open descriptor keeps reading the old content even when source and destination are the
    // same path, since the name is replaced after the last read.
    PosixFile input(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return platform::fail(error, NSFileManager::posixError(errno, from));

    // Under the name of an atomic write: a run killed before the rename
    // leaves a file that the launch's sweep removes.
    std::filesystem::path temporary;
    PosixFile output(NSFileManager::createTemporaryFileFor(to, temporary, error));  // mode 0600
    if (output.get() < 0) return false;

    SecureBytes formed(OpenSSLCipher::kKeySize);
    Crypto::formatDataKey(key, std::span<uint8_t, 32>(formed.data(), 32));

    int failure = 0;
    auto read = [&](uint8_t* into, std::size_t max) -> long {
        long got = input.readFully(into, max);
        // errno is saved at once, because later calls such as close may overwrite it.
        if (got < 0) failure = errno;
        return got;
    };
    auto write = [&](const uint8_t* data, std::size_t count) {
        if (output.writeFully(data, count)) return true;
        failure = errno;
        return false;
    };
    bool ok = chunked::cipherStream<OpenSSLCipher>(read, write, std::span<const uint8_t, 32>(formed.data(), 32),
                                                   operation);
    if (!ok && failure == 0) failure = EBADMSG;  // the cipher refused: bad padding or a failing step
    // The data is synced before the rename so that the destination's name does not come to stand
    // for content still unwritten after a crash.
    if (ok && (failure = NSFileManager::syncBeforeRename(output.get(), to)) != 0) ok = false;
    // Closing can report a late write error. It counts only if nothing failed before, so the first
    // cause is the one reported.
    if (!output.close() && ok) ok = false, failure = errno;
    if (!ok) {
        ::unlink(temporary.c_str());
        // A refusal names the source, whose content or key did not fit.
        return platform::fail(error, NSFileManager::posixError(failure, failure == EBADMSG ? from : to));
    }
    if (!NSFileManager::renameIntoPlace(temporary, to, error)) {
        ::unlink(temporary.c_str());
        return false;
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
