// The maker's message document, as downloaded from its web server.
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "shell/RemoteMessageDocument.h"

// Parses the input as a message document and checks both outcomes: a refusal must carry the
// document's own error domain, and the links of an accepted one must be http or https.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const platform::Bytes bytes(data, data + size);
    platform::Error error;
    const auto document = kestrin::RemoteMessageDocument::parse(bytes, &error);
    if (!document) {
        if (error.domain != kestrin::RemoteMessageDocument::kErrorDomain) __builtin_trap();
        return 0;
    }
    // Every link kept is a web address.
    for (const auto* message : {&document->alert, &document->alertBeta}) {
        if (!*message || !(*message)->url) continue;
        const std::string& url = *(*message)->url;
        std::string scheme;
        for (char c : url.substr(0, url.find(':'))) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "http" && scheme != "https") __builtin_trap();
    }
    return 0;
}
