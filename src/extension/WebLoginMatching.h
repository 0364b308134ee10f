#pragma once

#include <optional>
#include <string>
#include <vector>

#include "extension/ExtensionWebLogin.h"

namespace kestrin::extension {

// Which saved web logins belong to the page the extension was opened on:
// those of the page's site, where a site is
//   - the registrable domain of the host (by the public suffix list, in lower
//     case; "localhost" is its own domain, an IP address is its whole host);
//   - the scheme, in lower case; an address written without one is opened as
//     plain http, so it is an http site;
//   - the port: an address on its scheme's standard port (none written, or
//     80 for http, 443 for https, 21 for ftp) is on the standard port.
// A page takes a login when the domains are equal, the ports are equal (both
// standard, or the same number) and the login's scheme suits the page: a
// plain http page only logins of plain http sites, an https page those of
// https and of plain http sites, a page of any other scheme only its own.
// An address without such a site (none, one label, not a URL) matches nothing.
class WebLoginMatching {
public:
    struct Site {
        std::string scheme;
        std::string domain;
        // Nothing for the scheme's standard port.
        std::optional<unsigned> port;
    };

    // The registrable domain of an address, lower case; nothing for none.
    static std::optional<std::string> rootDomain(const std::optional<std::string>& url);
    // The site of an address; nothing for none.
    static std::optional<Site> siteOf(const std::optional<std::string>& url);
    // Whether a page of the first site is offered a login of the second.
    static bool pageTakesLogin(const Site& page, const Site& login);

    // Splits the logins, in their order, into those of the page's site and
    // the others (indexes into `logins`).
    static void splitByPage(const std::vector<ExtensionWebLogin>& logins, const std::optional<std::string>& pageURL,
                            std::vector<std::size_t>& matching, std::vector<std::size_t>& others);
};

}  // namespace kestrin::extension
