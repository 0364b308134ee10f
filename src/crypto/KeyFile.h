#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

// The storage of a key file: an XML property list whose top level is a
// dictionary, saved so that a failure never loses the previous file.
class KeyFile {
public:
    // Writes the bytes to the path; the product writes atomically (temporary
    // file and rename). Tests put a failing writer in its place.
    using Writer = std::function<bool(const std::filesystem::path&, const platform::Bytes&, platform::Error*)>;

    static Writer atomicWriter();

    // The top-level dictionary, or nullopt when the file is missing, unreadable
    // or not a dictionary.
    static std::optional<platform::Value::Dictionary> readDictionary(const std::filesystem::path& path);

    // Saves the dictionary at `path`. The previous file is first kept beside it
    // as "<path>~temp"; failing that, NO with the file system's error and the
    // previous file untouched. Then the key directory is made and the file
    // written. On success the "~temp" copy is removed and the file protected.
    // On failure the "~temp" copy is put back over the path and the error is
    // code 8, or code 9 when it cannot be put back (also when there was none).
    static bool save(const platform::Value::Dictionary& dictionary, const std::filesystem::path& path,
                     const Writer& writer, platform::Error* error);

    // "<path>~temp".
    static std::filesystem::path temporaryPath(const std::filesystem::path& path);
};

}  // namespace kestrin
