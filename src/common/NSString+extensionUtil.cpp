/*
 * Compares texts without regard to case or accents and reduces a URL text to the domain that
 * identifies its site. The reduction parses the text, normalises the host, settles addresses and
 * one-label hosts itself, and leaves the rest to the public suffix list.
 */
#include "common/NSString+extensionUtil.h"

#include <arpa/inet.h>

#include "common/PublicSuffixList.h"
#include "common/URLParts.h"
#include "platform/foundation/TextFolding.h"
#include "platform/foundation/UnicodeText.h"

namespace extensionUtil {

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

bool isIPAddress(const std::string& host) {
    // Sized for the larger IPv6 address, so both attempts can write into it.
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool contain(const std::string& receiver, const std::optional<std::string>& text) {
    if (!text) return false;
    if (text->empty()) return true;
    using platform::TextFolding;
    return TextFolding::fold(receiver, TextFolding::kSearch).find(TextFolding::fold(*text, TextFolding::kSearch)) !=
           std::string::npos;
}

std::optional<std::string> getRootDomainFromURLString(const std::string& receiver) {
    const std::string urlText =
        receiver.find("://") != std::string::npos ? receiver : "http://" + receiver;
    const std::optional<URLParts> url = URLParts::parse(urlText);
    if (!url || !url->host || url->host->empty()) return receiver;

    std::string host = lowerAscii(*url->host);
    while (!host.empty() && host.back() == '.') host.pop_back();  // "example.com." is example.com
    if (host.empty()) return receiver;
    if (isIPAddress(host)) return host;
    if (host.find('.') == std::string::npos) {
        if (host.find("localhost") != std::string::npos) return std::string("localhost");
        return std::nullopt;
    }
    // A host that is itself a public suffix ("github.io") has no registrable
    // part: the whole host is the site.
    return PublicSuffixList::registrableDomain(host).value_or(host);
}

}  // namespace extensionUtil
