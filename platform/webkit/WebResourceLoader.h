#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/webkit/NSURLCredential.h"
#include "platform/webkit/WebPageLimits.h"
#include "platform/webkit/WebRequest.h"

namespace platform {

class NSHTTPCookieStorage;
class NSURLCredentialStorage;

// A server's request for credentials, as the loader hands it to its delegate.
struct NSURLAuthenticationChallenge {
    NSURLProtectionSpace protectionSpace;
    // Rounds already answered for this request and space.
    int previousFailureCount = 0;
    // The credential of the last round, when there was one.
    std::optional<NSURLCredential> proposedCredential;
};

enum class NSURLSessionAuthChallengeDisposition { UseCredential, CancelAuthenticationChallenge, PerformDefaultHandling };

struct NSURLAuthenticationAnswer {
    NSURLSessionAuthChallengeDisposition disposition = NSURLSessionAuthChallengeDisposition::PerformDefaultHandling;
    NSURLCredential credential;
};

// What the loader asks while it loads, on the loading thread.
class WebResourceLoaderDelegate {
public:
    virtual ~WebResourceLoaderDelegate() = default;
    // A server of `host` whose certificate did not verify: true accepts it for
    // this load. Refused unless the delegate says otherwise.
    virtual bool shouldTrustServer(const std::string& /*host*/) { return false; }
    // A 401 with a Basic challenge and no usable stored credential. Default
    // handling ends the load with the 401 page.
    virtual NSURLAuthenticationAnswer didReceiveAuthenticationChallenge(const NSURLAuthenticationChallenge&) {
        return {};
    }
    // Before a redirect to `url` is followed; false ends the load with the
    // redirect answer.
    virtual bool willRedirectTo(const std::string& /*url*/) { return true; }
};

// Loads one request over HTTP or HTTPS with libcurl, blocking the calling
// thread (never the main thread): redirects followed one hop at a time,
// certificates verified against the system's authorities, cookies read and
// written in the given store, Basic authentication answered from the
// credential storage or the delegate, and the page limits' bounds on size,
// time and redirects. Errors are NSURLErrorDomain errors.
class WebResourceLoader {
public:
    WebResourceLoader(NSHTTPCookieStorage& cookies, NSURLCredentialStorage& credentials, WebPageLimits limits = {});

    // True with the last answer (whatever its status); false with an error.
    // `cancelled` ends the load at the next progress check.
    bool load(const WebRequest& request, WebResourceLoaderDelegate* delegate, const std::atomic<bool>& cancelled,
              WebResponse* response, Error* error) const;

    const WebPageLimits& limits() const { return limits_; }

private:
    NSHTTPCookieStorage& cookies_;
    NSURLCredentialStorage& credentials_;
    WebPageLimits limits_;
};

}  // namespace platform
