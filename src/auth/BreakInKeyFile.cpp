/*
 * Reads, checks and creates the break-in key file. The functions on bytes deal with the layout and
 * the sealing; those on paths add the size limit, the moving aside of unusable files and the
 * writing. Reading the public half needs no secret, while opening or creating a pair needs the
 * vault's data key.
 */
#include "auth/BreakInKeyFile.h"

#include <algorithm>
#include <array>

#include "crypto/SealedBox.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/log/DDLog.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using platform::NSFileManager;

constexpr std::array<uint8_t, 4> kKeyFileMagic{'K', 'B', 'K', '1'};
// The 4 magic bytes and the 32 of the public key make 36, so the sealed private key starts at
// offset 36.
constexpr std::size_t kKeyFileHeaderSize = kKeyFileMagic.size() + SealedBox::kKeySize;
// A key file is a few dozen bytes; anything much larger is not one.
constexpr std::size_t kMaxKeyFileBytes = 4096;

std::optional<platform::Bytes> readKeyFileBytes(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // The size is checked before the contents are read, so an oversized file is not loaded into
    // memory. A missing file sets the error code and ends here too.
    if (ec || size > kMaxKeyFileBytes) return std::nullopt;
    return NSFileManager::contentsAtPath(file);
}

}  // namespace

// The length test runs first and keeps the magic comparison and the key copy within the bytes.
// Passing shows only the right form, not that the data key opens the rest.
std::optional<platform::Bytes> BreakInKeyFile::publicKeyOfBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() < kKeyFileHeaderSize + SealedBox::kSecretOverhead || bytes.size() > kMaxKeyFileBytes ||
        !std::equal(kKeyFileMagic.begin(), kKeyFileMagic.end(), bytes.begin()))
        return std::nullopt;
    return platform::Bytes(bytes.begin() + kKeyFileMagic.size(), bytes.begin() + kKeyFileHeaderSize);
}

std::optional<BreakInKeyFile::Pair> BreakInKeyFile::openBytes(std::span<const uint8_t> bytes,
                                                              std::span<const uint8_t> dataKey) {
    auto publicKey = publicKeyOfBytes(bytes);
    if (!publicKey) return std::nullopt;
    // The public key takes part in the opening, so a sealed part joined to another public key does
    // not open.
    auto privateKey = SealedBox::openWithSecret(bytes.subspan(kKeyFileHeaderSize), dataKey, *publicKey);
    if (!privateKey || privateKey->size() != SealedBox::kKeySize) return std::nullopt;
    // The public half in the clear must be the private half's: a replaced one
    // would have records sealed to a key that cannot open them.
    auto derived = SealedBox::publicKeyOf(privateKey->span());
    if (!derived || *derived != *publicKey) return std::nullopt;
    return Pair{std::move(*publicKey), std::move(*privateKey)};
}

std::optional<platform::Bytes> BreakInKeyFile::bytesOfPair(const Pair& pair, std::span<const uint8_t> dataKey) {
    // The reader expects the sealed part at a fixed offset, which a public key of another length
    // would shift.
    if (pair.publicKey.size() != SealedBox::kKeySize) return std::nullopt;
    auto sealed = SealedBox::sealWithSecret(pair.privateKey.span(), dataKey, pair.publicKey);
    if (!sealed) return std::nullopt;
    platform::Bytes bytes(kKeyFileMagic.begin(), kKeyFileMagic.end());
    bytes.insert(bytes.end(), pair.publicKey.begin(), pair.publicKey.end());
    bytes.insert(bytes.end(), sealed->begin(), sealed->end());
    return bytes;
}

std::optional<platform::Bytes> BreakInKeyFile::readPublicKey(const fs::path& file) {
    auto bytes = readKeyFileBytes(file);
    if (!bytes) return std::nullopt;
    return publicKeyOfBytes(*bytes);
}

std::optional<SecureBytes> BreakInKeyFile::openOrCreate(const fs::path& file, std::span<const uint8_t> dataKey) {
    // An empty data key is refused before the file is touched; otherwise a good file would fail to
    // open and be moved aside.
    if (dataKey.empty()) return std::nullopt;
    if (NSFileManager::fileExistsAtPath(file)) {
        // An unreadable file and one that does not open take the same way to the move below. A
        // wrong data key leads there as well, so callers must pass the vault's real one.
        if (auto bytes = readKeyFileBytes(file)) {
            if (auto pair = openBytes(*bytes, dataKey)) return std::move(pair->privateKey);
        }
        platform::Error error;
        auto aside = NSFileManager::moveItemAsideAtPath(file, &error);
        // Going on after a failed move would let the write below replace the old key, so the
        // method stops.
        if (!aside) {
            DDLogError("The break-in key cannot be opened and stays: {}", error.localizedDescription());
            return std::nullopt;
        }
        DDLogError("The break-in key cannot be opened; kept aside as {}", aside->filename().string());
    }
    auto made = SealedBox::newKeyPair();
    if (!made) return std::nullopt;
    Pair pair{std::move(made->publicKey), std::move(made->privateKey)};
    auto bytes = bytesOfPair(pair, dataKey);
    platform::Error error;
    // The private key is returned only once its file is written: records sealed to a pair that was
    // never stored could not be read later.
    if (!bytes || !NSFileManager::writeAtomically(file, *bytes, NSFileManager::Protection::Complete, &error)) {
        DDLogError("The break-in key cannot be written: {}", error.localizedDescription());
        return std::nullopt;
    }
    // An atomic write puts a new file at the path, so the backup exclusion is set after it.
    NSFileManager::setExcludedFromBackup(file, true);
    return std::move(pair.privateKey);
}

}  // namespace kestrin
