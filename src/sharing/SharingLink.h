#pragma once

#include <optional>
#include <string>

namespace kestrin {

// A sharing link, "kestrin://sharing/import?objectId=<id>&mail=<mail>"
// optionally followed by "&accessKey=<key>": split at "/" into exactly four
// parts whose third is "sharing", the fourth at "?" into exactly "import" and
// the query, the query at "&" into pieces of exactly one "=". Values are kept
// as written (no percent-decoding, no trimming); the last of a repeated name
// wins; other names are ignored. The scheme is not examined. Pure.
struct SharingLink {
    std::optional<std::string> objectId;
    std::optional<std::string> mail;
    std::optional<std::string> accessKey;

    // The values of a sharing link; nullopt for a URL that is none.
    static std::optional<SharingLink> parse(const std::string& url);

    // Whether the identifier may be sent to the backend: letters and digits, at most 64.
    static bool isPlausibleObjectId(const std::string& objectId);
    // Whether the address may be: letters, digits, ".", "_", "%", "+", "-", one "@", at most 254.
    static bool isPlausibleMail(const std::string& mail);
};

}  // namespace kestrin
