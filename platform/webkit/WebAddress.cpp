/*
 * Splits and resolves web addresses with libcurl's URL parser. Each call works on a fresh handle,
 * and a missing library or an address the parser refuses gives nullopt.
 */
#include "platform/webkit/WebAddress.h"

#include <cstdlib>
#include <memory>

#include "platform/net/CurlLibrary.h"

namespace platform {

namespace {

using Handle = std::unique_ptr<CURLU, decltype(CurlLibrary::curl_url_cleanup)>;

// A parsed address; none when the network library that parses it is missing.
Handle newHandle(const CurlLibrary* curl) {
    if (!curl) return Handle(nullptr, nullptr);
    return Handle(curl->curl_url(), curl->curl_url_cleanup);
}

// libcurl allocates the text, so it is copied and then released with curl_free.
std::optional<std::string> part(const CurlLibrary& curl, CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl.curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string out = text;
    curl.curl_free(text);
    return out;
}

}  // namespace

std::optional<WebAddress> WebAddress::parse(const std::string& url) {
    const CurlLibrary* curl = CurlLibrary::shared();
    Handle handle = newHandle(curl);
    // The handle is tested first: it is null when the library is missing, and curl must not be
    // dereferenced then.
    if (!handle || curl->curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    WebAddress address;
    auto scheme = part(*curl, handle.get(), CURLUPART_SCHEME);
    auto host = part(*curl, handle.get(), CURLUPART_HOST);
    // CURLU_DEFAULT_PORT fills in the scheme's port when the address names none, such as 443 for
    // https.
    auto port = part(*curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty()) return std::nullopt;
    address.scheme = *scheme;
    address.host = *host;
    address.port = port ? std::strtol(port->c_str(), nullptr, 10) : 0;
    address.path = part(*curl, handle.get(), CURLUPART_PATH).value_or("/");
    address.query = part(*curl, handle.get(), CURLUPART_QUERY).value_or("");
    return address;
}

std::optional<std::string> WebAddress::resolve(const std::string& base, const std::string& reference) {
    const CurlLibrary* curl = CurlLibrary::shared();
    Handle handle = newHandle(curl);
    if (!handle || curl->curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
    // Setting a URL on a handle that already holds one resolves it against that one: "c.html" on
    // "/a/b.html" gives "/a/c.html".
    if (curl->curl_url_set(handle.get(), CURLUPART_URL, reference.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK) return std::nullopt;
    return part(*curl, handle.get(), CURLUPART_URL);
}

std::optional<std::string> WebAddress::formAction(const std::string& documentURL, const std::string& baseURL,
                                                 const std::optional<std::string>& action) {
    // HTML's white space: the parts of an attribute value a URL never keeps at its ends.
    constexpr const char* kSpace = " \t\n\f\r";
    const std::string text = action.value_or("");
    const auto first = text.find_first_not_of(kSpace);
    // A missing or blank action means the document's own address, whatever the base is.
    if (first == std::string::npos) return resolve(documentURL, documentURL);
    const auto last = text.find_last_not_of(kSpace);
    // For "  /go " first is 2 and last is 4, so 3 characters, "/go", are resolved.
    return resolve(baseURL.empty() ? documentURL : baseURL, text.substr(first, last - first + 1));
}

}  // namespace platform
