#pragma once

#include <cstddef>
#include <optional>

#include "platform/cloudkit/CKSubscription.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform {

// The payload of a push that tells a device of a change in a zone it
// subscribed to: {"aps": {"alert": body, "sound": name} (those set),
// "ck": {"sid": subscription identifier, "fet": {"zid": zone name}}}. The
// bytes lie in a folder other processes write, so reading checks their size
// and shape.
class CKPushPayload {
public:
    static constexpr size_t kMaxBytes = 16 * 1024;

    static Value make(const CKSubscription& subscription);
    static Bytes encode(const Value& payload);
    // The payload, or nullopt with the error for bytes of another shape.
    static std::optional<Value> read(const Bytes& bytes, Error* error = nullptr);
};

}  // namespace platform
