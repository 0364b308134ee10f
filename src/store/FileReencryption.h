#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/foundation/Error.h"

namespace kestrin {

class PosixFile;

// Moves an encrypted file from one data key to another without ever holding
// or writing its clear content as a whole: each chunk is decrypted with the
// old key and encrypted again with the new one on its way to a temporary
// file beside the original, which is renamed over it at the end (owner-only
// access). Memory stays at a few chunks whatever the file's size.
class FileReencryption {
public:
    // No old key: the file is clear and is only encrypted. A file the old key
    // does not open (bad padding), or any I/O failure, leaves the original as
    // it was and answers NO with an NSPOSIXErrorDomain error (EBADMSG for the
    // key).
    static bool reencryptFileAtPath(const std::filesystem::path& path, std::optional<std::span<const uint8_t>> oldKey,
                                    std::span<const uint8_t> newKey, platform::Error* error);
    // The same into a new file at `destination` (created owner-only; an
    // existing one is an error, EEXIST); the original is left untouched. On
    // failure nothing is left at the destination.
    static bool reencryptFileToPath(const std::filesystem::path& path, const std::filesystem::path& destination,
                                    std::optional<std::span<const uint8_t>> oldKey, std::span<const uint8_t> newKey,
                                    platform::Error* error);

private:
    // Streams the re-encrypted content of `path` into `output`, synced (as the
    // file that becomes `target`) and closed.
    static bool reencryptInto(const std::filesystem::path& path, PosixFile& output,
                              const std::filesystem::path& target, std::optional<std::span<const uint8_t>> oldKey, std::span<const uint8_t> newKey,
                              platform::Error* error);
};

}  // namespace kestrin
