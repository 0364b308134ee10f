/*
 * Wraps OpenSSL in two forms: a cipher object that keeps one context for AES-256 passes, and free
 * functions that do a whole digest, derivation, key agreement or authenticated encryption in one
 * call. A pass on the object runs init or initBlocks, then process as often as needed, then
 * finish, with the context carrying the key, the chaining value and any partial block between
 * calls. The free functions share no state but fetched algorithms held in function statics; those
 * that need a context make their own and release it before returning. Failures come back as false,
 * and errorString turns the library's error queue into text.
 */
#include "crypto/OpenSSLCipher.h"

#include <climits>
#include <cstring>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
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
    // The function static makes the first call fetch and others wait for it, even across threads.
    // A failed fetch is remembered as null, which init tests before use.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

const EVP_CIPHER* aes256ecb() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return cipher;
}

// Each fetch hands out a new reference that the caller owns, so callers keep the result in a
// static instead of calling this per digest.
const EVP_MD* fetchedDigest(const char* name) {
    return EVP_MD_fetch(nullptr, name, nullptr);
}

const EVP_MD* sha256Digest() {
    static const EVP_MD* md = fetchedDigest("SHA256");
    return md;
}

}  // namespace

// Allocation can fail without throwing here. The null context then makes init, initBlocks, process
// and finish answer false.
OpenSSLCipher::OpenSSLCipher() : context_(EVP_CIPHER_CTX_new()) {}

// The library wipes the key schedule held in the context as it frees it, and it accepts null.
OpenSSLCipher::~OpenSSLCipher() { EVP_CIPHER_CTX_free(ctx(context_)); }

bool OpenSSLCipher::init(CipherOperation operation, std::span<const uint8_t, kKeySize> key,
                         const uint8_t* iv, bool padding) {
    if (!context_ || !aes256cbc()) return false;
    // OpenSSL reads a null IV as "leave the vector as it is", so a reused context could carry over
    // an earlier one. Passing real zero bytes gives each pass a defined start.
    static const uint8_t zeroIV[kBlockSize] = {};
    // OpenSSL's flag runs opposite to the enum: 1 encrypts there, while CipherOperation::Encrypt
    // is 0. Casting the enum would swap the directions.
    int enc = operation == CipherOperation::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(ctx(context_), aes256cbc(), key.data(), iv ? iv : zeroIV, enc, nullptr) != 1)
        return false;
    // Padding is set after the init call and for both values, so a reused context does not depend
    // on what the previous pass chose.
    return EVP_CIPHER_CTX_set_padding(ctx(context_), padding ? 1 : 0) == 1;
}

bool OpenSSLCipher::initBlocks(CipherOperation operation, std::span<const uint8_t, kKeySize> key) {
    if (!context_ || !aes256ecb()) return false;
    const int enc = operation == CipherOperation::Encrypt ? 1 : 0;
    // ECB has no vector, hence the null IV.
    if (EVP_CipherInit_ex2(ctx(context_), aes256ecb(), key.data(), nullptr, enc, nullptr) != 1) return false;
    // With padding on, decryption holds back the last block until finish. With it off, 16 bytes in
    // give 16 bytes out at once, which block-by-block callers depend on.
    return EVP_CIPHER_CTX_set_padding(ctx(context_), 0) == 1;
}

// The output count can differ from the input count because the context keeps partial blocks.
// Encrypting 20 bytes writes 16 and holds 4; feeding 12 more then writes another 16. If a later
// piece fails, outLength still counts the pieces before it.
bool OpenSSLCipher::process(const uint8_t* in, std::size_t length, uint8_t* out, std::size_t* outLength) {
    *outLength = 0;
    if (!context_) return false;
    // The library counts in int: feed very large inputs in whole-block pieces.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    while (length > 0) {
        // A piece of 2^30 bytes fits an int and is a multiple of 16, so splitting never cuts a
        // block by itself: 2.5 GiB goes in as 1, 1 and 0.5 GiB.
        std::size_t piece = length < kPiece ? length : kPiece;
        int produced = 0;
        if (EVP_CipherUpdate(ctx(context_), out, &produced, in, static_cast<int>(piece)) != 1) return false;
        *outLength += static_cast<std::size_t>(produced);
        // Output advances by what was produced, not by what was fed, so the results of successive
        // pieces stay contiguous.
        out += produced;
        in += piece;
        length -= piece;
    }
    return true;
}

// The caller passes the position just after what process wrote. When encrypting with padding there
// is always a last block: 20 bytes of input get 12 bytes of padding, and 32 bytes get a whole
// extra block of 16. Decrypting with padding writes 0 to 15 bytes here.
bool OpenSSLCipher::finish(uint8_t* out, std::size_t* outLength) {
    *outLength = 0;
    if (!context_) return false;
    int produced = 0;
    if (EVP_CipherFinal_ex(ctx(context_), out, &produced) != 1) return false;
    *outLength = static_cast<std::size_t>(produced);
    return true;
}

std::string OpenSSLCipher::errorString() const {
    // This takes the oldest entry of the calling thread's queue, so it must run on the thread
    // where the operation failed.
    unsigned long code = ERR_get_error();
    if (code == 0) return "no error reported";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    // Drops the remaining entries, so that the next call does not report leftovers of this
    // failure.
    ERR_clear_error();
    return text;
}

namespace openssl {

void prepare() {
    // The calls matter for their side effect of filling the function statics; their results are
    // not reported.
    aes256cbc();
    sha256Digest();
    uint8_t byte = 0;
    // Drawing one byte makes the library set up and seed its generator now.
    RAND_bytes(&byte, 1);
}

std::array<uint8_t, 32> sha256(std::span<const uint8_t> bytes) {
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256Digest(), nullptr);
    return digest;
}

std::array<uint8_t, 16> md5(std::span<const uint8_t> bytes) {
    // Unlike SHA-256, this digest is not loaded by prepare, so its first use pays for the fetch.
    // The same holds for SHA-384 and SHA-512 below.
    static const EVP_MD* md = fetchedDigest("MD5");
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, md, nullptr);
    return digest;
}

bool randomBytes(std::span<uint8_t> out) {
    if (out.empty()) return true;
    // RAND_bytes counts in int; a larger request is refused whole, not split.
    if (out.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

void sha1Compress(uint32_t state[5], const uint8_t block[64]) {
    // Only the five chaining words are set, since the transform reads nothing else from the
    // context: its length counter and buffer serve the streaming calls. State words are native
    // integers, while the block is read as big-endian bytes.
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
    // The size is checked before the cast to int below, and the whole-block test stands in for the
    // padding that is turned off.
    if (!cipher || in.size() % 16 != 0 || in.size() > static_cast<std::size_t>(INT_MAX)) return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return false;
    int written = 0;
    bool ok = EVP_EncryptInit_ex2(context, cipher, key.data(), iv.data(), nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
              EVP_EncryptUpdate(context, out, &written, in.data(), static_cast<int>(in.size())) == 1;
    int tail = 0;
    // Without padding the final call adds no bytes, so 32 bytes in must give written 32 and tail
    // 0. The && chain skips every step after a failure, yet the context is still freed below.
    ok = ok && EVP_EncryptFinal_ex(context, out + written, &tail) == 1 &&
         static_cast<std::size_t>(written + tail) == in.size();
    EVP_CIPHER_CTX_free(context);
    return ok;
}

bool x25519PublicKey(std::span<const uint8_t, 32> privateKey, std::span<uint8_t, 32> publicKey) {
    // X25519 clamps the scalar inside the computation, so any 32 bytes form a usable private key
    // and the caller's copy is not changed.
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), privateKey.size());
    if (!key) return false;
    // Goes in as the room available and comes back as the bytes written, hence the second
    // comparison.
    std::size_t length = publicKey.size();
    const bool ok = EVP_PKEY_get_raw_public_key(key, publicKey.data(), &length) == 1 && length == publicKey.size();
    EVP_PKEY_free(key);
    return ok;
}

bool x25519KeyPair(std::span<uint8_t, 32> privateKey, std::span<uint8_t, 32> publicKey) {
    // Random bytes need no shaping to become a private key, because of the clamping described in
    // x25519PublicKey.
    if (!randomBytes(privateKey)) return false;
    return x25519PublicKey(privateKey, publicKey);
}

bool x25519(std::span<const uint8_t, 32> privateKey, std::span<const uint8_t, 32> peerPublicKey,
            std::span<uint8_t, 32> shared) {
    EVP_PKEY* own = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, privateKey.data(), privateKey.size());
    EVP_PKEY* peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), peerPublicKey.size());
    EVP_PKEY_CTX* context = own ? EVP_PKEY_CTX_new(own, nullptr) : nullptr;
    std::size_t length = shared.size();
    // A failed allocation leaves a null that stops the chain here; the free calls at the end
    // accept null, so one exit serves all cases.
    bool ok = own && peer && context && EVP_PKEY_derive_init(context) == 1 &&
              EVP_PKEY_derive_set_peer(context, peer) == 1 &&
              EVP_PKEY_derive(context, shared.data(), &length) == 1 && length == shared.size();
    // A peer key of low order gives the all-zero secret: refused.
    if (ok) {
        // ORs all 32 bytes together without leaving early, so the time taken does not tell where
        // the first non-zero byte is.
        uint8_t any = 0;
        for (uint8_t b : shared) any |= b;
        ok = any != 0;
    }
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(peer);
    EVP_PKEY_free(own);
    return ok;
}

bool pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, int iterations,
                      std::span<uint8_t> out) {
    if (iterations < 1 || out.empty() || password.size() > static_cast<std::size_t>(INT_MAX) ||
        salt.size() > static_cast<std::size_t>(INT_MAX) || out.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    // Lengths are passed explicitly, so zero bytes inside the password count as part of it.
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                             salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

bool hkdfSha256(std::span<const uint8_t> secret, std::span<const uint8_t> salt, std::span<const uint8_t> info,
                std::span<uint8_t> out) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* context = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    // A writable array because the parameter constructor takes a non-const char pointer. The
    // length 0 given with it means "measure the string".
    char digest[] = "SHA256";
    // The parameters hold pointers, not copies, so the spans and the digest name must stay alive
    // until the derive call returns. No mode is given, which selects extract and expand. HKDF can
    // give at most 255 digests, here 255 * 32 = 8160 bytes; a longer output fails.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string("digest", digest, 0),
        OSSL_PARAM_construct_octet_string("key", const_cast<uint8_t*>(secret.data()), secret.size()),
        OSSL_PARAM_construct_octet_string("salt", const_cast<uint8_t*>(salt.data()), salt.size()),
        OSSL_PARAM_construct_octet_string("info", const_cast<uint8_t*>(info.data()), info.size()),
        OSSL_PARAM_construct_end()};
    const bool ok = context && EVP_KDF_derive(context, out.data(), out.size(), params) == 1;
    EVP_KDF_CTX_free(context);
    EVP_KDF_free(kdf);
    return ok;
}

// A nonce must never be used twice with the same key: in GCM that reveals relations between the
// plaintexts and undermines the tag. Twelve bytes is the cipher's default nonce length, so none is
// set.
bool aes256GcmSeal(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                   std::span<const uint8_t> aad, std::span<const uint8_t> plain, uint8_t* out,
                   std::span<uint8_t, 16> tag) {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher || plain.size() > static_cast<std::size_t>(INT_MAX) || aad.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return false;
    // The count for the associated data goes to ignored, because those bytes are authenticated but
    // give no output and must not shift out.
    int written = 0, tail = 0, ignored = 0;
    // The order is fixed: key and nonce, associated data with a null output, text, final, and only
    // then the tag, which does not exist before the final call.
    const bool ok =
        EVP_EncryptInit_ex2(context, cipher, key.data(), nonce.data(), nullptr) == 1 &&
        (aad.empty() || EVP_EncryptUpdate(context, nullptr, &ignored, aad.data(), static_cast<int>(aad.size())) == 1) &&
        (plain.empty() || EVP_EncryptUpdate(context, out, &written, plain.data(), static_cast<int>(plain.size())) == 1) &&
        EVP_EncryptFinal_ex(context, out + written, &tail) == 1 &&
        static_cast<std::size_t>(written + tail) == plain.size() &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag.size()), tag.data()) == 1;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

bool aes256GcmOpen(std::span<const uint8_t, 32> key, std::span<const uint8_t, 12> nonce,
                   std::span<const uint8_t> aad, std::span<const uint8_t> sealed, std::span<const uint8_t, 16> tag,
                   uint8_t* out) {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher || sealed.size() > static_cast<std::size_t>(INT_MAX) || aad.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return false;
    int written = 0, tail = 0, ignored = 0;
    // Decryption writes to out before anything is verified; the tag is compared only in the final
    // call, so it must be set before that. This is why out may hold unverified text when the
    // answer is false.
    const bool ok =
        EVP_DecryptInit_ex2(context, cipher, key.data(), nonce.data(), nullptr) == 1 &&
        (aad.empty() || EVP_DecryptUpdate(context, nullptr, &ignored, aad.data(), static_cast<int>(aad.size())) == 1) &&
        (sealed.empty() ||
         EVP_DecryptUpdate(context, out, &written, sealed.data(), static_cast<int>(sealed.size())) == 1) &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                            const_cast<uint8_t*>(tag.data())) == 1 &&
        EVP_DecryptFinal_ex(context, out + written, &tail) == 1 &&
        static_cast<std::size_t>(written + tail) == sealed.size();
    EVP_CIPHER_CTX_free(context);
    return ok;
}

}  // namespace openssl

}  // namespace kestrin

#pragma GCC diagnostic pop
