#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

namespace platform {

// The contents of the service's files, kept once per content and named by
// its SHA-256 (64 lower-case hexadecimal digits) under `folder`. A content
// appears under its name only once complete; files are owner-only. Contents
// are streamed, never held whole in memory. Safe on any thread and between
// processes.
class UbiquityContentStore {
public:
    // The largest file the service takes.
    static constexpr int64_t kMaxFileBytes = 4LL * 1024 * 1024 * 1024;

    explicit UbiquityContentStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    struct Stored {
        std::string hash;
        int64_t size = 0;
    };
    // Copies the file in, hashing it on the way (unless that content is kept
    // already). UbiquityErrorTooLarge over the limit, a POSIX error when it
    // cannot be read or written.
    std::optional<Stored> store(const std::filesystem::path& file, Error* error = nullptr) const;
    // Copies the content into a new owner-only file `destination` (which must
    // not exist); its size must be `size`. UbiquityErrorNotFound when it is
    // not kept; a partial copy is removed.
    bool checkOut(const std::string& hash, int64_t size, const std::filesystem::path& destination,
                  Error* error = nullptr) const;
    // The SHA-256 of a file, streamed; nullopt when it cannot be read or is
    // over the limit.
    static std::optional<Stored> hashOfFile(const std::filesystem::path& file);
    // Whether a text is a content name (from the journal: outside input).
    static bool isHash(std::string_view text);

    std::filesystem::path pathOf(const std::string& hash) const { return folder_ / hash.substr(0, 2) / hash; }

private:
    std::filesystem::path folder_;
};

}  // namespace platform
