#pragma once

#include <cstdint>
#include <string>

namespace kestrin {

// The HTML body of the mail that a send asks the backend to write to each
// recipient. The placeholders "<objectId>" and "<mail>" stay as they are: the
// backend fills them per recipient. What the user typed (the message and the
// sender's name) is escaped, so it shows as text and never as markup. Pure.
class SharingMailBody {
public:
    static constexpr const char* kWebPage = "https://kestrin.example/openKestrin.html";
    static constexpr const char* kAppPage = "https://kestrin.example/";
    static constexpr const char* kOpenLink = "kestrin://sharing/import";

    struct Content {
        // The message as typed; none when empty.
        std::string message;
        // 0: the access key travels in the mail; any other value: the sender passes it on.
        int64_t securityLevel = 0;
        // Six digits.
        std::string accessKey;
        // Shown at levels other than 0.
        std::string senderName;
        // The availability period's title ("24 hours").
        std::string periodTitle;
    };

    static std::string compose(const Content& content);
    // "&", "<", ">", '"' and "'" as character references.
    static std::string escapedHTML(const std::string& text);
};

}  // namespace kestrin
