#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/cloudkit/CKAsset.h"
#include "platform/cloudkit/CKRecordCoder.h"
#include "platform/foundation/Error.h"

namespace platform {

// The files of records, kept once per content (named by their SHA-256) in
// the shared cloud folder. Files are streamed in and out in small blocks,
// never held whole in memory; every file is owner-only and appears under its
// final name only once complete.
class CKAssetStore {
public:
    explicit CKAssetStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Copies the file in (unless that content is already kept). Fails with
    // "CKErrorDomain" 27 when it is larger than `maxBytes`, 12 when it cannot
    // be read.
    std::optional<CKRecordCoder::StoredAsset> store(const std::filesystem::path& file, int64_t maxBytes,
                                                    Error* error = nullptr) const;
    // A fresh copy of a kept file in `folder`, which the receiver moves or
    // removes; nullopt with why when the content is not kept, is kept with
    // another size than the record gives, or the copy fails.
    std::optional<CKAsset> checkOut(const CKRecordCoder::StoredAsset& asset, const std::filesystem::path& folder,
                                    Error* error = nullptr) const;

    std::filesystem::path pathOf(const std::string& hash) const { return folder_ / hash.substr(0, 2) / hash; }

private:
    std::filesystem::path folder_;
};

}  // namespace platform
