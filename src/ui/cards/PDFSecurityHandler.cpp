/*
 * Builds the key material of an AES-256 encrypted PDF and encrypts its strings. make draws a
 * random file key and salts, then derives four hashes with passwordHash: two to check a password
 * and two to seal the file key. The owner's hashes take in the finished 48-byte user value, so the
 * user part has to come first. encryptDictionary prints the results as hex, and encryptString uses
 * the file key directly, with a new random IV per call.
 */
#include "ui/cards/PDFSecurityHandler.h"

#include <cstring>
#include <vector>

#include "crypto/OpenSSLCipher.h"

namespace kestrin {

namespace {

// The span points into the caller's string, which must outlive it. The cut counts bytes, so it may
// fall inside a multi-byte UTF-8 character.
std::span<const uint8_t> bytesOf(const std::string& text) {
    const size_t size = std::min(text.size(), PDFSecurityHandler::kMaxPasswordBytes);
    return {reinterpret_cast<const uint8_t*>(text.data()), size};
}

std::string hex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "<";
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text + ">";
}

// AES-256-CBC of whole blocks under `key` with a zero IV, no padding.
bool sealBlocks(std::span<const uint8_t, 32> key, std::span<const uint8_t> in, uint8_t* out) {
    OpenSSLCipher cipher;
    size_t written = 0;
    size_t tail = 0;
    // Without padding the output is as long as the input, so a 32-byte file key fills a 32-byte
    // entry; the sum check catches a cipher that wrote less.
    return cipher.init(CipherOperation::Encrypt, key, nullptr, false) &&
           cipher.process(in.data(), in.size(), out, &written) && cipher.finish(out + written, &tail) &&
           written + tail == in.size();
}

}  // namespace

std::array<uint8_t, 32> PDFSecurityHandler::passwordHash(std::span<const uint8_t> password,
                                                         std::span<const uint8_t> salt,
                                                         std::span<const uint8_t> extra) {
    std::vector<uint8_t> start(password.begin(), password.end());
    start.insert(start.end(), salt.begin(), salt.end());
    start.insert(start.end(), extra.begin(), extra.end());
    const auto first = openssl::sha256(start);
    secureZero(start.data(), start.size());
    // K grows to 48 or 64 bytes when a round picks SHA-384 or SHA-512.
    std::array<uint8_t, 64> k{};
    size_t kSize = first.size();
    std::memcpy(k.data(), first.data(), kSize);
    std::vector<uint8_t> k1;
    std::vector<uint8_t> e;
    for (int round = 1;; ++round) {
        // One unit is password, K and extra in a row. An 8-byte password with a 32-byte K and no
        // extra gives 40 bytes, and 64 copies give 2560, or 160 AES blocks.
        const size_t unit = password.size() + kSize + extra.size();
        k1.resize(unit * 64);
        for (size_t i = 0; i < 64; ++i) {
            uint8_t* at = k1.data() + i * unit;
            std::memcpy(at, password.data(), password.size());
            std::memcpy(at + password.size(), k.data(), kSize);
            if (!extra.empty()) std::memcpy(at + password.size() + kSize, extra.data(), extra.size());
        }
        e.resize(k1.size());
        // Sixty-four copies make whole blocks whatever the length of one.
        if (!openssl::aes128CbcEncryptBlocks(std::span<const uint8_t, 16>(k.data(), 16),
                                             std::span<const uint8_t, 16>(k.data() + 16, 16), k1, e.data())) {
            k.fill(0);
            break;
        }
        // The sum stands in for the first 16 bytes read as one big-endian number: 256 leaves 1
        // when divided by 3, so both leave the same remainder. Bytes 1 and 2 make the number 258
        // or the sum 3, and both give 0.
        unsigned sum = 0;
        for (size_t i = 0; i < 16; ++i) sum += e[i];
        switch (sum % 3) {
            case 0: {
                const auto next = openssl::sha256(e);
                // kSize changes with the hash, and the next round's unit follows it. Bytes of a
                // longer earlier K beyond kSize stay in the array but are not read.
                std::memcpy(k.data(), next.data(), kSize = next.size());
                break;
            }
            case 1: {
                const auto next = openssl::sha384(e);
                std::memcpy(k.data(), next.data(), kSize = next.size());
                break;
            }
            default: {
                const auto next = openssl::sha512(e);
                std::memcpy(k.data(), next.data(), kSize = next.size());
                break;
            }
        }
        // At least 64 rounds run. Round 64 stops on a last byte of 32 or less, round 65 on 33 or
        // less, and round 287 accepts 255, so the loop ends there at the latest.
        if (round >= 64 && e.back() <= static_cast<unsigned>(round - 32)) break;
    }
    secureZero(k1.data(), k1.size());
    secureZero(e.data(), e.size());
    std::array<uint8_t, 32> hash{};
    std::memcpy(hash.data(), k.data(), hash.size());
    secureZero(k.data(), k.size());
    return hash;
}

std::optional<PDFSecurityHandler> PDFSecurityHandler::make(const std::string& userPassword,
                                                          const std::string& ownerPassword) {
    PDFSecurityHandler handler;
    handler.fileKey_ = SecureBytes(32);
    // Validation and key salts of the user, then of the owner, and the perms' random tail.
    std::array<uint8_t, 36> salts{};
    if (!openssl::randomBytes(handler.fileKey_.mutableSpan()) || !openssl::randomBytes(salts)) return std::nullopt;
    const auto user = bytesOf(userPassword);
    const auto owner = bytesOf(ownerPassword);
    const std::span<const uint8_t> userValidation(salts.data(), 8), userKeySalt(salts.data() + 8, 8);
    const std::span<const uint8_t> ownerValidation(salts.data() + 16, 8), ownerKeySalt(salts.data() + 24, 8);

    auto hash = passwordHash(user, userValidation, {});
    std::memcpy(handler.user_.data(), hash.data(), 32);
    // The two salts follow the hash in clear, 32 + 8 + 8 = 48 bytes, because a reader needs them
    // to repeat the hashes.
    std::memcpy(handler.user_.data() + 32, salts.data(), 16);
    hash = passwordHash(user, userKeySalt, {});
    bool sealed = sealBlocks(hash, handler.fileKey_.span(), handler.userKey_.data());

    hash = passwordHash(owner, ownerValidation, handler.user_);
    std::memcpy(handler.owner_.data(), hash.data(), 32);
    std::memcpy(handler.owner_.data() + 32, salts.data() + 16, 16);
    hash = passwordHash(owner, ownerKeySalt, handler.user_);
    sealed = sealed && sealBlocks(hash, handler.fileKey_.span(), handler.ownerKey_.data());
    secureZero(hash.data(), hash.size());

    // P (little-endian), four 0xFF, metadata encrypted ('T'), "adb", four random bytes.
    std::array<uint8_t, 16> perms{};
    const auto p = static_cast<uint32_t>(kPermissions);
    // Low byte first: -4 is 0xFFFFFFFC, so the block begins FC FF FF FF.
    for (int i = 0; i < 4; ++i) perms[static_cast<size_t>(i)] = static_cast<uint8_t>(p >> (8 * i));
    for (size_t i = 4; i < 8; ++i) perms[i] = 0xFF;
    perms[8] = 'T';
    perms[9] = 'a';
    perms[10] = 'd';
    perms[11] = 'b';
    std::memcpy(perms.data() + 12, salts.data() + 32, 4);
    OpenSSLCipher block;
    size_t written = 0;
    sealed = sealed &&
             block.initBlocks(CipherOperation::Encrypt, std::span<const uint8_t, 32>(handler.fileKey_.data(), 32)) &&
             block.process(perms.data(), perms.size(), handler.perms_.data(), &written) && written == perms.size();
    secureZero(salts.data(), salts.size());
    if (!sealed) return std::nullopt;
    return handler;
}

std::string PDFSecurityHandler::encryptDictionary() const {
    // /Length counts bits in the outer dictionary (256) and bytes in the crypt filter (32).
    // Strings and streams name the same filter, StdCF.
    return "<< /Filter /Standard /V 5 /R 6 /Length 256 /P " + std::to_string(kPermissions) +
           " /EncryptMetadata true /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >>"
           " /StmF /StdCF /StrF /StdCF /O " +
           hex(owner_) + " /U " + hex(user_) + " /OE " + hex(ownerKey_) + " /UE " + hex(userKey_) + " /Perms " +
           hex(perms_) + " >>";
}

std::optional<std::string> PDFSecurityHandler::encryptString(std::string_view clear) const {
    // An IV of 16 bytes, then the padded data: padding adds 1 to 16 bytes, so 5 bytes give 32 in
    // total and 16 bytes give 48.
    std::string out(16 + (clear.size() / 16 + 1) * 16, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    if (!openssl::randomBytes(std::span<uint8_t>(bytes, 16))) return std::nullopt;
    OpenSSLCipher cipher;
    size_t written = 0;
    size_t tail = 0;
    if (!cipher.init(CipherOperation::Encrypt, std::span<const uint8_t, 32>(fileKey_.data(), 32), bytes, true) ||
        !cipher.process(reinterpret_cast<const uint8_t*>(clear.data()), clear.size(), bytes + 16, &written) ||
        !cipher.finish(bytes + 16 + written, &tail) || 16 + written + tail != out.size())
        return std::nullopt;
    return out;
}

}  // namespace kestrin
