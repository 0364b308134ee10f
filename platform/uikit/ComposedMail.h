#pragma once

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
    };
    std::vector<Attachment> attachments;
};

}  // namespace platform
