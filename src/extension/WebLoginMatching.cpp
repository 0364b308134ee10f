/*
 * Sorts saved logins into those that fit a page and those that do not. Page and login addresses
 * both go through siteOf, which takes the domain from rootDomain and brings scheme and port into a
 * form that compares directly; pageTakesLogin then weighs the two sites. An address that cannot be
 * read yields nothing at each of these steps, and splitByPage treats nothing as no match. No state
 * is kept between calls.
 */
#include "extension/WebLoginMatching.h"

#include "common/NSString+extensionUtil.h"
#include "common/URLParts.h"

namespace kestrin::extension {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of UTF-8
// characters stay as they are.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::optional<unsigned> standardPort(const std::string& scheme) {
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> WebLoginMatching::rootDomain(const std::optional<std::string>& url) {
    if (!url || url->empty()) return std::nullopt;
    std::optional<std::string> root = extensionUtil::getRootDomainFromURLString(*url);
    if (!root || root->empty()) return std::nullopt;
    // A text without a host comes back unchanged: it names no site.
    if (*root == *url && url->find("://") != std::string::npos) return std::nullopt;
    // A bare host holds none of these characters, so a result with one of them is not used as a
    // domain.
    if (root->find_first_of("/ \t\r\n?#@") != std::string::npos) return std::nullopt;
    return root;
}

std::optional<WebLoginMatching::Site> WebLoginMatching::siteOf(const std::optional<std::string>& url) {
    std::optional<std::string> domain = rootDomain(url);
    if (!domain) return std::nullopt;
    // Read as the root domain is read: without a scheme, as plain http.
    const std::optional<URLParts> parts =
        URLParts::parse(url->find("://") != std::string::npos ? *url : "http://" + *url);
    if (!parts || parts->scheme.empty()) return std::nullopt;
    Site site{lowerAscii(parts->scheme), std::move(*domain), std::nullopt};
    if (parts->port) {
        // Leading zeros are the same port; more than five digits is none.
        const std::size_t first = parts->port->find_first_not_of('0');
        const std::string digits = first == std::string::npos ? "0" : parts->port->substr(first);
        // Tested before the conversion, so that stoul gets at most five digits and cannot
        // overflow: "0080" becomes "80", while "123456" is refused here and "70000" below.
        if (digits.size() > 5) return std::nullopt;
        const unsigned number = static_cast<unsigned>(std::stoul(digits));
        if (number > 65535) return std::nullopt;
        if (number != standardPort(site.scheme)) site.port = number;
    }
    return site;
}

// The order of the arguments matters: an https page takes an http login, but an http page does not
// take an https one.
bool WebLoginMatching::pageTakesLogin(const Site& page, const Site& login) {
    if (page.domain != login.domain || page.port != login.port) return false;
    if (page.scheme == "https") return login.scheme == "https" || login.scheme == "http";
    return page.scheme == login.scheme;
}

void WebLoginMatching::splitByPage(const std::vector<ExtensionWebLogin>& logins,
                                   const std::optional<std::string>& pageURL, std::vector<std::size_t>& matching,
                                   std::vector<std::size_t>& others) {
    // Earlier contents are dropped. Afterwards each index stands in exactly one of the two lists;
    // when the page has no site, all go to the others.
    matching.clear();
    others.clear();
    const std::optional<Site> page = siteOf(pageURL);
    for (std::size_t index = 0; index < logins.size(); ++index) {
        const std::optional<Site> login = page ? siteOf(logins[index].url) : std::nullopt;
        if (login && pageTakesLogin(*page, *login)) {
            matching.push_back(index);
        } else {
            others.push_back(index);
        }
    }
}

}  // namespace kestrin::extension
