/*
 * Supplies repeatable test content and an independent AES reference to the crypto tests, with
 * small helpers for fixture paths and text-to-bytes conversion.
 */
#include "tests/crypto/CryptoTestSupport.h"

#include <openssl/evp.h>
#include "tests/support/TestPaths.h"

namespace kestrin::test {

platform::Bytes patternBytes(std::size_t length, uint32_t seed) {
    platform::Bytes out(length);
    // The + 1 makes seed 0 start at 1; a zero state would stay zero through every xorshift step.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

std::optional<platform::Bytes> referenceCipher(const platform::Bytes& input, std::span<const uint8_t, 32> key,
                                               bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    // Padding adds 1 to 16 bytes, so 32 bytes of input encrypt to 48.
    platform::Bytes out(input.size() + 16);
    int produced = 0, finished = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &produced, input.data(), static_cast<int>(input.size())) == 1 &&
              EVP_CipherFinal_ex(ctx, out.data() + produced, &finished) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // When decrypting, the final step also fails on bad padding or a partial block, which ends
    // here as nullopt.
    if (!ok) return std::nullopt;
    out.resize(static_cast<std::size_t>(produced + finished));
    return out;
}

std::filesystem::path cryptoFixtures() { return kestrin::test::testFixturesFolder() / "crypto"; }

platform::Bytes bytesOf(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

}  // namespace kestrin::test
