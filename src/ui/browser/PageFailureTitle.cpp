/*
 * Turns the error of a failed load into one of five titles, choosing by the error's domain first
 * and its code second.
 */
#include "ui/browser/PageFailureTitle.h"

#include "platform/net/NSURLError.h"
#include "platform/webkit/HTMLDocument.h"

namespace kestrin {

const char* PageFailureTitle::forError(const platform::Error& error) {
    using platform::HTMLDocument;
    // A code has meaning only within its domain, so the domain is settled before any code is
    // compared. A document error ends here: the two size limits read as too large, the rest as not
    // found.
    if (error.domain == HTMLDocument::kErrorDomain) {
        const bool tooLarge = error.code == HTMLDocument::PageTooLarge || error.code == HTMLDocument::PageNestedTooDeeply;
        return tooLarge ? kPageTooLarge : kServerNotFound;
    }
    if (error.domain != platform::NSURLErrorDomain) return kServerNotFound;
    switch (error.code) {
        case platform::NSURLErrorCannotConnectToHost:
        case platform::NSURLErrorNetworkConnectionLost: return kCannotConnect;
        case platform::NSURLErrorSecureConnectionFailed:
        case platform::NSURLErrorServerCertificateUntrusted: return kNoSecureConnection;
        case platform::NSURLErrorDataLengthExceedsMaximum: return kPageTooLarge;
        case platform::NSURLErrorTimedOut: return kTimedOut;
        default: return kServerNotFound;
    }
}

}  // namespace kestrin
