/*
 * Runs one HTTP request as a chain of separate libcurl transfers, one per address, until an answer
 * comes that is not followed further. Each round checks the address, the redirect count,
 * cancellation and the time left, then sets up a fresh handle and blocks in it. While it blocks,
 * libcurl calls the three callbacks, which share one Transfer record to fill the head and body and
 * to stop an oversized or cancelled transfer. The outcome is then sorted into cancelled, too
 * large, other failure or answer.
 */
#include "platform/net/CurlTransfer.h"

#include <chrono>
#include <memory>
#include <string_view>

#include <curl/curl.h>

#include "platform/net/CurlErrors.h"
#include "platform/net/CurlHopOptions.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HTTPHeaderLine.h"
#include "platform/net/NSURLError.h"
#include "platform/net/URLTransportPolicy.h"

namespace platform {

namespace {

// What the callbacks see of the running hop. The pointers are borrowed from perform's frame and
// its arguments, so the record is good only while that hop runs.
struct Transfer {
    const CurlLibrary* curl;
    CURL* handle;
    const NSURLRequest* request;
    const std::atomic<bool>* cancelled;
    NSHTTPURLResponse* response;
    Bytes* body;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body->empty()) {
        // The announced length is taken at once rather than grown into.
        curl_off_t length = -1;
        // The length stays -1 when none was announced. One above maxBodyBytes is not reserved, so
        // a header alone cannot claim more memory than the bound.
        if (transfer->curl->curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0 && static_cast<std::uint64_t>(length) <= transfer->request->maxBodyBytes) {
            transfer->body->reserve(static_cast<size_t>(length));
        }
    }
    // A piece that would pass the bound is dropped whole: with a bound of 100 and 90 bytes held,
    // 10 more fit and 11 do not. The flag tells perform why libcurl reports a failed write.
    if (transfer->body->size() + bytes > transfer->request->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // stops the transfer
    }
    transfer->body->insert(transfer->body->end(), reinterpret_cast<uint8_t*>(data),
                           reinterpret_cast<uint8_t*>(data) + bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    HTTPHeaderLine::add(std::string_view(data, bytes), transfer->response->headers);
    return bytes;
}

int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded) {
    const auto* transfer = static_cast<Transfer*>(user);
    if (transfer->request->progress) {
        const bool sending = transfer->request->httpMethod == "POST";
        const curl_off_t done = sending ? uploaded : downloaded;
        const curl_off_t total = sending ? uploadTotal : downloadTotal;
        // A negative count becomes 0, as the unsigned cast would turn -1 into a huge number.
        transfer->request->progress(static_cast<std::uint64_t>(done < 0 ? 0 : done),
                                    static_cast<std::uint64_t>(total < 0 ? 0 : total));
    }
    return transfer->cancelled->load() ? 1 : 0;  // non-zero aborts
}

Error urlError(long code, const std::string& description) { return CurlErrors::urlError(code, description); }

Error errorFor(CURLcode result) { return CurlErrors::forResult(result); }

}  // namespace

void CurlTransfer::globalInit() { (void)CurlLibrary::shared(); }

bool CurlTransfer::perform(const NSURLRequest& request, const std::atomic<bool>& cancelled,
                           NSHTTPURLResponse* response, Bytes* body, Error* error) {
    NSHTTPURLResponse localResponse;
    Bytes localBody;
    NSHTTPURLResponse& head = response ? *response : localResponse;
    Bytes& data = body ? *body : localBody;
    // Cleared before the first check, so an early failure leaves no earlier answer in the caller's
    // objects.
    head = NSHTTPURLResponse{};
    data.clear();
    std::string reason;
    const CurlLibrary* lib = CurlLibrary::shared(&reason);
    if (!lib) return fail(error, urlError(NSURLErrorUnknown, CurlLibrary::unavailableMessage(reason)));

    const double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : NSURLRequest::kDefaultTimeoutSeconds;
    // One deadline for all hops: of 60 seconds, a first hop of 20 leaves the next one 40000 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);

    struct curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) list = lib->curl_slist_append(list, (name + ": " + value).c_str());
    if (request.cachePolicy == NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData) {
        list = lib->curl_slist_append(list, "Cache-Control: no-cache");
        list = lib->curl_slist_append(list, "Pragma: no-cache");
    }
    // libcurl does not copy the list, so it is declared outside the loop and outlives each hop's
    // handle.
    std::unique_ptr<curl_slist, decltype(lib->curl_slist_free_all)> headers(list, lib->curl_slist_free_all);

    std::string url = request.url;
    for (int hop = 0;; ++hop) {
        if (!URLTransportPolicy::allows(url, error)) return false;
        // Hop 0 is the request itself, so with a limit of 5 the sixth redirect fails.
        if (hop > kMaxRedirects) return fail(error, urlError(NSURLErrorHTTPTooManyRedirects, "Too many redirects."));
        if (cancelled.load()) return fail(error, urlError(NSURLErrorCancelled, "cancelled"));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // libcurl takes a time-out of 0 as none, so an expired one ends here.
        if (left.count() <= 0) return fail(error, urlError(NSURLErrorTimedOut, "The request timed out."));

        std::unique_ptr<CURL, decltype(lib->curl_easy_cleanup)> curl(lib->curl_easy_init(), lib->curl_easy_cleanup);
        if (!curl) return fail(error, urlError(NSURLErrorUnknown, "The network library did not start."));
        head = NSHTTPURLResponse{};
        data.clear();
        CURL* h = curl.get();
        Transfer transfer{lib, h, &request, &cancelled, &head, &data};
        // Redirects are followed here, one hop at a time, so that each target passes the policy.
        CurlHopOptions{url, static_cast<long>(left.count()), headers.get(),
                       static_cast<curl_off_t>(request.maxBodyBytes), &onBody, &onHeader, &onProgress, &transfer}
            .applyTo(*lib, h);
        if (request.httpMethod == "POST") {
            lib->setopt(h, CURLOPT_POST, 1L);
            const auto* bytes = request.httpBodyBytes.get();
            const char* body = bytes ? reinterpret_cast<const char*>(bytes->data()) : request.httpBody.data();
            const size_t length = bytes ? bytes->size() : request.httpBody.size();
            // libcurl keeps only this pointer; the bytes stay in the request, which outlives the
            // handle. The explicit size lets a body hold NUL bytes.
            lib->setopt(h, CURLOPT_POSTFIELDS, body);
            lib->setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        } else if (request.httpMethod != "GET") {
            return fail(error, urlError(NSURLErrorUnsupportedURL, "The request method is not supported."));
        }

        const CURLcode result = lib->curl_easy_perform(h);
        // Cancellation is asked first, so it wins over whatever error or answer came at the same
        // time.
        if (cancelled.load() || result == CURLE_ABORTED_BY_CALLBACK) {
            return fail(error, urlError(NSURLErrorCancelled, "cancelled"));
        }
        if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            return fail(error, urlError(NSURLErrorDataLengthExceedsMaximum, "The answer is too large."));
        }
        if (result != CURLE_OK) return fail(error, errorFor(result));

        lib->curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &head.statusCode);
        head.url = url;
        // The handle owns this text, so it is copied into url before the round ends and frees the
        // handle. A 3xx without a target, such as 304, is returned as the answer.
        char* next = nullptr;
        const bool redirect = head.statusCode >= 300 && head.statusCode < 400;
        // A POST is answered where it was sent: its body is not sent on to another address.
        if (!redirect || request.httpMethod != "GET" ||
            lib->curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next) return true;
        url = next;
    }
}

}  // namespace platform
