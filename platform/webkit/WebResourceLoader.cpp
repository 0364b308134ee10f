/*
 * Runs one page request as a loop of single libcurl transfers, where each pass ends in a final
 * answer, an error or another pass with a changed address, credential or trusted host. The
 * callbacks write the head and body straight into the response through a Transfer that lives for
 * one pass. Redirects and 401 answers are handled here after the transfer, so that the delegate
 * can be asked and the limits counted between passes. One deadline, set before the loop, covers
 * all passes together.
 */
#include "platform/webkit/WebResourceLoader.h"

#include <chrono>
#include <memory>
#include <string_view>

#include "platform/net/CurlErrors.h"
#include "platform/net/CurlHopOptions.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HTTPHeaderLine.h"
#include "platform/net/NSURLError.h"
#include "platform/net/Reachability.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/NSURLCredentialStorage.h"
#include "platform/webkit/WebAddress.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// What the libcurl callbacks share during one pass. The pointers are borrowed, so the flag and the
// response must outlive the transfer.
struct Transfer {
    std::size_t maxBody;
    const std::atomic<bool>* cancelled;
    WebResponse* response;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    auto& body = transfer->response->body;
    // Checked before the append, so the stored body never exceeds maxBody; a body of exactly
    // maxBody bytes still passes.
    if (body.size() + bytes > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0;  // stops the transfer
    }
    body.insert(body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + bytes);
    return bytes;
}

// Gets the head line by line. Returning fewer bytes than were handed over would make libcurl stop
// the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // A new status line (after a 100 Continue) starts a new head.
    if (line.starts_with("HTTP/")) transfer->response->headers.clear();
    else HTTPHeaderLine::add(line, transfer->response->headers);
    return bytes;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A value other than 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // load reports as cancelled.
    return static_cast<const Transfer*>(user)->cancelled->load() ? 1 : 0;
}

Error urlError(long code, const std::string& description) { return CurlErrors::urlError(code, description); }

// An unverified certificate gets its own code: the browser may offer to accept the server.
Error errorFor(CURLcode result) {
    if (result == CURLE_PEER_FAILED_VERIFICATION)
        return urlError(NSURLErrorServerCertificateUntrusted, CurlErrors::describe(result));
    return CurlErrors::forResult(result);
}

// The map keeps names as they were stored, so names are compared without regard to case. A missing
// header and an empty one both give an empty text.
std::string header(const WebResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i) same = std::tolower(key[i]) == std::tolower(name[i]);
        if (same) return value;
    }
    return "";
}

// The realm of a Basic challenge; nullopt when the server asks for another scheme.
std::optional<std::string> basicRealm(const std::string& challenge) {
    if (challenge.size() < 5) return std::nullopt;
    std::string scheme = challenge.substr(0, 5);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "basic") return std::nullopt;
    const auto at = challenge.find("realm=");
    // A Basic challenge without a realm is still one that can be answered: it gives an empty
    // realm, not nullopt.
    if (at == std::string::npos) return std::string();
    std::string rest = challenge.substr(at + 6);
    if (!rest.empty() && rest.front() == '"') {
        // For `Basic realm="Mail", charset="UTF-8"` rest starts at the first quote, close is 5,
        // and the four characters from 1 give Mail.
        const auto close = rest.find('"', 1);
        return rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return rest.substr(0, rest.find_first_of(", "));
}

// Other 3xx answers, such as 304, end the load as ordinary answers.
bool isRedirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The parts of the request that a redirect may change; they are copies, so the caller's request
// stays as it was.
struct Hop {
    std::string url;
    std::string method;
    Bytes body;
};

}  // namespace

// Both stores are held by reference and must outlive the loader.
WebResourceLoader::WebResourceLoader(NSHTTPCookieStorage& cookies, NSURLCredentialStorage& credentials,
                                     WebPageLimits limits)
    : cookies_(cookies), credentials_(credentials), limits_(limits) {}

bool WebResourceLoader::load(const WebRequest& request, WebResourceLoaderDelegate* delegate,
                             const std::atomic<bool>& cancelled, WebResponse* out, Error* error) const {
    WebResponse localResponse;
    WebResponse& response = out ? *out : localResponse;
    // A caller may pass in a used response; nothing of an earlier load may remain, even when this
    // one fails at once.
    response = WebResponse{};
    if (Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() == NetworkStatus::NotReachable)
        return fail(error, urlError(NSURLErrorNotConnectedToInternet, "The Internet connection appears to be offline."));
    std::string reason;
    const CurlLibrary* lib = CurlLibrary::shared(&reason);
    if (!lib) return fail(error, urlError(NSURLErrorUnknown, CurlLibrary::unavailableMessage(reason)));

    const double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : limits_.timeoutSeconds;
    // Fixed once for the whole load: with 30 seconds, a first pass that takes 12 leaves the next
    // one about 18000 ms.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));

    Hop hop{request.url, request.method, request.body};
    std::vector<std::string> redirects;
    std::string trustedHost;
    std::optional<NSURLCredential> credential;
    NSURLProtectionSpace challengedSpace;
    int authRounds = 0;
    bool storedTried = false;
    // A credential the delegate gave, kept once the server has taken it.
    std::optional<std::pair<NSURLProtectionSpace, NSURLCredential>> toStore;

    // A continue sends another request with the changed state; a break ends the load with the
    // answer now in response.
    for (;;) {
        const auto address = WebAddress::parse(hop.url);
        if (!address || (address->scheme != "http" && address->scheme != "https"))
            return fail(error, urlError(NSURLErrorUnsupportedURL, "The address is not supported."));
        if (cancelled.load()) return fail(error, urlError(NSURLErrorCancelled, "cancelled"));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return fail(error, urlError(NSURLErrorTimedOut, "The request timed out."));

        // A new handle for each pass, so that no option of the last one, such as POST or relaxed
        // verification, carries over.
        std::unique_ptr<CURL, decltype(lib->curl_easy_cleanup)> curl(lib->curl_easy_init(), lib->curl_easy_cleanup);
        if (!curl) return fail(error, urlError(NSURLErrorUnknown, "The network library did not start."));
        struct curl_slist* list = nullptr;
        for (const auto& [name, value] : request.headers) {
            // An empty value is sent as "Name;" so that the header is kept.
            list = lib->curl_slist_append(list, (value.empty() ? name + ";" : name + ": " + value).c_str());
        }
        // libcurl uses the list without copying it, so it has to live until the transfer is over.
        std::unique_ptr<curl_slist, decltype(lib->curl_slist_free_all)> headers(list, lib->curl_slist_free_all);

        // onBody appends, so without this the page would begin with the body of the redirect or
        // 401 before it. The trust mark is left standing, as it holds for the whole load.
        response.headers.clear();
        response.body.clear();
        response.statusCode = 0;
        Transfer transfer{limits_.maxBodyBytes, &cancelled, &response};
        CURL* h = curl.get();
        CurlHopOptions{hop.url, static_cast<long>(left.count()), headers.get(),
                       static_cast<curl_off_t>(limits_.maxBodyBytes), &onBody, &onHeader, &onProgress, &transfer}
            .applyTo(*lib, h);
        // Under another accept policy, or without a share handle, this pass is not attached to the
        // cookie store.
        if (cookies_.cookieAcceptPolicy() == NSHTTPCookieAcceptPolicy::Always && cookies_.shareHandle()) {
            lib->setopt(h, CURLOPT_SHARE, static_cast<CURLSH*>(cookies_.shareHandle()));
            lib->setopt(h, CURLOPT_COOKIEFILE, "");
        }
        // Certificates are verified unless the delegate accepted this very host.
        const bool overridden = !trustedHost.empty() && trustedHost == address->host;
        // The chain check and the host name check (2 asks for a matching name) switch together.
        // The comparison is made anew on each pass, so a redirect to a different host is verified
        // again.
        lib->setopt(h, CURLOPT_SSL_VERIFYPEER, overridden ? 0L : 1L);
        lib->setopt(h, CURLOPT_SSL_VERIFYHOST, overridden ? 0L : 2L);
        if (credential) {
            lib->setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            lib->setopt(h, CURLOPT_USERNAME, credential->user.c_str());
            lib->setopt(h, CURLOPT_PASSWORD, credential->password.c_str());
        }
        if (hop.method == "POST") {
            lib->setopt(h, CURLOPT_POST, 1L);
            // libcurl keeps this pointer and does not copy the bytes; hop.body must not change
            // before the transfer has ended.
            lib->setopt(h, CURLOPT_POSTFIELDS, hop.body.data());
            lib->setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
        } else if (hop.method != "GET") {
            return fail(error, urlError(NSURLErrorUnsupportedURL, "The request method is not supported."));
        }

        const CURLcode result = lib->curl_easy_perform(h);
        // The flag is tested first, so a load cancelled just as its transfer finished still counts
        // as cancelled.
        if (cancelled.load() || result == CURLE_ABORTED_BY_CALLBACK)
            return fail(error, urlError(NSURLErrorCancelled, "cancelled"));
        // When onBody refuses data, libcurl reports a general write error; tooLarge tells the
        // reason. The other code comes when the announced length is already over the limit.
        if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            return fail(error, urlError(NSURLErrorDataLengthExceedsMaximum, "The page is too large."));
        // Comparing with trustedHost keeps the delegate from being asked again, without end, about
        // a host it has just accepted.
        if (result == CURLE_PEER_FAILED_VERIFICATION && trustedHost != address->host && delegate &&
            delegate->shouldTrustServer(address->host)) {
            trustedHost = address->host;
            response.serverTrustOverridden = true;
            continue;
        }
        if (result != CURLE_OK) return fail(error, errorFor(result));
        lib->curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.statusCode);
        response.url = hop.url;

        // An answer other than 401, even a 404, shows that the server took the credential; one
        // that was refused is never stored.
        if (toStore && response.statusCode != 401) {
            credentials_.setDefaultCredential(toStore->second, toStore->first);
            toStore.reset();
        }
        if (response.statusCode == 401) {
            const auto realm = basicRealm(header(response, "WWW-Authenticate"));
            if (realm && authRounds < limits_.maxAuthenticationRounds) {
                NSURLProtectionSpace space{address->host, address->port, address->scheme, *realm};
                // A different host, port, scheme or realm starts afresh: its rounds count from 0
                // and its stored credential gets a try.
                if (!(space == challengedSpace)) {
                    challengedSpace = space;
                    authRounds = 0;
                    storedTried = false;
                }
                // The stored credential gets one try per space. That try does not count as a
                // round, so without the flag a refused one would be sent again and again.
                if (!storedTried) {
                    storedTried = true;
                    if (auto stored = credentials_.defaultCredentialForProtectionSpace(space)) {
                        credential = stored;
                        continue;
                    }
                }
                if (delegate) {
                    // The count is taken before it is raised, so the first challenge carries 0.
                    // With a limit of 5 the delegate sees 0 to 4, and the next 401 becomes the
                    // final answer.
                    NSURLAuthenticationChallenge challenge{space, authRounds, credential};
                    ++authRounds;
                    const auto answer = delegate->didReceiveAuthenticationChallenge(challenge);
                    if (answer.disposition == NSURLSessionAuthChallengeDisposition::CancelAuthenticationChallenge)
                        return fail(error, urlError(NSURLErrorUserCancelledAuthentication, "Authentication was cancelled."));
                    // Default handling takes neither branch: 401 is no redirect, so the loop ends
                    // with the 401 page as a successful load.
                    if (answer.disposition == NSURLSessionAuthChallengeDisposition::UseCredential) {
                        credential = answer.credential;
                        toStore.emplace(space, answer.credential);
                        continue;
                    }
                }
            }
        }
        if (isRedirect(response.statusCode)) {
            const std::string location = header(response, "Location");
            if (!location.empty()) {
                // The list holds the hops already followed, so with a limit of 10 ten redirects
                // are followed and the eleventh fails.
                if (static_cast<int>(redirects.size()) >= limits_.maxRedirects)
                    return fail(error, urlError(NSURLErrorHTTPTooManyRedirects, "Too many redirects."));
                const auto target = WebAddress::resolve(hop.url, location);
                if (!target) return fail(error, urlError(NSURLErrorBadURL, "The redirect address is not valid."));
                if (delegate && !delegate->willRedirectTo(*target)) break;
                redirects.push_back(hop.url);
                // A 303 always turns into a GET, a 301 or 302 only after a POST, as browsers do;
                // 307 and 308 repeat the method and body.
                if (response.statusCode == 303 || ((response.statusCode == 301 || response.statusCode == 302) && hop.method == "POST")) {
                    hop.method = "GET";
                    hop.body.clear();
                }
                hop.url = *target;
                continue;
            }
        }
        break;
    }
    // Handed over only here, so a failed load leaves the list empty.
    response.redirects = std::move(redirects);
    return true;
}

}  // namespace platform
