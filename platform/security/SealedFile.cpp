/*
 * Encrypts and decrypts whole files with one key kept in the device folder. A sealed file is laid
 * out as magic, nonce, ciphertext and tag, and both directions compute their offsets from the same
 * size constants, so a change to one must be matched in the other. Reading and writing both load
 * the key first, which creates it on first use. Failures are reported as nullopt or false, without
 * a reason.
 */
#include "platform/security/SealedFile.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"

namespace platform {
namespace {

constexpr char kMagic[4] = {'K', 'S', 'F', '1'};
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

// Wipes the key bytes when done with them.
struct SealingKey {
    uint8_t bytes[kKeySize] = {};
    ~SealingKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

std::filesystem::path keyPath() { return DeviceFolder::home() / "Private Settings" / "sealing.key"; }

// Reads the device's sealing key, making it once. Creation is exclusive (a
// hard link of a finished temporary file), so two processes starting together
// agree on one key.
bool loadKey(SealingKey& key) {
    const auto path = keyPath();
    // The first pass may find no key and create one; the second reads back whatever key ended up
    // at the path, our own or another process's.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (auto bytes = NSFileManager::contentsAtPath(path)) {
            // A key file of the wrong size is an error and is not replaced, since files sealed
            // under the old key could then no longer be opened.
            const bool ok = bytes->size() == kKeySize;
            if (ok) std::copy(bytes->begin(), bytes->end(), key.bytes);
            OPENSSL_cleanse(bytes->data(), bytes->size());
            return ok;
        }
        NSFileManager::createDirectoryAtPath(path.parent_path());
        NSFileManager::setProtection(path.parent_path(), NSFileManager::Protection::Complete);
        Bytes fresh(kKeySize);
        if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) return false;
        // The process id keeps two processes from writing the same temporary file.
        const auto temporary = path.parent_path() / (".sealing.key." + std::to_string(::getpid()));
        const bool written = NSFileManager::writeAtomically(temporary, fresh);
        OPENSSL_cleanse(fresh.data(), fresh.size());
        if (!written) return false;
        ::link(temporary.c_str(), path.c_str());  // EEXIST: another process won; read theirs
        ::unlink(temporary.c_str());
    }
    return false;
}

}  // namespace

std::optional<Bytes> SealedFile::read(const std::filesystem::path& path) {
    auto sealed = NSFileManager::contentsAtPath(path);
    // The smallest valid file holds an empty body: 4 + 12 + 16 = 32 bytes. This check also keeps
    // the bodySize subtraction below from wrapping around.
    if (!sealed || sealed->size() < sizeof kMagic + kNonceSize + kTagSize ||
        !std::equal(kMagic, kMagic + sizeof kMagic, sealed->begin()))
        return std::nullopt;
    SealingKey key;
    if (!loadKey(key)) return std::nullopt;
    const uint8_t* nonce = sealed->data() + sizeof kMagic;
    const uint8_t* body = nonce + kNonceSize;
    const size_t bodySize = sealed->size() - sizeof kMagic - kNonceSize - kTagSize;
    Bytes tag(sealed->end() - kTagSize, sealed->end());

    Context ctx(EVP_CIPHER_CTX_new());
    // GCM adds no padding, so the extra 16 bytes are only slack, cut off by the resize at the end.
    Bytes clear(bodySize + 16);
    int length = 0, finalLength = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), clear.data(), &length, body, static_cast<int>(bodySize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), clear.data() + length, &finalLength) != 1) {
        // The tag is verified only in the final step, so the buffer may already hold unverified
        // plaintext, which is wiped and not returned.
        OPENSSL_cleanse(clear.data(), clear.size());
        return std::nullopt;
    }
    clear.resize(static_cast<size_t>(length + finalLength));
    return clear;
}

bool SealedFile::write(const std::filesystem::path& path, const Bytes& clear) {
    SealingKey key;
    if (!loadKey(key)) return false;
    Bytes sealed(kMagic, kMagic + sizeof kMagic);
    sealed.resize(sizeof kMagic + kNonceSize + clear.size() + 16 + kTagSize);
    uint8_t* nonce = sealed.data() + sizeof kMagic;
    // Each write draws a new nonce, because repeating one under the same key breaks GCM.
    if (RAND_bytes(nonce, kNonceSize) != 1) return false;
    Context ctx(EVP_CIPHER_CTX_new());
    int length = 0, finalLength = 0;
    uint8_t* body = nonce + kNonceSize;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), body, &length, clear.data(), static_cast<int>(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), body + length, &finalLength) != 1)
        return false;
    const size_t bodySize = static_cast<size_t>(length + finalLength);
    // The tag goes directly after the ciphertext, and it exists only once the final step has run.
    sealed.resize(sizeof kMagic + kNonceSize + bodySize + kTagSize);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, sealed.data() + sizeof kMagic + kNonceSize + bodySize) != 1)
        return false;
    return NSFileManager::writeAtomically(path, sealed);
}

}  // namespace platform
