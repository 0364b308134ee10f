#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"

namespace platform {

// A composed mail as the mail composer hands it over.
struct ComposedMail {
    std::vector<std::string> toRecipients;
    std::vector<std::string> ccRecipients;
    std::vector<std::string> bccRecipients;
    std::string subject;
    std::string body;
    bool bodyIsHTML = false;
    struct Attachment {
        Bytes data;
        std::string mimeType;
        std::string fileName;
        // When set, the attachment's bytes are this file's, read in pieces
        // while the mail is written (`data` stays empty): a large file never
        // sits in memory whole.
        std::optional<std::filesystem::path> file = std::nullopt;
    };
    std::vector<Attachment> attachments;
};

}  // namespace platform
