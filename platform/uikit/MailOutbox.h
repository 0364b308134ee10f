#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/uikit/ComposedMail.h"

namespace platform {

// The device's outbox: sent mails become .eml files (MIME, attachments in
// base64) in the "Outbox" folder of the device folder, written atomically and
// readable by the owner only. Line breaks in header values are dropped, so that
// a recipient or subject cannot add headers of its own.
class MailOutbox {
public:
    static std::filesystem::path folder();
    // Writes the mail; answers its path, or nullopt with the error.
    static std::optional<std::filesystem::path> write(const ComposedMail& mail, Error* error = nullptr);
    // The mail as MIME text (CRLF line ends).
    static std::string mimeText(const ComposedMail& mail, const std::string& boundary);
};

}  // namespace platform
