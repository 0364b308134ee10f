#pragma once

#include <filesystem>
#include <memory>

#include "crypto/KeyFile.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"

namespace kestrin {

// The file system a vault writes its files through. A write puts the whole
// new content in place or leaves the previous one (temporary file, sync,
// rename), owner-only (0600), and answers NO with an error otherwise. Tests
// put one in its place that fails on command.
class VaultFileSystem {
public:
    virtual ~VaultFileSystem() = default;

    // Replaces the file at `path` with `bytes` atomically.
    [[nodiscard]] virtual bool writeAtomically(const std::filesystem::path& path, const platform::Bytes& bytes,
                                               platform::Error* error) = 0;

    // The device's own file system (NSFileManager).
    static std::shared_ptr<VaultFileSystem> device();

    // A key file writer that writes through `fileSystem`, which it keeps alive.
    static KeyFile::Writer keyFileWriter(std::shared_ptr<VaultFileSystem> fileSystem);
};

}  // namespace kestrin
