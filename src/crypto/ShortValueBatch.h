#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Short values sealed with one device's data key, deciphered together: they
// are added one by one, then all blocks go through the device's prepared
// cipher in one pass, and each value reads back as
// DataKeyFactory::decryptTextWithDataKeyForDevice gives it. Values it cannot
// take in bulk (long ones, the configuration device) are decrypted one by one.
// The clear bytes are wiped when the batch goes or is cleared; a cleared
// batch keeps its room, so a reader that deciphers many values pass after
// pass reuses the same memory. Not copyable.
class DataKeyFactory;

class ShortValueBatch {
public:
    // Values sealed for `deviceID` with its key in `keys`, which must outlive the batch.
    ShortValueBatch(std::string deviceID, const DataKeyFactory& keys);
    ~ShortValueBatch();
    ShortValueBatch(const ShortValueBatch&) = delete;
    ShortValueBatch& operator=(const ShortValueBatch&) = delete;

    // Adds a sealed value (copied); answers its index.
    size_t add(std::span<const uint8_t> sealed);
    // Decrypts every value added.
    void decrypt();
    // Values added since the batch was made or cleared.
    size_t count() const { return values_.size(); }
    // Forgets every value, its clear bytes wiped; indexes start again at 0.
    void clear();
    // After decrypt: value i's clear bytes, or nullopt when it did not decrypt.
    // Valid while the batch lives.
    std::optional<std::string_view> clearValue(size_t index) const;

private:
    struct Entry {
        size_t offset = 0;  // into bulk_ and clear_, or sealed_ and then others_ when alone
        size_t length = 0;  // sealed length
        std::ptrdiff_t clearLength = -1;
        bool alone = false;  // decrypted one by one
    };
    std::string deviceID_;
    const DataKeyFactory& keys_;
    std::vector<uint8_t> bulk_;    // values taken in one pass, one after another
    std::vector<uint8_t> sealed_;  // the others
    std::vector<uint8_t> clear_;   // bulk_ deciphered
    std::vector<Entry> values_;
    std::vector<std::string> others_;  // clear texts of values decrypted one by one
};

}  // namespace kestrin
