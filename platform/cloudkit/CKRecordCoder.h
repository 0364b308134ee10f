#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/cloudkit/CKRecord.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

// The stored form of a record's fields: a binary property list whose
// dictionary maps each field name to its value; an asset is kept as
// {"asset": content hash, "size": bytes}, a reference as {"reference": record
// name, "action": 0 or 1}. The bytes come back from the shared cloud folder,
// so reading them checks every type and bound and never trusts them.
class CKRecordCoder {
public:
    // A record's fields may take at most this much once encoded.
    static constexpr size_t kMaxFieldBytes = 1024 * 1024;

    struct StoredAsset {
        std::string hash;
        int64_t size = 0;
    };

    // The fields of `record`, with the stored asset of every asset field (by
    // field name; an asset field without one is left out).
    static Value encodeFields(const CKRecord& record, const std::map<std::string, StoredAsset>& assets);
    static Bytes encode(const Value& fields);

    // The fields dictionary of stored bytes; nullopt with the error when the
    // bytes are no dictionary of known field forms.
    static std::optional<Value> decode(const Bytes& bytes, Error* error = nullptr);

    // Turns a stored asset into the asset handed to the caller (a temporary
    // file), or nullopt to leave the field out.
    using AssetCheckOut = std::function<std::optional<CKAsset>(const StoredAsset&)>;
    // Sets on `record` the decoded fields named in `desiredKeys` (all when
    // absent). Answers false when a field has an unknown form.
    static bool applyFields(CKRecord& record, const Value& fields,
                            const std::optional<std::set<std::string>>& desiredKeys, const AssetCheckOut& checkOut);

    // The stored asset a field value describes, if it is one.
    static std::optional<StoredAsset> storedAsset(const Value& field);
};

}  // namespace platform
