/*
 * Drives the shared URL session against HTTP servers running inside the test process and checks
 * what the completion handler receives. Most tests go through fetch(), which starts a task, runs
 * the main queue until the handler has been called and returns what it recorded. The two
 * cancellation tests build their tasks by hand, because they must act between creation and
 * completion. Server handlers run on other threads while the test waits, which lets HeldServer
 * block a request until the test releases it.
 */
#include "platform/net/NSURLSession.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/dispatch/NSThread.h"
#include "platform/dispatch/PendingWork.h"
#include "platform/net/NSURLError.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/MainQueueFixture.h"

namespace {

using kestrin::test::LocalHTTPServer;
using platform::NSURLRequest;
using platform::NSURLRequestCachePolicy;
using platform::NSURLSession;

// What one completion handler saw. The tests hold it by shared_ptr, captured in the handler by
// value, so a handler that runs after a wait has given up still writes to live memory.
struct Outcome {
    bool done = false;
    bool onMainThread = false;
    std::string body;
    platform::NSHTTPURLResponse response;
    std::optional<platform::Error> error;
};

class NSURLSessionTest : public kestrin::test::MainQueueFixture {
protected:
    // Runs the request to its completion on the main queue.
    Outcome fetch(NSURLRequest request) {
        auto outcome = std::make_shared<Outcome>();
        auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
            std::move(request), platform::DispatchQueue::main(),
            [outcome](const platform::Bytes& data, const platform::NSHTTPURLResponse& response,
                      const std::optional<platform::Error>& error) {
                outcome->done = true;
                outcome->onMainThread = platform::NSThread::isMainThread();
                outcome->body = platform::toString(data);
                outcome->response = response;
                outcome->error = error;
            });
        task->resume();
        // In flight from the resume until the completion has run.
        EXPECT_GT(platform::PendingWork::count(), 0);
        EXPECT_TRUE(kestrin::test::settleUntil([&] { return outcome->done; }));
        EXPECT_EQ(task->state(), platform::NSURLSessionDataTask::State::Completed);
        // The handler sets done while it is still running, so the count may reach zero a little
        // later and is waited for, not read once. This also keeps one fetch's work out of the
        // check after the next fetch's resume.
        EXPECT_TRUE(kestrin::test::settleUntil([] { return platform::PendingWork::count() == 0; }));
        return *outcome;
    }
};

TEST_F(NSURLSessionTest, GetAnswersStatusHeadersAndBodyOnTheGivenQueue) {
    LocalHTTPServer server([](const LocalHTTPServer::Request& request) {
        LocalHTTPServer::Response response;
        response.status = request.path == "/missing" ? 404 : 200;
        // Quoted and in upper case here, the charset must come back from textEncodingName()
        // without quotes and in lower case.
        response.headers["Content-Type"] = "text/html; charset=\"ISO-8859-1\"";
        response.headers["X-Answer"] = "42";
        response.body = "body of " + request.path;
        return response;
    });
    ASSERT_TRUE(server.isRunning());

    const Outcome ok = fetch(NSURLRequest(server.url("/doc.json")));
    EXPECT_TRUE(ok.onMainThread);
    ASSERT_FALSE(ok.error.has_value()) << ok.error->localizedDescription();
    EXPECT_EQ(ok.response.statusCode, 200);
    EXPECT_EQ(ok.body, "body of /doc.json");
    // Header names are matched without regard to case: sent as X-Answer, asked for as x-ANSWER.
    EXPECT_EQ(ok.response.valueForHTTPHeaderField("x-ANSWER"), "42");
    EXPECT_EQ(ok.response.textEncodingName(), "iso-8859-1");
    EXPECT_EQ(ok.response.url, server.url("/doc.json"));

    // Any status is an answer; the caller judges it.
    const Outcome missing = fetch(NSURLRequest(server.url("/missing")));
    ASSERT_FALSE(missing.error.has_value());
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_EQ(missing.body, "body of /missing");
}

TEST_F(NSURLSessionTest, CachePolicyAndRequestHeadersReachTheServer) {
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Response{}; });
    ASSERT_TRUE(server.isRunning());

    NSURLRequest reload(server.url("/a"), NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData, 10);
    reload.headers["Accept-Language"] = "pt";
    fetch(reload);
    fetch(NSURLRequest(server.url("/b")));

    // Each fetch runs to its end before the next begins, so index 0 is /a and index 1 is /b.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    // Asking count() first turns an absent header into a failed comparison with an empty string,
    // not an exception from at().
    EXPECT_EQ(requests[0].headers.count("cache-control") ? requests[0].headers.at("cache-control") : "", "no-cache");
    EXPECT_EQ(requests[0].headers.count("accept-language") ? requests[0].headers.at("accept-language") : "", "pt");
    // The default policy adds no cache-control header; only the reload policy above does.
    EXPECT_EQ(requests[1].headers.count("cache-control"), 0u);
}

TEST_F(NSURLSessionTest, RefusedAddressesFailWithoutAnyRequest) {
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Response{}; });
    ASSERT_TRUE(server.isRunning());
    struct Case {
        std::string url;
        long code;
    };
    const Case cases[] = {
        {"", platform::NSURLErrorBadURL},
        {"not an address", platform::NSURLErrorBadURL},
        {"http://example.com/kestrin.json", platform::NSURLErrorUnsupportedURL},
        {"http://10.0.0.1/kestrin.json", platform::NSURLErrorUnsupportedURL},
        {"http://127.0.0.1.example.com/x", platform::NSURLErrorUnsupportedURL},
        {"file:///etc/passwd", platform::NSURLErrorBadURL},
        {"ftp://127.0.0.1/x", platform::NSURLErrorUnsupportedURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A refusal is also reported through the handler, so fetch() works unchanged: the task
        // counts as pending after the resume and ends as Completed.
        const Outcome outcome = fetch(NSURLRequest(c.url));
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->domain, platform::NSURLErrorDomain);
        EXPECT_EQ(outcome.error->code, c.code);
        EXPECT_TRUE(outcome.body.empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(NSURLSessionTest, RedirectsAreFollowedOnlyToAllowedTargets) {
    LocalHTTPServer server([&](const LocalHTTPServer::Request& request) {
        LocalHTTPServer::Response response;
        if (request.path == "/moved") {
            response.status = 302;
            // A relative Location is resolved against the address that sent it, and the response
            // must report the address finally reached, not the one asked for.
            response.headers["Location"] = "/final";
        } else if (request.path == "/away") {
            response.status = 301;
            // The first address is allowed, but the target of a redirect has to pass the same
            // rule: plain http to a remote host is refused, with the same code as a direct
            // request.
            response.headers["Location"] = "http://example.com/final";
        } else if (request.path == "/loop") {
            response.status = 302;
            // This path never gives a final answer, so the fetch has to end by a limit on the
            // number of redirects.
            response.headers["Location"] = "/loop";
        } else {
            response.body = "final";
        }
        return response;
    });
    ASSERT_TRUE(server.isRunning());

    const Outcome moved = fetch(NSURLRequest(server.url("/moved")));
    ASSERT_FALSE(moved.error.has_value());
    EXPECT_EQ(moved.body, "final");
    EXPECT_EQ(moved.response.url, server.url("/final"));

    const Outcome away = fetch(NSURLRequest(server.url("/away")));
    ASSERT_TRUE(away.error.has_value());
    EXPECT_EQ(away.error->code, platform::NSURLErrorUnsupportedURL);

    const Outcome loop = fetch(NSURLRequest(server.url("/loop")));
    ASSERT_TRUE(loop.error.has_value());
    EXPECT_EQ(loop.error->code, platform::NSURLErrorHTTPTooManyRedirects);
}

TEST_F(NSURLSessionTest, BodyAboveTheBoundFails) {
    LocalHTTPServer server([](const LocalHTTPServer::Request&) {
        LocalHTTPServer::Response response;
        response.body = std::string(4096, 'x');
        return response;
    });
    ASSERT_TRUE(server.isRunning());
    NSURLRequest small(server.url("/big"));
    // A body of 4096 bytes exceeds this bound of 1000. The handler must then get no body at all,
    // not the part that would have fitted.
    small.maxBodyBytes = 1000;
    const Outcome outcome = fetch(small);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, platform::NSURLErrorDataLengthExceedsMaximum);
    EXPECT_TRUE(outcome.body.empty());

    NSURLRequest exact(server.url("/big"));
    // The bound is inclusive: 4096 bytes pass a limit of 4096.
    exact.maxBodyBytes = 4096;
    EXPECT_EQ(fetch(exact).body.size(), 4096u);
}

// A server that holds its answer until the test lets it go.
class HeldServer {
public:
    HeldServer()
        : server_([this](const LocalHTTPServer::Request&) {
              // Records that the request has arrived, then sleeps with the mutex given up, so that
              // entered() and release() can take it. The predicate covers spurious wakeups and a
              // release() that came before the wait.
              std::unique_lock lock(mutex_);
              entered_ = true;
              released_.wait(lock, [this] { return release_; });
              LocalHTTPServer::Response response;
              response.body = "late";
              return response;
          }) {}
    // This body runs before the members are destroyed, so a handler still waiting is let go before
    // server_ is torn down, even when an assertion has ended the test early.
    ~HeldServer() { release(); }
    // May be called more than once, as the tests call it and the destructor calls it again. The
    // flag stays set, so a request arriving later is answered at once.
    void release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        // Notified after the lock is dropped, so a woken handler does not run straight into a held
        // mutex.
        released_.notify_all();
    }
    LocalHTTPServer& server() { return server_; }
    bool entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    bool entered_ = false;
    // Declared last, so it is built after the mutex, the condition and the flags that its handler
    // uses, and destroyed before them.
    LocalHTTPServer server_;
};

TEST_F(NSURLSessionTest, SilentServerTimesOut) {
    HeldServer held;
    ASSERT_TRUE(held.server().isRunning());
    // The last argument is the timeout. The server stays silent until release(), so the timeout is
    // what has to end this fetch.
    const Outcome outcome = fetch(NSURLRequest(held.server().url("/slow"), NSURLRequestCachePolicy::UseProtocolCachePolicy, 0.2));
    held.release();
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->code, platform::NSURLErrorTimedOut);
    EXPECT_TRUE(outcome.body.empty());
}

TEST_F(NSURLSessionTest, CancelEndsARunningTaskWithTheCancelledCode) {
    HeldServer held;
    ASSERT_TRUE(held.server().isRunning());
    auto outcome = std::make_shared<Outcome>();
    int calls = 0;
    auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
        NSURLRequest(held.server().url("/slow")), nullptr,
        [outcome, &calls](const platform::Bytes&, const platform::NSHTTPURLResponse&,
                          const std::optional<platform::Error>& error) {
            ++calls;
            outcome->done = true;
            outcome->error = error;
        });
    task->resume();
    // Waiting until the server holds the request ensures that the cancel hits a task in flight and
    // not one that has yet to connect.
    ASSERT_TRUE(kestrin::test::settleUntil([&] { return held.entered(); }));
    task->cancel();
    ASSERT_TRUE(kestrin::test::settleUntil([&] { return outcome->done; }));
    held.release();
    ASSERT_TRUE(outcome->error.has_value());
    EXPECT_EQ(outcome->error->code, platform::NSURLErrorCancelled);
    // On a finished task both calls must do nothing, so calls stays at 1.
    task->resume();
    task->cancel();
    EXPECT_EQ(calls, 1);
}

TEST_F(NSURLSessionTest, ATaskCancelledBeforeResumeNeverFetches) {
    LocalHTTPServer server([](const LocalHTTPServer::Request&) { return LocalHTTPServer::Response{}; });
    ASSERT_TRUE(server.isRunning());
    auto outcome = std::make_shared<Outcome>();
    auto task = NSURLSession::sharedSession()->dataTaskWithRequest(
        NSURLRequest(server.url("/never")), nullptr,
        [outcome](const platform::Bytes&, const platform::NSHTTPURLResponse&,
                  const std::optional<platform::Error>& error) {
            outcome->done = true;
            outcome->error = error;
        });
    task->cancel();
    // The earlier cancel must win over this resume, yet the handler still has to run and report
    // the cancelled code.
    task->resume();
    ASSERT_TRUE(kestrin::test::settleUntil([&] { return outcome->done; }));
    ASSERT_TRUE(outcome->error.has_value());
    EXPECT_EQ(outcome->error->code, platform::NSURLErrorCancelled);
    // The error code alone would look the same for a cancel in flight; the count shows that the
    // running server never saw the path.
    EXPECT_EQ(server.requestCount("/never"), 0);
}

}  // namespace
