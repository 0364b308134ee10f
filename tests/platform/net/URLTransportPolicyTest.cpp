/*
 * Runs a table of addresses through the transport rule. It allows https to any host and plain http
 * only to localhost, 127.x.x.x and ::1, and each refusal must fill in an error with the expected
 * domain and code.
 */
#include "platform/net/URLTransportPolicy.h"

#include <gtest/gtest.h>

#include "platform/net/NSURLError.h"

namespace {

using platform::URLTransportPolicy;

TEST(URLTransportPolicyTest, HttpsAnywhereHttpOnlyOnThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
        long code;  // when refused
    };
    const Case cases[] = {
        {"https://example.com/vi3radevaz/internal_messages/kestrin.json", true, 0},
        {"HTTPS://EXAMPLE.COM/", true, 0},
        {"http://127.0.0.1:8080/doc.json", true, 0},
        {"http://127.200.3.4/doc.json", true, 0},
        {"http://localhost/doc.json", true, 0},
        {"http://LocalHost:9/doc.json", true, 0},
        {"http://[::1]:8080/doc.json", true, 0},
        {"http://example.com/doc.json", false, platform::NSURLErrorUnsupportedURL},
        {"http://128.0.0.1/doc.json", false, platform::NSURLErrorUnsupportedURL},
        {"http://192.168.1.1/doc.json", false, platform::NSURLErrorUnsupportedURL},
        {"http://localhost.example.com/", false, platform::NSURLErrorUnsupportedURL},
        {"http://[::2]/", false, platform::NSURLErrorUnsupportedURL},
        {"javascript:alert(1)", false, platform::NSURLErrorBadURL},
        {"file:///etc/hosts", false, platform::NSURLErrorBadURL},
        {"ftp://127.0.0.1/", false, platform::NSURLErrorUnsupportedURL},
        {"", false, platform::NSURLErrorBadURL},
        {"://nothing", false, platform::NSURLErrorBadURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        platform::Error error;
        EXPECT_EQ(URLTransportPolicy::allows(c.url, &error), c.allowed);
        if (!c.allowed) {
            EXPECT_EQ(error.domain, platform::NSURLErrorDomain);
            EXPECT_EQ(error.code, c.code);
        }
    }
}

}  // namespace
