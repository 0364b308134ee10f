/*
 * Runs the HTTP server on real loopback sockets and checks its answers, its refusals and its
 * limits on connections, time and speed. The server calls a factory for a handler per connection;
 * the handler takes body pieces, the end of the body or a failure, then gives the response. What
 * the handlers see goes into one shared record, which the tests poll because the server works on
 * its own threads. Tests that need a connection to stay open send half a head and wait until the
 * record counts it before going on.
 */
#include "platform/net/HTTPServer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LoopbackClient.h"
#include "tests/support/SettleUntil.h"

namespace {

using kestrin::test::LoopbackClient;
using kestrin::test::settleUntil;
using namespace std::chrono_literals;

// What the handlers of one server saw, shared by every connection.
struct Record {
    // Guards `bodies` and `failures`; the counters below are atomic and need no lock.
    std::mutex mutex;
    std::vector<std::string> bodies;
    int failures = 0;
    // Connections the server has taken in, and those it has let go.
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};
};

// Answers GET and HEAD with the path, reads POST bodies whole and echoes their size.
class EchoHandler : public platform::HTTPConnectionHandler {
public:
    // The handler's lifetime stands for the connection's: counted as opened when made and as
    // closed when destroyed.
    explicit EchoHandler(std::shared_ptr<Record> record) : record_(std::move(record)) { ++record_->opened; }
    ~EchoHandler() override { ++record_->closed; }
    // A method refused here is answered with 405, as the BREW case shows.
    bool supportsMethod(const std::string& method, const std::string&) override {
        return method == "GET" || method == "HEAD" || method == "POST";
    }
    // A body may come in several pieces, so they are joined until its end.
    void processBodyData(std::string_view chunk) override { body_.append(chunk); }
    void bodyDidEnd() override {
        std::lock_guard lock(record_->mutex);
        // Copied and not cleared, since responseFor still needs the size afterwards.
        record_->bodies.push_back(body_);
    }
    void requestDidFail() override {
        std::lock_guard lock(record_->mutex);
        ++record_->failures;
    }
    std::optional<platform::HTTPResponse> responseFor(const platform::HTTPRequestHead& head) override {
        // No response becomes a 404.
        if (head.path == "/missing") return std::nullopt;
        if (head.method == "POST") {
            const auto size = body_.size();
            // The handler serves further requests on the same connection; without this the next
            // POST would count these bytes too.
            body_.clear();
            return platform::HTTPResponse::data(200, "got " + std::to_string(size), "text/plain");
        }
        return platform::HTTPResponse::data(200, "path " + head.path, "text/plain");
    }

private:
    std::shared_ptr<Record> record_;
    std::string body_;
};

class HTTPServerTest : public ::testing::Test {
protected:
    // Replaces any server started before, so a test can call it again with other options. Expects
    // rather than asserts success, because an ASSERT cannot be used in a function that returns a
    // value.
    platform::HTTPServer& start(platform::HTTPServer::Options options = {}) {
        // The factory holds its own reference to the record, so handlers of an earlier server keep
        // counting in the old one after record_ is replaced.
        server_ = std::make_unique<platform::HTTPServer>(
            [record = record_] { return std::make_unique<EchoHandler>(record); }, options);
        platform::Error error;
        EXPECT_TRUE(server_->start(&error)) << error.localizedDescription();
        return *server_;
    }
    std::uint16_t port() const { return server_->port(); }

    // Declared before the server and so destroyed after it.
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
    std::unique_ptr<platform::HTTPServer> server_;
};

TEST_F(HTTPServerTest, AnswersRequestsOnOneKeptAliveConnection) {
    start();
    ASSERT_NE(port(), 0);
    // The literals join into one string, so all four requests are sent together without waiting
    // for answers. The last asks to close, which ends the exchange.
    const std::string answer = LoopbackClient::exchange(
        port(), {"GET /a%20b HTTP/1.1\r\nHost: x\r\n\r\n"
                 "HEAD /h HTTP/1.1\r\nHost: x\r\n\r\n"
                 "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
                 "GET /missing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"});
    // Four answers, in order, on the one connection.
    std::vector<std::size_t> starts;
    // Splitting at the status line works because none of the bodies contains that text.
    for (auto at = answer.find("HTTP/1.1 "); at != std::string::npos; at = answer.find("HTTP/1.1 ", at + 1)) {
        starts.push_back(at);
    }
    ASSERT_EQ(starts.size(), 4u) << answer;
    // From one status line up to the next, or to the end for the last answer.
    const auto piece = [&](std::size_t i) {
        return answer.substr(starts[i], (i + 1 < starts.size() ? starts[i + 1] : answer.size()) - starts[i]);
    };
    EXPECT_EQ(LoopbackClient::statusOf(piece(0)), 200);
    EXPECT_EQ(LoopbackClient::bodyOf(piece(0)), "path /a b");
    EXPECT_NE(piece(0).find("Content-Type: text/plain\r\n"), std::string::npos) << piece(0);
    // HEAD: the length of the page, no body.
    EXPECT_EQ(LoopbackClient::statusOf(piece(1)), 200);
    // "path /h" is 7 bytes.
    EXPECT_NE(piece(1).find("Content-Length: 7\r\n"), std::string::npos) << piece(1);
    EXPECT_EQ(LoopbackClient::bodyOf(piece(1)), "");
    EXPECT_EQ(LoopbackClient::bodyOf(piece(2)), "got 5");
    EXPECT_EQ(LoopbackClient::statusOf(piece(3)), 404);
    // Requests without a body add nothing here, not even an empty entry.
    EXPECT_EQ(record_->bodies, std::vector<std::string>{"hello"});
}

TEST_F(HTTPServerTest, RefusesBadRequestsAndCloses) {
    platform::HTTPServer::Options options;
    // The cases below go just past these bounds: a length of 101 against 100, a target of 9001
    // against 8192, and a header of 20000 against 16384. The long target still fits the
    // connection's memory, so it fails as a target with 414.
    options.maxBodySize = 100;
    options.maxTargetLength = 8192;
    options.connectionMemory = 16 * 1024;
    start(options);
    struct Case {
        std::string request;
        int status;
    };
    // A POST without a length gets 411, one with a length too large to represent gets 413, and so
    // does a GET that brings a body.
    const std::vector<Case> cases = {
        {"BREW / HTTP/1.1\r\nHost: x\r\n\r\n", 405},
        {"GET /../etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200},  // the path is the site's to judge
        {"GET http://x/ HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /%2 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /a%00b HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\n\r\n", 411},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 101\r\n\r\n", 413},
        {"GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody", 413},
        {"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
        {"GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        const auto answer = LoopbackClient::exchange(port(), {c.request});
        EXPECT_EQ(LoopbackClient::statusOf(answer), c.status) << c.request.substr(0, 40) << "\n" << answer;
        // Every refusal must announce that the connection ends; the one case that is served asks
        // for the close itself.
        if (c.status != 200) {
            EXPECT_NE(answer.find("Connection: close"), std::string::npos) << c.request.substr(0, 40) << "\n" << answer;
        }
    }
    // None of the refused bodies reached its end in a handler.
    EXPECT_TRUE(record_->bodies.empty());
}

TEST_F(HTTPServerTest, ABodyCutShortIsReportedToTheSite) {
    start();
    {
        // Leaving the scope closes the socket after 11 of the 1000 promised bytes.
        LoopbackClient client(port());
        ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nContent-Length: 1000\r\n\r\nonly a part"));
    }
    EXPECT_TRUE(settleUntil([&] {
        // Taken anew on each try, so the handler can get the lock in between to record the
        // failure.
        std::lock_guard lock(record_->mutex);
        return record_->failures > 0;
    }));
    std::lock_guard lock(record_->mutex);
    // Reported once, and never as a finished body.
    EXPECT_EQ(record_->failures, 1);
    EXPECT_TRUE(record_->bodies.empty());
}

TEST_F(HTTPServerTest, AQuietConnectionTimesOut) {
    platform::HTTPServer::Options options;
    // One second here against a wait of five below leaves room for a slow machine.
    options.timeout = 1s;
    start(options);
    // A head that never ends, and bytes of another protocol.
    for (const std::string& bytes : {std::string("GET / HTTP/1.1\r\nHost:"),
                                     std::string("\x16\x03\x01\x02\x00", 5) + "\r\n\r\n"}) {
        LoopbackClient client(port());
        // The second string holds a NUL byte, kept by its explicit length. Nothing more is sent,
        // so the close has to come from the server.
        ASSERT_TRUE(client.send(bytes));
        EXPECT_TRUE(client.closedWithin(5s)) << bytes;
    }
}

TEST_F(HTTPServerTest, ConnectionsBeyondTheLimitsAreTurnedAway) {
    struct Case {
        const char* name;
        std::size_t total;
        std::size_t perAddress;
    };
    // The first case fills the total of two with no limit per address. In the second the total of
    // four still has room, so it is the two per address that turn the third away.
    for (const Case& c : {Case{"overall", 2, 0}, Case{"per address", 4, 2}}) {
        platform::HTTPServer::Options options;
        options.maxConnections = c.total;
        options.maxConnectionsPerAddress = c.perAddress;
        // A fresh record, so that the counts of the second case start from zero.
        record_ = std::make_shared<Record>();
        start(options);
        auto first = std::make_unique<LoopbackClient>(port());
        LoopbackClient second(port());
        // Half a head each, which keeps both places taken.
        ASSERT_TRUE(first->send("GET / HTTP/1.1\r\n"));
        ASSERT_TRUE(second.send("GET / HTTP/1.1\r\n"));
        // Without this wait the third client might get a place before the first two have theirs.
        ASSERT_TRUE(settleUntil([&] { return record_->opened == 2; })) << c.name;
        // The third is closed at once, without an answer.
        LoopbackClient third(port());
        EXPECT_TRUE(third.closedWithin(2s)) << c.name;
        // Once one is done and closed, a new one is served.
        ASSERT_TRUE(first->send("Host: x\r\nConnection: close\r\n\r\n"));
        EXPECT_EQ(LoopbackClient::statusOf(first->readToEnd()), 200) << c.name;
        first.reset();
        // The server frees the place once it has seen the close; until then a
        // newcomer is still turned away.
        EXPECT_TRUE(settleUntil([&] {
            // The count is checked first, so no request goes out before a connection has closed. A
            // turned-away try has no 200 and is simply repeated.
            return record_->closed >= 1 &&
                   LoopbackClient::statusOf(LoopbackClient::exchange(
                       port(), {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"})) == 200;
        })) << c.name;
    }
}

TEST_F(HTTPServerTest, TricklingPeersCannotStopOthersBeingServed) {
    // The rate is timed on a clock of the test's own, moved by hand.
    auto now = std::make_shared<std::atomic<double>>(1000.0);
    platform::HTTPServer::Options options;
    // Sixteen in all and eight per address, so the two addresses below can fill the server between
    // them.
    options.maxConnections = 16;
    options.maxConnectionsPerAddress = 8;
    options.minimumRequestRate = 256;
    options.requestGrace = 10s;
    options.maxSlowConnections = 8;
    // The clock shares ownership of the time, because the server belongs to the fixture and
    // outlives this test's locals.
    options.clock = [now] { return now->load(); };
    start(options);
    // One whole request from the given address; true only if its page comes back.
    const auto served = [&](const std::string& source) {
        LoopbackClient client(port(), LoopbackClient::kConnectBound, source);
        return client.send("GET /page HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") &&
               LoopbackClient::bodyOf(client.readToEnd()) == "path /page";
    };

    // Sixteen peers from two addresses, each sending the start of a head.
    std::vector<std::unique_ptr<LoopbackClient>> tricklers;
    // Odd ones come from one address and even ones from the other, eight each, which is just what
    // an address is allowed.
    for (int i = 0; i < 16; ++i) {
        tricklers.push_back(
            std::make_unique<LoopbackClient>(port(), LoopbackClient::kConnectBound, i % 2 ? "127.0.0.2" : "127.0.0.3"));
        // (A trickler turned away already may find its socket closed.)
        tricklers.back()->send("GET / HTTP/1.1\r\n");
    }
    // All sixteen are taken in at first; the surplus is let go afterwards.
    ASSERT_TRUE(settleUntil([&] { return record_->opened == 16; }));
    // At most eight of them wait on their heads; a peer that sends its request at once is served.
    EXPECT_TRUE(settleUntil([&] { return record_->closed >= 8 && served("127.0.0.4"); }));

    // An upload that sends its body well is no trickler, even while it lasts.
    LoopbackClient upload(port(), LoopbackClient::kConnectBound, "127.0.0.4");
    // Sends 6000 of 8000 bytes. Even over all of the 11 seconds added below, 256 a second asks for
    // 2816, so this passes, while a trickler's 16 + 11 = 27 bytes do not.
    ASSERT_TRUE(upload.send("POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 8000\r\n\r\n" +
                            std::string(6000, 'u')));
    for (auto& trickler : tricklers) trickler->send("X-Slow: 1\r\n");
    // Past the grace, whoever is below the rate is let go.
    *now = now->load() + 11;
    // Includes those turned away earlier, whose sockets are closed already.
    for (std::size_t i = 0; i < tricklers.size(); ++i) EXPECT_TRUE(tricklers[i]->closedWithin(10s)) << i;
    // The upload outlived the check, and its last 2000 bytes complete the body.
    ASSERT_TRUE(upload.send(std::string(2000, 'u')));
    EXPECT_EQ(LoopbackClient::bodyOf(upload.readToEnd()), "got 8000");
    EXPECT_TRUE(served("127.0.0.2")) << "a peer of the tricklers' addresses is served again";
}

TEST_F(HTTPServerTest, ServesConcurrentClients) {
    start();
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < 10; ++i) {
                // Sizes run from 1000 to 1709 and no two are alike, so an answer that went to the
                // wrong client would show.
                const std::string body(1000 + c * 100 + i, 'x');
                const auto answer = LoopbackClient::exchange(
                    port(), {"POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body});
                if (LoopbackClient::bodyOf(answer) == "got " + std::to_string(body.size())) ++good;
            }
        });
    }
    // The threads use locals of this test by reference and must end before the count is read.
    for (auto& t : clients) t.join();
    EXPECT_EQ(good, 80);
}

TEST_F(HTTPServerTest, StopClosesLiveConnectionsAndFreesThePort) {
    auto& server = start();
    // An unfinished head keeps the connection live when the stop comes.
    LoopbackClient idle(port());
    ASSERT_TRUE(idle.send("GET / HTTP/1.1\r\n"));
    // Otherwise the server might stop before it has taken the connection in, and there would be
    // none to close.
    ASSERT_TRUE(settleUntil([&] { return record_->opened == 1; }));
    // Saved now, because the port reads 0 once the server has stopped.
    const auto used = port();
    server.stop();
    EXPECT_TRUE(idle.closedWithin(2s));
    EXPECT_EQ(server.port(), 0);
    EXPECT_FALSE(server.isRunning());

    platform::HTTPServer::Options again;
    again.port = used;
    platform::HTTPServer second([record = record_] { return std::make_unique<EchoHandler>(record); }, again);
    // Starting at once on the same number shows that the stop gave the port back.
    ASSERT_TRUE(second.start());
    // The same port cannot be taken twice.
    platform::HTTPServer third([record = record_] { return std::make_unique<EchoHandler>(record); }, again);
    platform::Error error;
    // `second` still runs and holds the port; the error comes from the system call, hence its
    // POSIX domain.
    EXPECT_FALSE(third.start(&error));
    EXPECT_EQ(error.domain, platform::NSPOSIXErrorDomain);
    // Nor can an address that is not numeric be bound.
    platform::HTTPServer::Options named;
    named.address = "localhost";
    platform::HTTPServer fourth([record = record_] { return std::make_unique<EchoHandler>(record); }, named);
    EXPECT_FALSE(fourth.start());
}

}  // namespace
