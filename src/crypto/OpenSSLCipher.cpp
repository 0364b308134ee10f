#include "crypto/OpenSSLCipher.h"

#include <climits>
#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

// The SHA-1 block function is only reachable through the low-level interface,
// which OpenSSL 3 marks deprecated; the key derivation needs it to cost two
// compressions per iteration.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/sha.h>

namespace kestrin {

namespace {

EVP_CIPHER_CTX* ctx(void* p) { return static_cast<EVP_CIPHER_CTX*>(p); }

// Fetched once: an implicit fetch on every init would cost a lookup per pass.
const EVP_CIPHER* aes256cbc() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

const EVP_CIPHER* aes256ecb() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return cipher;
}

const EVP_MD* fetchedDigest(const char* name) {
    return EVP_MD_fetch(nullptr, name, nullptr);
}

}  // namespace

OpenSSLCipher::OpenSSLCipher() : context_(EVP_CIPHER_CTX_new()) {}

OpenSSLCipher::~OpenSSLCipher() { EVP_CIPHER_CTX_free(ctx(context_)); }

bool OpenSSLCipher::init(CipherOperation operation, std::span<const uint8_t, kKeySize> key,
                         const uint8_t* iv, bool padding) {
    if (!context_ || !aes256cbc()) return false;
    static const uint8_t zeroIV[kBlockSize] = {};
    int enc = operation == CipherOperation::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(ctx(context_), aes256cbc(), key.data(), iv ? iv : zeroIV, enc, nullptr) != 1)
        return false;
    return EVP_CIPHER_CTX_set_padding(ctx(context_), padding ? 1 : 0) == 1;
}

bool OpenSSLCipher::initBlocks(CipherOperation operation, std::span<const uint8_t, kKeySize> key) {
    if (!context_ || !aes256ecb()) return false;
    const int enc = operation == CipherOperation::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(ctx(context_), aes256ecb(), key.data(), nullptr, enc, nullptr) != 1) return false;
    return EVP_CIPHER_CTX_set_padding(ctx(context_), 0) == 1;
}

bool OpenSSLCipher::process(const uint8_t* in, std::size_t length, uint8_t* out, std::size_t* outLength) {
    *outLength = 0;
    if (!context_) return false;
    // The library counts in int: feed very large inputs in whole-block pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    while (length > 0) {
        std::size_t piece = length < kPiece ? length : kPiece;
        int produced = 0;
        if (EVP_CipherUpdate(ctx(context_), out, &produced, in, static_cast<int>(piece)) != 1) return false;
        *outLength += static_cast<std::size_t>(produced);
        out += produced;
        in += piece;
        length -= piece;
    }
    return true;
}

bool OpenSSLCipher::finish(uint8_t* out, std::size_t* outLength) {
    *outLength = 0;
    if (!context_) return false;
    int produced = 0;
    if (EVP_CipherFinal_ex(ctx(context_), out, &produced) != 1) return false;
    *outLength = static_cast<std::size_t>(produced);
    return true;
}

std::string OpenSSLCipher::errorString() const {
    unsigned long code = ERR_get_error();
    if (code == 0) return "no error reported";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

namespace openssl {

std::array<uint8_t, 32> sha256(std::span<const uint8_t> bytes) {
    static const EVP_MD* md = fetchedDigest("SHA256");
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md, nullptr);
    return digest;
}

std::array<uint8_t, 16> md5(std::span<const uint8_t> bytes) {
    static const EVP_MD* md = fetchedDigest("MD5");
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md, nullptr);
    return digest;
}

bool randomBytes(std::span<uint8_t> out) {
    if (out.empty()) return true;
    if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

void sha1Compress(uint32_t state[5], const uint8_t block[64]) {
    SHA_CTX context;
    context.h0 = state[0];
    context.h1 = state[1];
    context.h2 = state[2];
    context.h3 = state[3];
    context.h4 = state[4];
    SHA1_Transform(&context, block);
    state[0] = context.h0;
    state[1] = context.h1;
    state[2] = context.h2;
    state[3] = context.h3;
    state[4] = context.h4;
}

std::array<uint8_t, 48> sha384(std::span<const uint8_t> bytes) {
    static const EVP_MD* md = fetchedDigest("SHA384");
    std::array<uint8_t, 48> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md, nullptr);
    return digest;
}

std::array<uint8_t, 64> sha512(std::span<const uint8_t> bytes) {
    static const EVP_MD* md = fetchedDigest("SHA512");
    std::array<uint8_t, 64> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md, nullptr);
    return digest;
}

bool aes128CbcEncryptBlocks(std::span<const uint8_t, 16> key, std::span<const uint8_t, 16> iv,
                            std::span<const uint8_t> in, uint8_t* out) {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    if (!cipher || in.size() % 16 != 0 || in.size() > static_cast<std::size_t>(INT_MAX)) return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return false;
    int written = 0;
    bool ok = EVP_EncryptInit_ex2(context, cipher, key.data(), iv.data(), nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
              EVP_EncryptUpdate(context, out, &written, in.data(), static_cast<int>(in.size())) == 1;
    int tail = 0;
    ok = ok && EVP_EncryptFinal_ex(context, out + written, &tail) == 1 &&
         static_cast<std::size_t>(written + tail) == in.size();
    EVP_CIPHER_CTX_free(context);
    return ok;
}

}  // namespace openssl

}  // namespace kestrin

#pragma GCC diagnostic pop
