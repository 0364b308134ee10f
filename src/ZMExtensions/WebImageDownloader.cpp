/*
 * Runs one blocking GET on a libcurl easy handle and turns the outcome into a filled Response or
 * an error. While curl_easy_perform runs, libcurl calls onHeader and onBody on the same thread,
 * and both write into the caller's Response through a Transfer on get's stack. Afterwards get
 * sorts the outcome, size refusals first, then redirect and address failures, then other network
 * errors. A status such as 404 still counts as success, so callers must check it.
 */
#include "ZMExtensions/WebImageDownloader.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include "platform/foundation/Clock.h"
#include "platform/net/CurlLibrary.h"

namespace zm {

namespace {

struct Transfer {
    WebImageDownloader::Response* response;
    // Set by onBody when it stops the transfer, because libcurl then reports only a general write
    // error that does not tell why.
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    auto& body = transfer->response->body;
    // Tested before the append, so the body never passes the limit: with 33,554,000 bytes held, a
    // chunk of 1,000 would exceed 33,554,432 and is refused whole.
    if (body.size() + bytes > WebImageDownloader::kMaxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // stops the transfer
    }
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // libcurl passes one header line at a time without a terminating null, so the length must come
    // from size * count.
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // A new status line (after a redirect or a 100 Continue) starts a new header set.
    if (line.rfind("HTTP/", 0) == 0) {
        transfer->response->headers.clear();
        return bytes;
    }
    const auto colon = line.find(':');
    // The blank line that ends the headers lands here. Skipped lines still return the full count,
    // since any other number makes libcurl abort the transfer.
    if (colon == std::string::npos) return bytes;
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string value = line.substr(colon + 1);
    const auto first = value.find_first_not_of(" \t");
    value = first == std::string::npos ? std::string() : value.substr(first);
    transfer->response->headers[name] = value;
    return bytes;
}

platform::Error makeError(long code, const std::string& description) {
    return platform::Error::withDescription(kWebImageErrorDomain, code, description);
}

}  // namespace

void WebImageDownloader::globalInit() { (void)platform::CurlLibrary::shared(); }

bool WebImageDownloader::get(const std::string& url, const std::map<std::string, std::string>& requestHeaders,
                             Response* response, platform::Error* error) {
    Response local;
    Response& out = response ? *response : local;
    // onBody appends, so a Response used for an earlier fetch has to be emptied first.
    out = Response{};
    std::string reason;
    const platform::CurlLibrary* lib = platform::CurlLibrary::shared(&reason);
    if (!lib) {
        return platform::fail(error,
                              makeError(kWebImageErrorNetwork, platform::CurlLibrary::unavailableMessage(reason)));
    }
    std::unique_ptr<CURL, decltype(lib->curl_easy_cleanup)> curl(lib->curl_easy_init(), lib->curl_easy_cleanup);
    if (!curl) return platform::fail(error, makeError(kWebImageErrorNetwork, "The network library did not start."));

    struct curl_slist* list = nullptr;
    for (const auto& [name, value] : requestHeaders) list = lib->curl_slist_append(list, (name + ": " + value).c_str());
    // libcurl does not copy the list, so it has to stay alive until curl_easy_perform has
    // returned.
    std::unique_ptr<curl_slist, decltype(lib->curl_slist_free_all)> headers(list, lib->curl_slist_free_all);

    Transfer transfer{&out};
    CURL* h = curl.get();
    lib->setopt(h, CURLOPT_URL, url.c_str());
    // Pictures come over the web only: no file, FTP or other schemes; a
    // redirect leads to https only.
    lib->setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    lib->setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lib->setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which matters because fetches run on
    // background threads.
    lib->setopt(h, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(h, CURLOPT_TIMEOUT, kTimeoutSeconds);
    lib->setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    lib->setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    lib->setopt(h, CURLOPT_HTTPHEADER, headers.get());
    lib->setopt(h, CURLOPT_WRITEFUNCTION, &onBody);
    lib->setopt(h, CURLOPT_WRITEDATA, &transfer);
    lib->setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    lib->setopt(h, CURLOPT_HEADERDATA, &transfer);
    // Stops early when the server declares too great a length; onBody catches bodies whose length
    // was not declared.
    lib->setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes));

    const CURLcode result = lib->curl_easy_perform(h);
    out.receivedAt = platform::Clock::now();
    // Has to come before the general check, or a stop by onBody would be reported as a network
    // failure.
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        return platform::fail(error, makeError(kWebImageErrorTooLarge, "The picture is too large."));
    }
    if (result != CURLE_OK) {
        long redirects = 0;
        lib->curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
        // libcurl gives the same code for an unsupported scheme in the first address and in a
        // redirect; the redirect count tells them apart.
        if (result == CURLE_UNSUPPORTED_PROTOCOL && redirects > 0) {
            return platform::fail(error, makeError(kWebImageErrorInsecureRedirect,
                                                   "The picture's server sent it on to an address that is not secure."));
        }
        if (result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL) {
            return platform::fail(error, makeError(kWebImageErrorInvalidURL, "The address is not valid."));
        }
        return platform::fail(error, makeError(kWebImageErrorNetwork, lib->curl_easy_strerror(result)));
    }
    lib->curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
    return true;
}

}  // namespace zm
