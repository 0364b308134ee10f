#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "shell/RemoteMessage.h"

namespace kestrin {

// The maker's message document, read from the bytes of a download and
// checked whole: a JSON object whose "lastAppStoreBuildAvailable" is a text,
// whose "alert" and "alertBeta", when present, are message objects with
// booleans for "sendAlertToUsers" and "is_notification", an "id" that is an
// integer or a text of digits, a "url" that is an http or https address, and
// "localizedInfo" mapping language keys to objects of texts. Unknown keys are
// ignored; any field of the wrong type makes the whole document invalid.
class RemoteMessageDocument {
public:
    // Larger downloads are not read.
    static constexpr std::size_t kMaxBytes = 256 * 1024;
    // The error domain of documents refused, and its code.
    static constexpr const char* kErrorDomain = "RemoteMessageDocumentErrorDomain";
    static constexpr long kInvalidDocumentError = 1;

    // The document, or nullopt with an error naming the first fault.
    static std::optional<RemoteMessageDocument> parse(const platform::Bytes& data, platform::Error* error);

    // The number written by a text of 1 to 19 decimal digits that fits in 64
    // bits; nullopt for any other text.
    static std::optional<int64_t> digitsValue(const std::string& text);

    std::string lastAppStoreBuildAvailable;
    // The message for store builds and the one for beta builds.
    std::optional<RemoteMessage> alert;
    std::optional<RemoteMessage> alertBeta;
};

}  // namespace kestrin
