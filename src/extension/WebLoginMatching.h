#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extension/ExtensionWebLogin.h"

namespace kestrin::extension {

// Which saved web logins belong to the page the extension was opened on:
// those whose address has the page's registrable domain (by the public
// suffix list, hosts compared in lower case; "localhost" is its own domain).
// An address without such a domain (none, one label, not a URL) matches
// nothing.
class WebLoginMatching {
public:
    // The registrable domain of an address, lower case; nothing for none.
    static std::optional<std::string> rootDomain(const std::optional<std::string>& url);

    // Splits the logins, in their order, into those of the page's domain and
    // the others (indexes into `logins`).
    static void splitByPage(const std::vector<ExtensionWebLogin>& logins, const std::optional<std::string>& pageURL,
                            std::vector<std::size_t>& matching, std::vector<std::size_t>& others);
};

}  // namespace kestrin::extension
