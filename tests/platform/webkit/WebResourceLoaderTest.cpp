/*
 * Runs WebResourceLoader against a local test server and checks redirects, cookies, size and
 * redirect bounds, certificate trust and basic authentication. Each load builds a fresh loader
 * over the process-wide cookie and credential stores, so anything one load remembers for the next
 * lives in those stores or in the keychain. A recording delegate supplies the decisions the loader
 * asks for and keeps what it was asked, which the tests then compare with what the server
 * returned. The stores are emptied before and after each test, because leftovers would change
 * which requests carry cookies or credentials.
 */
#include "platform/webkit/WebResourceLoader.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/NSURLError.h"
#include "platform/net/Reachability.h"
#include "platform/security/Keychain.h"
#include "platform/webkit/NSHTTPCookieStorage.h"
#include "platform/webkit/NSURLCredentialStorage.h"
#include "tests/support/TestDevice.h"
#include "tests/support/web/WebTestServer.h"

namespace {

using kestrin::test::WebTestServer;
using platform::NSURLCredentialPersistence;
using platform::NSURLSessionAuthChallengeDisposition;
using platform::WebRequest;
using platform::WebResponse;

// Answers what the test set and records what it was asked.
class RecordingDelegate : public platform::WebResourceLoaderDelegate {
public:
    // Refuses by default, so a test has to opt in to accept an untrusted certificate.
    bool trust = false;
    std::vector<std::string> trustAsked;
    std::vector<platform::NSURLAuthenticationChallenge> challenges;
    // Consumed from the front, one per challenge, so the order of the pushes is the order of the
    // replies.
    std::vector<platform::NSURLAuthenticationAnswer> answers;
    std::vector<std::string> redirects;

    bool shouldTrustServer(const std::string& host) override {
        trustAsked.push_back(host);
        return trust;
    }
    platform::NSURLAuthenticationAnswer didReceiveAuthenticationChallenge(
        const platform::NSURLAuthenticationChallenge& challenge) override {
        challenges.push_back(challenge);
        // Once the queue is empty, a default-constructed answer is returned. The tests rely on
        // this meaning default handling, where the server's 401 page is delivered as the response.
        if (answers.empty()) return {};
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    bool willRedirectTo(const std::string& url) override {
        // Records the target of the redirect, not the address being left, and lets every redirect
        // go on.
        redirects.push_back(url);
        return true;
    }
};

class WebResourceLoaderTest : public kestrin::test::TestDevice {
protected:
    // The base fixture is set up first, then both shared stores are cleared, since they outlive a
    // single test.
    void SetUp() override {
        TestDevice::SetUp();
        platform::NSHTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
    }
    // Clears the stores before the base fixture is torn down, the reverse of the set-up order.
    void TearDown() override {
        platform::NSHTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
        platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
        TestDevice::TearDown();
    }

    // Performs one complete load with a new loader, so two calls in a row share nothing but the
    // two stores. The delegate may be null, and the default limits apply unless a test passes its
    // own.
    bool load(const std::string& url, WebResponse* response, platform::Error* error,
              platform::WebResourceLoaderDelegate* delegate = nullptr, platform::WebPageLimits limits = {}) {
        platform::WebResourceLoader loader(platform::NSHTTPCookieStorage::sharedHTTPCookieStorage(),
                                           platform::NSURLCredentialStorage::sharedCredentialStorage(), limits);
        // The loader takes a cancel flag by reference; it stays false here, so no load in these
        // tests ends through it.
        std::atomic<bool> cancelled{false};
        WebRequest request;
        request.url = url;
        return loader.load(request, delegate, cancelled, response, error);
    }

    static std::string text(const WebResponse& response) {
        return std::string(response.body.begin(), response.body.end());
    }
};

WebTestServer::Response htmlAnswer(const std::string& body) {
    WebTestServer::Response response;
    response.headers["Content-Type"] = "text/html; charset=utf-8";
    response.body = body;
    return response;
}

// A site whose every page asks for "ann" and the given password (realm "Members").
WebTestServer::Handler membersSite(const std::string& password) {
    // The password is captured by value because the handler runs long after the argument to this
    // function is gone.
    return [password](const WebTestServer::Request& request) {
        if (request.user == "ann" && request.password == password) return htmlAnswer("welcome");
        // Wrong or absent credentials get the same 401 with the realm, which is what makes the
        // loader ask its delegate again.
        WebTestServer::Response response = htmlAnswer("denied");
        response.status = 401;
        response.basicRealm = "Members";
        return response;
    };
}

TEST_F(WebResourceLoaderTest, FollowsRedirectsAndKeepsCookiesInTheOneStore) {
    // The first page sets a cookie while redirecting, and the second echoes the Cookie header it
    // received. The body therefore shows whether a cookie taken from a redirect response was
    // already sent on the very next request.
    WebTestServer server([](const WebTestServer::Request& request) {
        if (request.path == "/start") {
            auto response = htmlAnswer("moved");
            response.status = 302;
            response.headers["Location"] = "/end";
            response.headers["Set-Cookie"] = "session=abc; Path=/";
            return response;
        }
        return htmlAnswer("cookie:" + (request.headers.count("cookie") ? request.headers.at("cookie") : std::string()));
    });
    ASSERT_TRUE(server.isRunning());
    RecordingDelegate delegate;
    WebResponse response;
    platform::Error error;
    ASSERT_TRUE(load(server.url("/start"), &response, &error, &delegate)) << error.localizedDescription();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.url, server.url("/end"));
    EXPECT_EQ(text(response), "cookie:session=abc");
    // The two lists record opposite ends of the same hop: the response keeps the address that was
    // left (/start), the delegate was told the address to come (/end).
    EXPECT_EQ(response.redirects, std::vector<std::string>{server.url("/start")});
    EXPECT_EQ(delegate.redirects, std::vector<std::string>{server.url("/end")});
    EXPECT_EQ(response.mimeType(), "text/html");

    auto& cookies = platform::NSHTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_EQ(cookies.cookies(), std::vector<std::string>{"127.0.0.1 session=abc"});
    // Emptying the store must affect the next load too: /end then echoes nothing after "cookie:",
    // which shows that the cookie came from this store and no other place.
    cookies.deleteAllCookies();
    EXPECT_TRUE(cookies.cookies().empty());
    ASSERT_TRUE(load(server.url("/end"), &response, &error));
    EXPECT_EQ(text(response), "cookie:");
}

TEST_F(WebResourceLoaderTest, EndsWithAnErrorOutsideItsBounds) {
    WebTestServer server([](const WebTestServer::Request& request) {
        // This path redirects to itself, so the load can only end through the redirect limit.
        if (request.path == "/loop") {
            WebTestServer::Response response;
            response.status = 302;
            response.headers["Location"] = "/loop";
            return response;
        }
        // 4096 bytes against the limit of 1024 set below, so the /big case must fail on length.
        return htmlAnswer(std::string(4096, 'x'));
    });
    ASSERT_TRUE(server.isRunning());
    platform::WebPageLimits limits;
    limits.maxBodyBytes = 1024;
    struct Case {
        std::string url;
        long code;
    };
    // The last two addresses never reach the server: one has a scheme that is not supported, the
    // other is no URL at all, and both give the same code.
    const Case cases[] = {
        {server.url("/big"), platform::NSURLErrorDataLengthExceedsMaximum},
        {server.url("/loop"), platform::NSURLErrorHTTPTooManyRedirects},
        {"ftp://127.0.0.1/", platform::NSURLErrorUnsupportedURL},
        {"not an address", platform::NSURLErrorUnsupportedURL},
    };
    for (const auto& c : cases) {
        WebResponse response;
        platform::Error error;
        EXPECT_FALSE(load(c.url, &response, &error, nullptr, limits)) << c.url;
        EXPECT_EQ(error.code, c.code) << c.url;
    }
    // Set only after the table has run, because the cases above need the network to be reachable.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    WebResponse response;
    platform::Error error;
    EXPECT_FALSE(load(server.url("/small"), &response, &error));
    EXPECT_EQ(error.code, platform::NSURLErrorNotConnectedToInternet);
    // A count of zero shows the load was stopped by the device status before a request went out,
    // not by a failed connection.
    EXPECT_EQ(server.requestCount("/small"), 0);
}

TEST_F(WebResourceLoaderTest, AnUntrustedCertificateLoadsOnlyWhenTheDelegateAcceptsItsHost) {
    WebTestServer server([](const WebTestServer::Request&) { return htmlAnswer("<title>secure</title>"); },
                         WebTestServer::Kind::TLS);
    ASSERT_TRUE(server.isRunning());
    WebResponse response;
    platform::Error error;
    // With no delegate there is nobody to accept the certificate, so the load fails.
    EXPECT_FALSE(load(server.url("/"), &response, &error));
    EXPECT_EQ(error.code, platform::NSURLErrorServerCertificateUntrusted);

    // A delegate that says no gives the same result, but it must have been asked exactly once, and
    // by host name without the port.
    RecordingDelegate refusing;
    EXPECT_FALSE(load(server.url("/"), &response, &error, &refusing));
    EXPECT_EQ(refusing.trustAsked, std::vector<std::string>{"127.0.0.1"});

    RecordingDelegate accepting;
    accepting.trust = true;
    ASSERT_TRUE(load(server.url("/"), &response, &error, &accepting)) << error.localizedDescription();
    // An accepted certificate is still marked on the response, so a caller can tell this page from
    // one whose certificate was verified.
    EXPECT_TRUE(response.serverTrustOverridden);
    EXPECT_EQ(text(response), "<title>secure</title>");
}

TEST_F(WebResourceLoaderTest, BasicChallengesAreAnsweredAndCredentialsKeptAsAsked) {
    // The password contains a quote, a backslash and a line break, so a login succeeds only if
    // these characters reach the server unchanged.
    WebTestServer server(membersSite("p'w\\\n"));
    ASSERT_TRUE(server.isRunning());
    WebResponse response;
    platform::Error error;

    // Default handling shows the 401 page.
    RecordingDelegate none;
    // The load counts as successful although the status is 401: an HTTP error status is a
    // response, not a load error.
    ASSERT_TRUE(load(server.url("/"), &response, &error, &none));
    EXPECT_EQ(response.statusCode, 401);
    ASSERT_EQ(none.challenges.size(), 1u);
    EXPECT_EQ(none.challenges[0].protectionSpace.realm, "Members");
    EXPECT_EQ(none.challenges[0].protectionSpace.host, "127.0.0.1");

    // Cancel ends the load.
    RecordingDelegate cancelling;
    // The credential is left empty because cancelling does not use one.
    cancelling.answers.push_back({NSURLSessionAuthChallengeDisposition::CancelAuthenticationChallenge, {}});
    EXPECT_FALSE(load(server.url("/"), &response, &error, &cancelling));
    EXPECT_EQ(error.code, platform::NSURLErrorUserCancelledAuthentication);

    // A wrong answer is asked again with what was typed; the right one is kept for the run.
    RecordingDelegate typing;
    // Two answers are queued, so the server's refusal of the first must lead to a second
    // challenge. That one carries a failure count of 1 and proposes the rejected credential, so a
    // prompt can show it again.
    typing.answers.push_back({NSURLSessionAuthChallengeDisposition::UseCredential, {"ann", "wrong", NSURLCredentialPersistence::ForSession}});
    typing.answers.push_back({NSURLSessionAuthChallengeDisposition::UseCredential, {"ann", "p'w\\\n", NSURLCredentialPersistence::ForSession}});
    ASSERT_TRUE(load(server.url("/"), &response, &error, &typing));
    EXPECT_EQ(text(response), "welcome");
    ASSERT_EQ(typing.challenges.size(), 2u);
    EXPECT_EQ(typing.challenges[1].previousFailureCount, 1);
    ASSERT_TRUE(typing.challenges[1].proposedCredential);
    EXPECT_EQ(typing.challenges[1].proposedCredential->password, "wrong");
    // This delegate has no answers, so it would end on the 401 page if it were asked. The welcome
    // text and the empty challenge list show that the credential kept for the session was used
    // instead.
    RecordingDelegate later;
    ASSERT_TRUE(load(server.url("/"), &response, &error, &later));
    EXPECT_EQ(text(response), "welcome");
    EXPECT_TRUE(later.challenges.empty());
}

TEST_F(WebResourceLoaderTest, APermanentCredentialGoesToTheKeychainAndOutlivesTheRun) {
    WebTestServer server(membersSite("secret"));
    ASSERT_TRUE(server.isRunning());
    WebResponse response;
    platform::Error error;
    RecordingDelegate typing;
    // Same flow as a session credential, but the persistence asks for storage that survives a
    // session reset.
    typing.answers.push_back({NSURLSessionAuthChallengeDisposition::UseCredential, {"ann", "secret", NSURLCredentialPersistence::Permanent}});
    ASSERT_TRUE(load(server.url("/"), &response, &error, &typing));
    EXPECT_EQ(text(response), "welcome");

    platform::KeychainQuery query;
    query.service = platform::NSURLCredentialStorage::kKeychainService;
    std::vector<platform::KeychainItem> items;
    ASSERT_EQ(platform::Keychain::SecItemCopyAllMatching(query, &items), platform::errSecSuccess);
    // Exactly one item is expected, so the login must not leave duplicates behind.
    ASSERT_EQ(items.size(), 1u);
    // The account is scheme, host and port followed by a space and the realm. The port is part of
    // it, so servers on different ports of one host have separate entries.
    EXPECT_EQ(items[0].account, "http://127.0.0.1:" + std::to_string(server.port()) + " Members");

    // A new run (the session forgotten) still answers from the keychain.
    platform::NSURLCredentialStorage::sharedCredentialStorage().resetSession();
    RecordingDelegate later;
    ASSERT_TRUE(load(server.url("/"), &response, &error, &later));
    EXPECT_EQ(text(response), "welcome");
    EXPECT_TRUE(later.challenges.empty());

    // "Don't save" keeps nothing.
    platform::NSURLProtectionSpace space{"127.0.0.1", server.port(), "http", "Members"};
    // The stored credential has to go first; otherwise the next load would be answered from it and
    // the delegate would never be asked.
    platform::NSURLCredentialStorage::sharedCredentialStorage().removeCredentialForProtectionSpace(space);
    RecordingDelegate once;
    once.answers.push_back({NSURLSessionAuthChallengeDisposition::UseCredential, {"ann", "secret", NSURLCredentialPersistence::None}});
    ASSERT_TRUE(load(server.url("/"), &response, &error, &once));
    // The load succeeded with this credential, yet a lookup for the same space finds nothing, so
    // it was used once and neither kept for the session nor saved.
    EXPECT_FALSE(platform::NSURLCredentialStorage::sharedCredentialStorage().defaultCredentialForProtectionSpace(space));
}

}  // namespace
