#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cloudkit/CKServerChangeToken.h"

namespace platform {

// What a change token names: one life of a zone (a zone deleted and made
// again starts a new one) and a position in its change log. Callers see only
// the bytes; the service reads them back here, from any bytes at all.
class CKChangeTokenCoder {
public:
    struct Position {
        std::string incarnation;  // 32 lower-case hexadecimal digits
        int64_t sequence = 0;     // the last change the holder has seen
        bool operator==(const Position&) const = default;
    };

    static CKServerChangeToken encode(const Position& position);
    // nullopt for bytes that are not a token of the service.
    static std::optional<Position> decode(const CKServerChangeToken& token);
};

}  // namespace platform
