// The vault's cipher and key derivation beside the crypto library's own, in the
// same run: in-place AES-256-CBC of 1 MiB and 64 MiB buffers against one-shot
// EVP on the same sizes (and, for a buffer without room for the padding, EVP
// into fresh storage of the padded size, with and without the wipe of the
// clear input), a 256 MiB file streamed through the file cipher, and
// PBKDF2-HMAC-SHA1 at 10,000 and 100 iterations against the library's.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "crypto/FileCipher.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"

namespace {

using platform::Bytes;

constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kChunk = 256 * 1024;
const Bytes kKey(32, 0x5a);

Bytes content(std::size_t length) {
    Bytes out(length);
    uint32_t x = 2463534242u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

// The caller's buffer has room for the padding, as a reader that knows it
// will encrypt allocates it; the copy that resets it is not timed.
void BM_InPlaceEncrypt(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    const Bytes plain = content(length);
    Bytes buffer;
    buffer.reserve(length + 16);
    for (auto _ : state) {
        state.PauseTiming();
        buffer.assign(plain.begin(), plain.end());
        state.ResumeTiming();
        bool ok = kestrin::Crypto::encryptWithBinaryKey(buffer, kKey);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

// The same with a buffer that has no spare capacity (a plain file read): the
// cipher first moves it, wiping the old storage, to make room for the padding.
void BM_InPlaceEncryptNoSpareCapacity(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    const Bytes plain = content(length);
    for (auto _ : state) {
        state.PauseTiming();
        Bytes buffer(plain);
        buffer.shrink_to_fit();
        state.ResumeTiming();
        bool ok = kestrin::Crypto::encryptWithBinaryKey(buffer, kKey);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
        state.PauseTiming();
        buffer = Bytes();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void BM_InPlaceDecrypt(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    Bytes cipher = content(length);
    cipher.reserve(length + 16);
    if (!kestrin::Crypto::encryptWithBinaryKey(cipher, kKey)) state.SkipWithError("encryption failed");
    Bytes buffer;
    buffer.reserve(cipher.size());
    for (auto _ : state) {
        state.PauseTiming();
        buffer.assign(cipher.begin(), cipher.end());
        state.ResumeTiming();
        bool ok = kestrin::Crypto::decryptWithBinaryKey(buffer, kKey);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

// Raw EVP, one shot from the buffer into a second one (the library's own best
// case: no copy back, no chunking).
void rawEVP(benchmark::State& state, bool encrypt) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    Bytes input = content(length);
    const uint8_t iv[16] = {};
    if (!encrypt) {
        Bytes cipher = input;
        cipher.reserve(length + 16);
        if (!kestrin::Crypto::encryptWithBinaryKey(cipher, kKey)) state.SkipWithError("encryption failed");
        input = cipher;
    }
    Bytes output(input.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int produced = 0, finished = 0;
        bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), iv, encrypt ? 1 : 0) == 1 &&
                  EVP_CipherUpdate(ctx, output.data(), &produced, input.data(), static_cast<int>(input.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx, output.data() + produced, &finished) == 1;
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void BM_RawEVPEncrypt(benchmark::State& state) { rawEVP(state, true); }

// The floor of a buffer without spare capacity: the ciphertext is one byte
// block longer than the buffer, so it needs new storage, which the kernel
// hands over zeroed page by page. Raw EVP one shot into a fresh allocation of
// the padded size, advised onto huge pages as the vault's growth is.
void BM_RawEVPEncryptIntoNewStorage(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    const Bytes input = content(length);
    const uint8_t iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        auto output = std::make_unique_for_overwrite<uint8_t[]>(length + 16);
        const auto start = reinterpret_cast<std::uintptr_t>(output.get());
        const std::uintptr_t huge = 2 * kMiB;
        const std::uintptr_t first = (start + huge - 1) & ~(huge - 1), end = (start + length + 16) & ~(huge - 1);
        if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
        int produced = 0, finished = 0;
        bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), iv, 1) == 1 &&
                  EVP_CipherUpdate(ctx, output.get(), &produced, input.data(), static_cast<int>(input.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx, output.get() + produced, &finished) == 1;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(output.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        output.reset();
        state.ResumeTiming();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
// The same floor with the work a clear buffer that moves requires besides:
// the clear input wiped as the ciphertext comes out (chunk by chunk, while
// each chunk is in cache), so that no clear copy is left behind in released
// storage.
void BM_RawEVPEncryptIntoNewStorageWipingInput(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    const Bytes plain = content(length);
    Bytes input(plain);
    const uint8_t iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(input.data(), plain.data(), length);
        state.ResumeTiming();
        auto output = std::make_unique_for_overwrite<uint8_t[]>(length + 16);
        const auto start = reinterpret_cast<std::uintptr_t>(output.get());
        const std::uintptr_t huge = 2 * kMiB;
        const std::uintptr_t first = (start + huge - 1) & ~(huge - 1), end = (start + length + 16) & ~(huge - 1);
        if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
        // Chunk by chunk, each clear chunk wiped while it is still in cache.
        bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), iv, 1) == 1;
        std::size_t done = 0;
        for (std::size_t read = 0; ok && read < length; read += kChunk) {
            const int take = static_cast<int>(std::min(kChunk, length - read));
            int produced = 0;
            ok = EVP_CipherUpdate(ctx, output.get() + done, &produced, input.data() + read, take) == 1;
            OPENSSL_cleanse(input.data() + read, static_cast<std::size_t>(take));
            done += static_cast<std::size_t>(produced);
        }
        int finished = 0;
        ok = ok && EVP_CipherFinal_ex(ctx, output.get() + done, &finished) == 1;
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(output.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        output.reset();
        state.ResumeTiming();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
void BM_RawEVPDecrypt(benchmark::State& state) { rawEVP(state, false); }

// A 256 MiB file encrypted into another file (written, fsynced, renamed).
void BM_StreamedFileEncrypt(benchmark::State& state) {
    const std::size_t length = static_cast<std::size_t>(state.range(0)) * kMiB;
    const char* base = std::getenv("TMPDIR");
    std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "kestrin-bench-crypto";
    std::filesystem::create_directories(dir);
    const auto source = dir / "clear", target = dir / "sealed";
    {
        const Bytes chunk = content(kMiB);
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        for (std::size_t written = 0; written < length; written += kMiB)
            out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(kMiB));
    }
    for (auto _ : state) {
        bool ok = kestrin::FileCipher::encryptFileAtPath(source, target, kKey, nullptr);
        if (!ok) state.SkipWithError("file encryption failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
    std::filesystem::remove_all(dir);
}

const std::string kPassword = "correct horse battery staple";
const std::string kSalt = "0F6A5C42-8B1D-4E2F-9A3B-7C6D5E4F3A2B";

void BM_PBKDF2_Ours(benchmark::State& state) {
    const int iterations = static_cast<int>(state.range(0));
    unsigned char out[32];
    for (auto _ : state) {
        kestrin::PKCS5_PBKDF2_HMAC_SHA1(kPassword.c_str(), -1, reinterpret_cast<const unsigned char*>(kSalt.data()),
                                        static_cast<int>(kSalt.size()), iterations, 32, out);
        benchmark::DoNotOptimize(out);
    }
}

void BM_PBKDF2_OpenSSL(benchmark::State& state) {
    const int iterations = static_cast<int>(state.range(0));
    unsigned char out[32];
    for (auto _ : state) {
        ::PKCS5_PBKDF2_HMAC_SHA1(kPassword.c_str(), -1, reinterpret_cast<const unsigned char*>(kSalt.data()),
                                 static_cast<int>(kSalt.size()), iterations, 32, out);
        benchmark::DoNotOptimize(out);
    }
}

}  // namespace

BENCHMARK(BM_InPlaceEncrypt)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlaceEncryptNoSpareCapacity)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEVPEncrypt)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEVPEncryptIntoNewStorage)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEVPEncryptIntoNewStorageWipingInput)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InPlaceDecrypt)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEVPDecrypt)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedFileEncrypt)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PBKDF2_Ours)->Arg(10000)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PBKDF2_OpenSSL)->Arg(10000)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
