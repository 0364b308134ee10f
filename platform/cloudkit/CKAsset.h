#pragma once

#include <filesystem>

namespace platform {

// A file attached to a record. On a record to be saved it names the local
// file whose bytes are uploaded; on a fetched record it names a temporary
// file holding the downloaded bytes, which the receiver moves away (it is
// removed once the fetch that delivered it is over).
class CKAsset {
public:
    explicit CKAsset(std::filesystem::path fileURL) : fileURL_(std::move(fileURL)) {}

    const std::filesystem::path& fileURL() const { return fileURL_; }

    bool operator==(const CKAsset&) const = default;

private:
    std::filesystem::path fileURL_;
};

}  // namespace platform
