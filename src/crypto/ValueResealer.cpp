#include "crypto/ValueResealer.h"

#include "crypto/ChunkedCipher.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"

namespace kestrin {

namespace {

constexpr std::size_t kResealBlock = OpenSSLCipher::kBlockSize;

chunked::FormedKey formed(const SecureBytes& key) { return chunked::FormedKey(key.data(), OpenSSLCipher::kKeySize); }

SecureBytes formKey(std::span<const uint8_t> key) {
    SecureBytes form(OpenSSLCipher::kKeySize);
    Crypto::formatDataKey(key, std::span<uint8_t, OpenSSLCipher::kKeySize>(form.data(), OpenSSLCipher::kKeySize));
    return form;
}

}  // namespace

ValueResealer::ValueResealer(std::span<const uint8_t> oldKey, std::span<const uint8_t> newKey)
    : oldForm_(formKey(oldKey)), newForm_(formKey(newKey)) {
    ready_ = opener_.initBlocks(CipherOperation::Decrypt, formed(oldForm_)) &&
             sealer_.initBlocks(CipherOperation::Encrypt, formed(newForm_));
}

ValueResealer::~ValueResealer() = default;  // the formed keys wipe themselves, the library its schedules

ValueResealer::Outcome ValueResealer::reseal(std::span<const uint8_t> sealed, platform::Bytes& out) {
    if (!ready_) return Outcome::Failed;
    if (sealed.empty() || sealed.size() % kResealBlock != 0) return Outcome::NotOpened;
    if (sealed.size() > chunked::kShortLimit) return resealLong(sealed, out);

    // Every block deciphered on its own in one pass, then chained and its
    // padding checked: the same clear bytes as a CBC pass from a zero IV.
    uint8_t plain[chunked::kShortLimit + kResealBlock];
    std::size_t produced = 0;
    if (!opener_.process(sealed.data(), sealed.size(), plain, &produced) || produced != sealed.size()) {
        secureZero(plain, sealed.size());
        return Outcome::Failed;
    }
    const std::ptrdiff_t clear = chunked::unchainShortBlocks(sealed, plain);
    Outcome outcome = Outcome::Resealed;
    if (clear < 0)
        outcome = Outcome::NotOpened;
    else if (clear == 0 || !DataKeyFactory::isDataConsistent({plain, static_cast<std::size_t>(clear)}))
        outcome = Outcome::NotText;
    else if (!sealShort(plain, static_cast<std::size_t>(clear), out))
        outcome = Outcome::Failed;
    // Sealing again wrote at most one block past the sealed length.
    secureZero(plain, sealed.size() + kResealBlock);
    return outcome;
}

// CBC from a zero IV with PKCS#7 padding, block by block in the caller's
// buffer (which has room for the padding): each block is mixed with the
// cipher block before it and enciphered in place.
bool ValueResealer::sealShort(uint8_t* clear, std::size_t length, platform::Bytes& out) {
    const uint8_t pad = static_cast<uint8_t>(kResealBlock - length % kResealBlock);
    const std::size_t total = length + pad;
    for (std::size_t i = length; i < total; ++i) clear[i] = pad;
    for (std::size_t offset = 0; offset < total; offset += kResealBlock) {
        uint8_t* block = clear + offset;
        if (offset) {
            const uint8_t* previous = clear + offset - kResealBlock;
            for (std::size_t i = 0; i < kResealBlock; ++i) block[i] ^= previous[i];
        }
        std::size_t produced = 0;
        if (!sealer_.process(block, kResealBlock, block, &produced) || produced != kResealBlock) return false;
    }
    out.assign(clear, clear + total);
    return true;
}

// Values beyond the short limit: opened and sealed in one buffer by the
// general in-place cipher with the formed keys.
ValueResealer::Outcome ValueResealer::resealLong(std::span<const uint8_t> sealed, platform::Bytes& out) {
    platform::Bytes work;
    work.reserve(sealed.size() + kResealBlock);  // sealing again fits without a reallocation
    work.assign(sealed.begin(), sealed.end());
    if (!chunked::cipherInPlace<OpenSSLCipher>(work, formed(oldForm_), CipherOperation::Decrypt))
        return Outcome::NotOpened;
    Outcome outcome = Outcome::Resealed;
    if (work.empty() || !DataKeyFactory::isDataConsistent(work))
        outcome = Outcome::NotText;
    else if (!chunked::cipherInPlace<OpenSSLCipher>(work, formed(newForm_), CipherOperation::Encrypt))
        outcome = Outcome::Failed;
    if (outcome != Outcome::Resealed) {
        secureZero(work.data(), work.size());
        return outcome;
    }
    out = std::move(work);
    return outcome;
}

}  // namespace kestrin
