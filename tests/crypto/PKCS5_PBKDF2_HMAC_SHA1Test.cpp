/*
 * Checks a PBKDF2-HMAC-SHA1 derivation against published results and against OpenSSL's function of
 * the same name. Three wrappers of one signature run the main form, the portable form and OpenSSL,
 * and return the derived bytes as a vector. The sweeps over password, salt and output lengths take
 * OpenSSL's answer as the expected one.
 */
#include <openssl/evp.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "tests/crypto/CryptoTestSupport.h"

namespace kestrin {
namespace {

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The password's length travels apart from the string so that a test can pass -1. EXPECT_EQ does
// not end the function, so the vector comes back even after a failed call.
std::vector<uint8_t> ours(const std::string& password, int passlen, const std::string& salt, int iterations, int length) {
    std::vector<uint8_t> out(static_cast<std::size_t>(length));
    EXPECT_EQ(kestrin::PKCS5_PBKDF2_HMAC_SHA1(password.data(), passlen,
                                              reinterpret_cast<const unsigned char*>(salt.data()),
                                              static_cast<int>(salt.size()), iterations, length, out.data()),
              1);
    return out;
}

// The form without the SHA instructions, which the product runs on processors that lack them.
std::vector<uint8_t> portable(const std::string& password, int passlen, const std::string& salt, int iterations,
                              int length) {
    std::vector<uint8_t> out(static_cast<std::size_t>(length));
    EXPECT_EQ(pbkdf2::portable(password.data(), passlen, reinterpret_cast<const unsigned char*>(salt.data()),
                               static_cast<int>(salt.size()), iterations, length, out.data()),
              1);
    return out;
}

std::vector<uint8_t> library(const std::string& password, int passlen, const std::string& salt, int iterations,
                             int length) {
    std::vector<uint8_t> out(static_cast<std::size_t>(length));
    // The leading :: picks OpenSSL's global function; without it, lookup from inside this
    // namespace would find kestrin's own, and the code would be compared with itself.
    EXPECT_EQ(::PKCS5_PBKDF2_HMAC_SHA1(password.data(), passlen, reinterpret_cast<const unsigned char*>(salt.data()),
                                       static_cast<int>(salt.size()), iterations, length, out.data()),
              1);
    return out;
}

struct Rfc6070Case {
    std::string password;
    std::string salt;
    int iterations;
    int length;
    const char* expected;
};

TEST(PKCS5_PBKDF2_HMAC_SHA1, Rfc6070Vectors) {
    // A length of 25 takes the 20 bytes of the first SHA-1 block and 5 of the second. The last
    // case gives its string sizes, 9 and 5, because a std::string built from the bare literal
    // would stop at the zero byte.
    const Rfc6070Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const int passlen = static_cast<int>(c.password.size());
        EXPECT_EQ(hexOf(ours(c.password, passlen, c.salt, c.iterations, c.length)), c.expected);
        EXPECT_EQ(hexOf(portable(c.password, passlen, c.salt, c.iterations, c.length)), c.expected);
    }
}

TEST(PKCS5_PBKDF2_HMAC_SHA1, SameAsTheLibraryFor32ByteOutputs) {
    // Password lengths around the HMAC block (64: longer ones are hashed
    // first), salts around the SHA-1 block, iteration counts 1, 2 and more.
    for (std::size_t passwordLength : {0, 1, 4, 20, 63, 64, 65, 200}) {
        // PBKDF2 appends a 4-byte block number to the salt, and SHA-1 padding takes at least 9
        // bytes more. A salt of 51 therefore just fills a 64-byte block (51 + 4 + 9), and 52
        // spills into another.
        for (std::size_t saltLength : {0, 8, 36, 51, 52, 55, 56, 59, 60, 64, 120}) {
            for (int iterations : {1, 2, 3, 100}) {
                SCOPED_TRACE(std::to_string(passwordLength) + "/" + std::to_string(saltLength) + "/" +
                             std::to_string(iterations));
                platform::Bytes p = test::patternBytes(passwordLength, static_cast<uint32_t>(passwordLength + 1));
                platform::Bytes s = test::patternBytes(saltLength, static_cast<uint32_t>(saltLength + 77));
                std::string password(p.begin(), p.end()), salt(s.begin(), s.end());
                int passlen = static_cast<int>(password.size());
                const auto expected = library(password, passlen, salt, iterations, 32);
                EXPECT_EQ(ours(password, passlen, salt, iterations, 32), expected);
                EXPECT_EQ(portable(password, passlen, salt, iterations, 32), expected);
            }
        }
    }
}

TEST(PKCS5_PBKDF2_HMAC_SHA1, OutputLengthsAndPasswordConventions) {
    // Each derived block yields 20 bytes, so 41 takes three blocks and keeps one byte of the last,
    // while 100 is five whole blocks.
    for (int length : {1, 19, 20, 21, 40, 41, 64, 100}) {
        SCOPED_TRACE(length);
        const auto expected = library("1234", 4, "device-salt", 10, length);
        EXPECT_EQ(ours("1234", 4, "device-salt", 10, length), expected);
        EXPECT_EQ(portable("1234", 4, "device-salt", 10, length), expected);
    }
    // -1: up to the first zero byte.
    std::string withZero("abc\0def", 7);
    EXPECT_EQ(ours(withZero, -1, "salt", 5, 32), library("abc", 3, "salt", 5, 32));
    // A missing password counts as empty.
    std::vector<uint8_t> fromNull(32);
    // Called directly, as the wrapper's std::string cannot carry a null pointer. The length of 5
    // must be ignored along with it.
    kestrin::PKCS5_PBKDF2_HMAC_SHA1(nullptr, 5, reinterpret_cast<const unsigned char*>("salt"), 4, 5, 32,
                                    fromNull.data());
    EXPECT_EQ(fromNull, library("", 0, "salt", 5, 32));
    // Fewer than two iterations give the first HMAC alone.
    EXPECT_EQ(ours("pw", 2, "salt", 0, 32), ours("pw", 2, "salt", 1, 32));
    // Nothing is written for a non-positive length.
    uint8_t untouched = 0xAA;
    // Deriving nothing still counts as success, and the null salt goes with a length of 0. The
    // 0xAA mark would show a stray write to the first byte.
    EXPECT_EQ(kestrin::PKCS5_PBKDF2_HMAC_SHA1("pw", 2, nullptr, 0, 1, 0, &untouched), 1);
    EXPECT_EQ(untouched, 0xAA);
}

}  // namespace
}  // namespace kestrin
