/*
 * Turns result codes of the network library into errors of the URL loading domain. forResult gets
 * the library's text through describe, picks the matching code and builds the error with urlError;
 * codes without a match become the unknown error but keep their text.
 */
#include "platform/net/CurlErrors.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/NSURLError.h"

namespace platform {

Error CurlErrors::urlError(long code, const std::string& description) {
    return Error::withDescription(NSURLErrorDomain, code, description);
}

std::string CurlErrors::describe(int curlCode) {
    // A result code comes from the loaded library; without it there is only the number.
    const CurlLibrary* curl = CurlLibrary::shared();
    // With no library loaded, code 7 reads "network error 7".
    if (!curl) return "network error " + std::to_string(curlCode);
    return curl->curl_easy_strerror(static_cast<CURLcode>(curlCode));
}

Error CurlErrors::forResult(int curlCode) {
    const auto result = static_cast<CURLcode>(curlCode);
    const std::string text = CurlErrors::describe(result);
    switch (result) {
    // Timeouts and malformed addresses get fixed wording; the other cases pass on the library's
    // text.
    case CURLE_OPERATION_TIMEDOUT: return urlError(NSURLErrorTimedOut, "The request timed out.");
    case CURLE_URL_MALFORMAT: return urlError(NSURLErrorBadURL, "The address is not valid.");
    case CURLE_UNSUPPORTED_PROTOCOL: return urlError(NSURLErrorUnsupportedURL, text);
    case CURLE_COULDNT_RESOLVE_HOST: return urlError(NSURLErrorCannotFindHost, text);
    case CURLE_COULDNT_CONNECT: return urlError(NSURLErrorCannotConnectToHost, text);
    // Failed handshakes, rejected peer certificates and local certificate problems all become one
    // secure connection error.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM: return urlError(NSURLErrorSecureConnectionFailed, text);
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return urlError(NSURLErrorNetworkConnectionLost, text);
    // CURLE_OK would land here too, so call this for failed transfers only.
    default: return urlError(NSURLErrorUnknown, text);
    }
}

}  // namespace platform
