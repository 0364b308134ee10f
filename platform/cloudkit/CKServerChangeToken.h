#pragma once

#include "platform/foundation/Bytes.h"

namespace platform {

// An opaque position in the change history of a zone, handed out by a change
// fetch and given back to the next one. Only the service reads its bytes;
// callers store and compare them.
class CKServerChangeToken {
public:
    CKServerChangeToken() = default;
    explicit CKServerChangeToken(Bytes data) : data_(std::move(data)) {}

    const Bytes& data() const { return data_; }

    bool operator==(const CKServerChangeToken&) const = default;

private:
    Bytes data_;
};

}  // namespace platform
