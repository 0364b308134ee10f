#include "common/NSString+extensionUtil.h"

#include <arpa/inet.h>
#include <string.h>

#include "common/PublicSuffixList.h"
#include "common/URLParts.h"
#include "common/UnicodeText.h"

namespace extensionUtil {

namespace {

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool isIPAddress(const std::string& host) {
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

std::string searchFoldedText(const std::string& text) {
    return unicode::foldDiacritics(unicode::lowercase(text));
}

size_t appendSearchFoldedText(std::string_view text, std::string& out) {
    const size_t start = out.size();
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Not plain ASCII: folded whole, by the general rule. The
            // intermediate texts may be secrets: they are wiped.
            out.resize(start);
            std::string lowered = unicode::lowercase(text);
            std::string folded = unicode::foldDiacritics(lowered);
            out.append(folded);
            const size_t appended = folded.size();
            ::explicit_bzero(lowered.data(), lowered.size());
            ::explicit_bzero(folded.data(), folded.size());
            return appended;
        }
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return text.size();
}

bool contain(const std::string& receiver, const std::optional<std::string>& text) {
    if (!text) return false;
    if (text->empty()) return true;
    return searchFoldedText(receiver).find(searchFoldedText(*text)) != std::string::npos;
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
