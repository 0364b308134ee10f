#include "crypto/ShortValueBatch.h"

#include "crypto/ChunkedCipher.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"

namespace kestrin {

namespace {

bool takenInBulk(size_t length) {
    return length > 0 && length % chunked::kBlockSize == 0 && length <= chunked::kShortLimit;
}

}  // namespace

ShortValueBatch::ShortValueBatch(std::string deviceID, const DataKeyFactory& keys)
    : deviceID_(std::move(deviceID)), keys_(keys) {}

ShortValueBatch::~ShortValueBatch() { clear(); }

void ShortValueBatch::clear() {
    secureZero(clear_.data(), clear_.size());
    for (auto& text : others_) secureZero(text.data(), text.size());
    clear_.clear();
    others_.clear();
    bulk_.clear();
    sealed_.clear();
    values_.clear();
}

size_t ShortValueBatch::add(std::span<const uint8_t> sealed) {
    Entry value;
    value.length = sealed.size();
    value.alone = !takenInBulk(sealed.size());
    auto& store = value.alone ? sealed_ : bulk_;
    value.offset = store.size();
    store.insert(store.end(), sealed.begin(), sealed.end());
    values_.push_back(value);
    return values_.size() - 1;
}

void ShortValueBatch::decrypt() {
    // Values of whole blocks within the short limit are deciphered in one pass.
    clear_.assign(bulk_.size() + chunked::kBlockSize, 0);
    const bool deciphered = !bulk_.empty() && keys_.decipherBlocksWithDataKeyForDevice(bulk_, deviceID_, clear_.data());
    size_t alone = 0;
    for (const Entry& value : values_) alone += value.alone || !deciphered ? 1 : 0;
    // Each text decrypted alone is made in its own place (room is kept for all
    // of them), so no clear copy is left behind by a move.
    others_.reserve(alone);
    for (Entry& value : values_) {
        const std::span<const uint8_t> sealed((value.alone ? sealed_ : bulk_).data() + value.offset, value.length);
        if (!value.alone && deciphered) {
            value.clearLength = chunked::unchainShortBlocks(sealed, clear_.data() + value.offset);
            continue;
        }
        // One by one: long values, the configuration key, or a pass that could not run.
        std::string& text = others_.emplace_back();
        value.alone = true;
        value.offset = others_.size() - 1;
        value.clearLength = keys_.decryptTextWithDataKeyForDevice(sealed, deviceID_, text)
                                ? static_cast<std::ptrdiff_t>(text.size())
                                : -1;
    }
    // The sealed copies are done with; their room stays for the next values.
    bulk_.clear();
    sealed_.clear();
}

std::optional<std::string_view> ShortValueBatch::clearValue(size_t index) const {
    if (index >= values_.size() || values_[index].clearLength < 0) return std::nullopt;
    const Entry& value = values_[index];
    const auto length = static_cast<size_t>(value.clearLength);
    if (value.alone) return std::string_view(others_[value.offset].data(), length);
    return std::string_view(reinterpret_cast<const char*>(clear_.data()) + value.offset, length);
}

}  // namespace kestrin
