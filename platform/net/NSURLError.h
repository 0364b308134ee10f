#pragma once

namespace platform {

// The domain of URL loading errors and the codes its tasks report.
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";

enum NSURLErrorCode : long {
    NSURLErrorUnknown = -1,
    // The task was cancelled before it ended.
    NSURLErrorCancelled = -999,
    // The address could not be parsed.
    NSURLErrorBadURL = -1000,
    // The transfer did not end within the request's time-out.
    NSURLErrorTimedOut = -1001,
    // A scheme other than https, or plain http to a host off this machine.
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    // The device's network is off.
    NSURLErrorNotConnectedToInternet = -1009,
    // The user cancelled a server's request for credentials.
    NSURLErrorUserCancelledAuthentication = -1012,
    // The body is larger than the request allows.
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorSecureConnectionFailed = -1200,
    // The server's certificate did not verify and nobody accepted it.
    NSURLErrorServerCertificateUntrusted = -1202,
};

}  // namespace platform
