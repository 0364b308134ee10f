#pragma once

#include <optional>
#include <string>

namespace platform {

// An absolute http or https address taken apart (by the network library's
// URL parser), and relative references resolved against one.
struct WebAddress {
    std::string scheme;  // lower case
    std::string host;    // as the parser gives it
    long port = 0;       // the scheme's default when none is written
    std::string path;
    std::string query;

    // nullopt for a text that is not an absolute URL with a host.
    static std::optional<WebAddress> parse(const std::string& url);
    // `reference` resolved against `base` ("../a", "/b?c", "https://x/"); nullopt when either is unusable.
    static std::optional<std::string> resolve(const std::string& base, const std::string& reference);
    // Where a form with this action attribute sends its fields, as a browser
    // resolves it: the document's own address when the action is missing or
    // only white space, else the action resolved against the document's base
    // address (its base element's, else the document's). nullopt when it does
    // not resolve.
    static std::optional<std::string> formAction(const std::string& documentURL, const std::string& baseURL,
                                                 const std::optional<std::string>& action);
};

}  // namespace platform
