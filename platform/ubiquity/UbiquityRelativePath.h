#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A file's place in the cloud document container, relative to its root, as
// the journals and the service keep it: components joined by "/". Every such
// path that comes from a journal or the service is outside input and passes
// here before it touches the disk.
class UbiquityRelativePath {
public:
    static constexpr size_t kMaxComponentBytes = 255;
    static constexpr size_t kMaxPathBytes = 1024;
    static constexpr size_t kMaxDepth = 32;

    // The path in its one written form ("a/b/c"), or nullopt when refused:
    // empty, absolute, a "..", "." or empty component, a hidden component
    // (starting with "."), a NUL or control character, a temporary name of an
    // atomic write, or over the limits above.
    static std::optional<std::string> normalised(std::string_view text);
    // Whether a file of that name takes part in synchronisation: not hidden
    // (versions and lock files are), not a temporary file of an atomic write.
    static bool isSyncedName(std::string_view name);
    // The relative path of `url` inside `root`, compared by components;
    // nullopt outside the root or when refused.
    static std::optional<std::string> relativeTo(const std::filesystem::path& root, const std::filesystem::path& url);
    // The file under `root` for a relative path; nullopt when the path is
    // refused or when a folder on the way is a symbolic link (which could
    // lead out of the container).
    static std::optional<std::filesystem::path> resolve(const std::filesystem::path& root, std::string_view relative);
};

}  // namespace platform
