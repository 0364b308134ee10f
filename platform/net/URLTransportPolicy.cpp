/*
 * Judges an address by letting libcurl's own URL parser split it and then testing the scheme and
 * host that come out, rather than searching the text. The checks run in order: library loaded,
 * address parsed, host present, scheme allowed; the first that fails sets the error.
 */
#include "platform/net/URLTransportPolicy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/net/CurlLibrary.h"
#include "platform/net/NSURLError.h"

namespace platform {

namespace {

// Taking each character as unsigned char matters: std::tolower is undefined for negative values,
// which bytes above 127 can be.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One part of a parsed address, empty when absent.
std::string part(const CurlLibrary& curl, CURLU* url, CURLUPart which) {
    char* value = nullptr;
    if (curl.curl_url_get(url, which, &value, 0) != CURLUE_OK || !value) return {};
    std::string out(value);
    // The string belongs to libcurl's allocator, so it is copied first and released with
    // curl_free.
    curl.curl_free(value);
    return out;
}

}  // namespace

bool URLTransportPolicy::isLoopbackHost(const std::string& host) {
    std::string name = lowerAscii(host);
    // inet_pton does not accept brackets, so "[::1]" is cut to "::1".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (name == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, name.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool URLTransportPolicy::allows(const std::string& url, Error* error) {
    std::string reason;
    const CurlLibrary* curl = CurlLibrary::shared(&reason);
    if (!curl) {
        return fail(error, Error::withDescription(NSURLErrorDomain, NSURLErrorUnknown,
                                                  CurlLibrary::unavailableMessage(reason)));
    }
    std::unique_ptr<CURLU, decltype(curl->curl_url_cleanup)> parsed(curl->curl_url(), curl->curl_url_cleanup);
    // With flags 0 the parser guesses no scheme, so "example.com/a" fails here.
    if (!parsed || url.empty() || curl->curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return fail(error, Error::withDescription(NSURLErrorDomain, NSURLErrorBadURL, "The address is not valid."));
    }
    const std::string scheme = lowerAscii(part(*curl, parsed.get(), CURLUPART_SCHEME));
    const std::string host = part(*curl, parsed.get(), CURLUPART_HOST);
    if (host.empty()) {
        return fail(error, Error::withDescription(NSURLErrorDomain, NSURLErrorBadURL, "The address has no host."));
    }
    if (scheme == "https") return true;
    if (scheme == "http" && isLoopbackHost(host)) return true;
    return fail(error, Error::withDescription(NSURLErrorDomain, NSURLErrorUnsupportedURL,
                                              scheme == "http" ? "Plain http is only used on this machine."
                                                               : "The address's scheme is not supported."));
}

}  // namespace platform
