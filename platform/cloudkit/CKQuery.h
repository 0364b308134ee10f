#pragma once

#include <optional>
#include <string>

namespace platform {

// A query of the records of one type (of every type when the type is empty):
// all of them, or those whose text field `key` equals `value` (an indexed
// lookup, for text of up to 256 bytes; the first query on a field indexes it). Matches come in the order of their
// last change.
class CKQuery {
public:
    struct FieldEquals {
        std::string key;
        std::string value;
    };

    explicit CKQuery(std::string recordType, std::optional<FieldEquals> predicate = std::nullopt)
        : recordType_(std::move(recordType)), predicate_(std::move(predicate)) {}

    const std::string& recordType() const { return recordType_; }
    const std::optional<FieldEquals>& predicate() const { return predicate_; }

private:
    std::string recordType_;
    std::optional<FieldEquals> predicate_;
};

}  // namespace platform
