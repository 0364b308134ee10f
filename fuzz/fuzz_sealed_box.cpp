// Sealed break-in files and the break-in key file: opening never crashes and
// never answers bytes for a damaged input; what is sealed opens to itself.
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "auth/BreakInKeyFile.h"
#include "crypto/SealedBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestrin::SealedBox;
    static const std::vector<uint8_t> privateKey(SealedBox::kKeySize, 0x41);
    static const std::vector<uint8_t> dataKey(32, 0x5A);
    static const std::vector<uint8_t> role{'p', 'h', 'o', 't', 'o'};
    const auto input = kestrin::fuzz::bytesOf(data, size);

    if (auto opened = SealedBox::open(input, privateKey, role); opened && opened->size() + SealedBox::kPublicOverhead != size)
        std::abort();
    if (auto opened = SealedBox::openWithSecret(input, dataKey); opened && opened->size() + SealedBox::kSecretOverhead != size)
        std::abort();
    if (auto publicKey = kestrin::BreakInKeyFile::publicKeyOfBytes(input); publicKey && publicKey->size() != SealedBox::kKeySize)
        std::abort();
    if (auto pair = kestrin::BreakInKeyFile::openBytes(input, dataKey);
        pair && SealedBox::publicKeyOf(pair->privateKey.span()) != pair->publicKey)
        std::abort();

    // Round trip of the input as a record file's content.
    if (size <= 4096) {
        const auto publicKey = SealedBox::publicKeyOf(privateKey);
        const auto sealed = publicKey ? SealedBox::seal(input, *publicKey, role) : std::nullopt;
        if (!sealed) std::abort();
        const auto back = SealedBox::open(*sealed, privateKey, role);
        if (!back || std::vector<uint8_t>(back->data(), back->data() + back->size()) != input) std::abort();
    }
    return 0;
}
