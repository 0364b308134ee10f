#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/Error.h"

namespace kestrin {

// The file of a fetched asset taken in beside the local file it replaces, so
// that the local file changes in one rename once the whole record has been
// accepted, and stays as it was when anything fails before. The copy is
// streamed (never whole in memory) into an owner-only temporary file named
// as atomic writes name theirs, which the folder's leftover sweep removes
// should the process stop before the rename. Move-only; a copy not put in
// place is removed when the object goes.
class SyncAssetFile {
public:
    // Copies `assetFile` next to `target` (the target's folder is made when
    // missing). Nothing, with an error, and nothing left behind when the
    // asset cannot be read or the copy cannot be written.
    static std::optional<SyncAssetFile> stage(const std::filesystem::path& assetFile,
                                              const std::filesystem::path& target, platform::Error* error = nullptr);

    SyncAssetFile(SyncAssetFile&& other) noexcept;
    SyncAssetFile& operator=(SyncAssetFile&& other) noexcept;
    SyncAssetFile(const SyncAssetFile&) = delete;
    SyncAssetFile& operator=(const SyncAssetFile&) = delete;
    ~SyncAssetFile();

    // Renames the copy over the target; false with an error (the target
    // keeps its content) when the rename fails.
    bool commit(platform::Error* error = nullptr);

private:
    SyncAssetFile(std::filesystem::path temporary, std::filesystem::path target)
        : temporary_(std::move(temporary)), target_(std::move(target)) {}
    void discard();

    std::filesystem::path temporary_;
    std::filesystem::path target_;
};

}  // namespace kestrin
