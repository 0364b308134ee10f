#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "crypto/ChunkBuffer.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/ByteCapacity.h"
#include "platform/foundation/Bytes.h"

// The chunk loops of AES-256-CBC with a zero IV and PKCS#7 padding, shared by
// the in-place buffer cipher and the streaming file cipher. They are templates
// over the cipher engine (an OpenSSLCipher in the product) so that a test can
// make a step fail and see that nothing is reported as success.
namespace kestrin::chunked {

inline constexpr std::size_t kChunkSize = 262144;  // 256 KiB
inline constexpr std::size_t kBlockSize = OpenSSLCipher::kBlockSize;
using FormedKey = std::span<const uint8_t, OpenSSLCipher::kKeySize>;

// Runs `operation` without padding over whole blocks [0, length) of `data`, in
// place, chunk by chunk. Answers false when a step fails; `*done` then holds
// how many leading bytes were rewritten.
template <class Engine>
bool processBlocksInPlace(uint8_t* data, std::size_t length, FormedKey key, CipherOperation operation,
                          std::size_t* done) {
    *done = 0;
    Engine engine;
    if (!engine.init(operation, key, nullptr, false)) return false;
    while (*done < length) {
        std::size_t take = std::min(kChunkSize, length - *done);
        std::size_t produced = 0;
        if (!engine.process(data + *done, take, data + *done, &produced) || produced != take) return false;
        *done += take;
    }
    return true;
}

// Puts back the original bytes of a prefix that a failed pass already
// rewrote: CBC over whole blocks with the same key and IV is its own inverse
// pair, so running the opposite operation restores them exactly.
template <class Engine>
bool restorePrefix(uint8_t* data, std::size_t length, FormedKey key, CipherOperation failedOperation) {
    CipherOperation back = failedOperation == CipherOperation::Encrypt ? CipherOperation::Decrypt
                                                                       : CipherOperation::Encrypt;
    std::size_t done = 0;
    return processBlocksInPlace<Engine>(data, length, key, back, &done);
}

// Encrypts or decrypts `buffer` in place; the result equals one-shot
// AES-256-CBC (zero IV, PKCS#7) of the whole buffer. Works on the buffer
// itself chunk by chunk, so the only extra memory is one block; encryption
// grows the buffer by 1 to 16 bytes at the end, when it holds only ciphertext
// (a vector without spare capacity then moves once into storage of the padded
// size, leaving no clear copy behind). Answers false and leaves the buffer as
// it was when a step fails or the padding of a decryption is bad.
template <class Engine>
[[nodiscard]] bool cipherInPlace(platform::Bytes& buffer, FormedKey key, CipherOperation operation) {
    const std::size_t length = buffer.size();
    if (operation == CipherOperation::Encrypt) {
        // Whole chunks keep output level with input, so each step rewrites
        // exactly the bytes it read; the partial last block waits in the engine.
        Engine engine;
        if (!engine.init(operation, key, nullptr, true)) return false;
        std::size_t done = 0;  // bytes rewritten (input read is the same up to the last chunk)
        for (std::size_t read = 0; read < length;) {
            std::size_t take = std::min(kChunkSize, length - read);
            std::size_t produced = 0;
            if (!engine.process(buffer.data() + read, take, buffer.data() + read, &produced)) {
                restorePrefix<Engine>(buffer.data(), done, key, operation);
                return false;
            }
            done += produced;
            read += take;
        }
        uint8_t last[kBlockSize];
        std::size_t produced = 0;
        if (!engine.finish(last, &produced)) {
            restorePrefix<Engine>(buffer.data(), done, key, operation);
            return false;
        }
        // The clear bytes of the partial last block are in `last` now; they are
        // wiped before the buffer grows, so a reallocation frees only ciphertext.
        // A buffer without room for the padding moves once into storage of
        // exactly the padded size.
        secureZero(buffer.data() + done, length - done);
        platform::ByteCapacity::reserveExactly(buffer, done + produced);
        buffer.resize(done + produced);
        std::memcpy(buffer.data() + done, last, produced);
        secureZero(last, sizeof last);
        return true;
    }

    // Decryption: the body is every block but the last, deciphered in place
    // without padding; the last block is deciphered apart (its IV is the block
    // before it) so the padding is checked before the buffer is shortened.
    if (length == 0 || length % kBlockSize != 0) return false;
    const std::size_t body = length - kBlockSize;
    uint8_t iv[kBlockSize] = {};
    uint8_t lastCipher[kBlockSize];
    if (body >= kBlockSize) std::memcpy(iv, buffer.data() + body - kBlockSize, kBlockSize);
    std::memcpy(lastCipher, buffer.data() + body, kBlockSize);

    std::size_t done = 0;
    if (!processBlocksInPlace<Engine>(buffer.data(), body, key, operation, &done)) {
        restorePrefix<Engine>(buffer.data(), done, key, operation);
        return false;
    }
    uint8_t plain[2 * kBlockSize];
    std::size_t produced = 0, finished = 0;
    Engine tail;
    bool ok = tail.init(operation, key, iv, true) && tail.process(lastCipher, kBlockSize, plain, &produced) &&
              tail.finish(plain + produced, &finished);
    if (!ok) {
        restorePrefix<Engine>(buffer.data(), body, key, operation);
        secureZero(plain, sizeof plain);
        return false;
    }
    buffer.resize(body + produced + finished);
    std::memcpy(buffer.data() + body, plain, produced + finished);
    secureZero(plain, sizeof plain);
    return true;
}

// The largest buffer decryptShortPrepared takes: field values, titles and
// file names, which are deciphered by the thousand during a search.
inline constexpr std::size_t kShortLimit = 4096;

// Decrypts a buffer of at most kShortLimit bytes with an engine set up for
// block-by-block decryption (initBlocks) under the key: the chaining from a
// zero initialisation vector and the padding check are done here, so no pass
// is restarted per value; the result equals cipherInPlace's. The clear bytes
// pass through one stack buffer that is wiped before returning. Answers false
// and leaves the buffer as it was when a step fails, the padding is bad or the
// buffer is too long.
template <class Engine>
[[nodiscard]] bool decryptShortPrepared(platform::Bytes& buffer, Engine& engine);

// The last step of a short decryption whose blocks were each deciphered on
// their own into `plain` (as long as `sealed`): mixes in the chaining from a
// zero initialisation vector and checks the PKCS#7 padding, in place. The
// clear length (the first bytes of `plain`), or -1 for bad padding.
inline std::ptrdiff_t unchainShortBlocks(std::span<const uint8_t> sealed, uint8_t* plain) {
    const std::size_t length = sealed.size();
    if (length == 0 || length % kBlockSize != 0) return -1;
    // Each block's decryption is mixed with the cipher block before it.
    for (std::size_t i = kBlockSize; i < length; ++i) plain[i] ^= sealed[i - kBlockSize];
    // PKCS#7: the last byte says how many bytes of padding, each of that value.
    const uint8_t pad = plain[length - 1];
    uint8_t bad = static_cast<uint8_t>(pad == 0 || pad > kBlockSize);
    for (std::size_t i = 0; i < kBlockSize; ++i)
        bad |= static_cast<uint8_t>((i < pad) & (plain[length - 1 - i] != pad));
    return bad ? -1 : static_cast<std::ptrdiff_t>(length - pad);
}

// The same from `input` into `output` (bytes or text, resized to the clear
// length), leaving the input as it is: a stored value is decrypted where it
// lies. `output` is unchanged when this answers false.
template <class Engine, class Output>
[[nodiscard]] bool decryptShortPreparedInto(std::span<const uint8_t> input, Output& output, Engine& engine) {
    const std::size_t length = input.size();
    if (length == 0 || length % kBlockSize != 0 || length > kShortLimit) return false;
    uint8_t plain[kShortLimit + kBlockSize];
    std::size_t produced = 0;
    std::ptrdiff_t clear = -1;
    if (engine.process(input.data(), length, plain, &produced) && produced == length)
        clear = unchainShortBlocks(input, plain);
    if (clear >= 0) {
        output.resize(static_cast<std::size_t>(clear));
        std::memcpy(output.data(), plain, static_cast<std::size_t>(clear));
    }
    secureZero(plain, length);
    return clear >= 0;
}

template <class Engine>
[[nodiscard]] bool decryptShortPrepared(platform::Bytes& buffer, Engine& engine) {
    return decryptShortPreparedInto(std::span<const uint8_t>(buffer.data(), buffer.size()), buffer, engine);
}

// Streams `read` through the cipher into `write`, giving the same bytes as
// cipherInPlace over the whole input. Memory: one chunk of input and one chunk
// plus a block of output; what was written into them is wiped before they are
// released.
//   read(uint8_t* into, size_t max) -> long: bytes read, 0 at the end, < 0 on error
//   write(const uint8_t* from, size_t count) -> bool
template <class Engine, class Read, class Write>
[[nodiscard]] bool cipherStream(Read&& read, Write&& write, FormedKey key, CipherOperation operation) {
    Engine engine;
    if (!engine.init(operation, key, nullptr, true)) return false;
    ChunkBuffer in(kChunkSize), out(kChunkSize + kBlockSize);
    bool ok = true;
    for (;;) {
        long got = read(in.data(), in.size());
        // A failed read may have filled part of the chunk.
        in.markWritten(got < 0 ? in.size() : static_cast<std::size_t>(got));
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        std::size_t produced = 0;
        out.markWritten(static_cast<std::size_t>(got) + kBlockSize);
        if (!engine.process(in.data(), static_cast<std::size_t>(got), out.data(), &produced) ||
            !write(out.data(), produced)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        std::size_t produced = 0;
        out.markWritten(kBlockSize);
        ok = engine.finish(out.data(), &produced) && write(out.data(), produced);
    }
    return ok;
}

}  // namespace kestrin::chunked
