/*
 * Checks which sentence PageFailureTitle::forError gives for a failed page load, from the error's
 * domain and code together. A table pairs both with the expected title, and one loop runs through
 * it.
 */
#include "ui/browser/PageFailureTitle.h"

#include <gtest/gtest.h>

#include "platform/net/NSURLError.h"
#include "platform/webkit/HTMLDocument.h"

namespace kestrin::test {
namespace {

TEST(PageFailureTitleTest, EachFailureSaysWhatWentWrong) {
    using platform::HTMLDocument;
    struct Case {
        const char* domain;
        long code;
        const char* title;
    };
    // Several codes share a title, such as a refused and a lost connection. The last row takes a
    // code that has its own title under NSURLErrorDomain and puts it under another domain: it must
    // get the general title, so a code may not be looked up without its domain.
    const Case cases[] = {
        {platform::NSURLErrorDomain, platform::NSURLErrorCannotFindHost, "Kestrin can't find the server."},
        {platform::NSURLErrorDomain, platform::NSURLErrorCannotConnectToHost, "Kestrin can't connect to the server."},
        {platform::NSURLErrorDomain, platform::NSURLErrorNetworkConnectionLost, "Kestrin can't connect to the server."},
        {platform::NSURLErrorDomain, platform::NSURLErrorSecureConnectionFailed,
         "Kestrin can't make a secure connection to the server."},
        {platform::NSURLErrorDomain, platform::NSURLErrorServerCertificateUntrusted,
         "Kestrin can't make a secure connection to the server."},
        {platform::NSURLErrorDomain, platform::NSURLErrorDataLengthExceedsMaximum, "The page is too large to show."},
        {platform::NSURLErrorDomain, platform::NSURLErrorTimedOut, "The server took too long to answer."},
        {HTMLDocument::kErrorDomain, HTMLDocument::PageTooLarge, "The page is too large to show."},
        {HTMLDocument::kErrorDomain, HTMLDocument::PageNestedTooDeeply, "The page is too large to show."},
        // Nothing more precise to say.
        {HTMLDocument::kErrorDomain, HTMLDocument::PageUnreadable, "Kestrin can't find the server."},
        {platform::NSURLErrorDomain, platform::NSURLErrorUnknown, "Kestrin can't find the server."},
        {"NSPOSIXErrorDomain", platform::NSURLErrorTimedOut, "Kestrin can't find the server."},
    };
    for (const auto& c : cases) {
        // Both sides are C strings, so the text is compared and not the pointers. The domain and
        // code are printed to identify a failing row.
        EXPECT_STREQ(PageFailureTitle::forError(platform::Error(c.domain, c.code)), c.title) << c.domain << " " << c.code;
    }
}

}  // namespace
}  // namespace kestrin::test
