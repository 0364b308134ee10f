#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend-server/BackendConnectionLimits.h"
#include "backend-server/BackendService.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/SettleUntil.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

using namespace std::chrono_literals;
using backend::BackendConnectionLimits;

// The service in this process, its slow peers timed on a clock of the test's own.
class BackendConnectionsTest : public TestDevice {
protected:
    void TearDown() override {
        service_.reset();
        TestDevice::TearDown();
    }
    void start() {
        backend::BackendService::Options options;
        options.connectionClock = [now = now_] { return now->load(); };
        service_ = std::make_unique<backend::BackendService>(options);
        std::string message;
        ASSERT_TRUE(service_->start(root() / "cloud", "127.0.0.1", 0, &message)) << message;
    }
    std::uint16_t port() const { return service_->port(); }
    // Whether a client that sends its request at once, from the app's address, gets its answer.
    bool served() {
        LoopbackClient client(port());
        return client.send("GET /connectivity HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") &&
               LoopbackClient::statusOf(client.readToEnd()) == 200;
    }

    std::shared_ptr<std::atomic<double>> now_ = std::make_shared<std::atomic<double>>(1000.0);
    std::unique_ptr<backend::BackendService> service_;
};

TEST_F(BackendConnectionsTest, SlowPeersAreLetGoWhileAClientThatSendsAtOnceIsServed) {
    struct Case {
        const char* name;
        std::string sent;  // what each peer sends, and then nothing more
        int addresses;     // the peers come from 127.0.0.2 on, in turn
    };
    const std::vector<Case> cases = {
        {"idle connections", "", 4},
        {"a trickled head", "GET /connectivity HTTP/1.1\r\nHost: x\r\n", 4},
        {"a trickled record", "POST /classes/Notes HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{\"text\": \"", 4},
        {"a trickled upload",
         "POST /files/part.bin HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" + std::string(100, 'p'), 4},
        {"many connections from one address", "GET /connectivity HTTP/1.1\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        // As many peers as the service has places.
        std::vector<std::unique_ptr<LoopbackClient>> peers;
        for (std::size_t i = 0; i < BackendConnectionLimits::kMaxConnections; ++i) {
            const std::string source = "127.0.0." + std::to_string(2 + static_cast<int>(i) % c.addresses);
            peers.push_back(std::make_unique<LoopbackClient>(port(), LoopbackClient::kConnectBound, source));
            // (A peer turned away already may find its socket closed.)
            if (!c.sent.empty()) peers.back()->send(c.sent);
        }
        // While they hold on, the app is served.
        ASSERT_TRUE(settleUntil([&] { return served(); }));
        // Past the grace, every one of them is let go, and the app is still served.
        *now_ = now_->load() + static_cast<double>(BackendConnectionLimits::kRequestGrace.count()) + 1;
        for (std::size_t i = 0; i < peers.size(); ++i) EXPECT_TRUE(peers[i]->closedWithin(10s)) << i;
        EXPECT_TRUE(served());
        service_.reset();
    }
}

TEST_F(BackendConnectionsTest, TheAppsOwnRequestsAtOnceFromOneAddressAreAllTaken) {
    start();
    // A share mailed to its 50 recipients at once: 50 requests from 127.0.0.1, all open together.
    std::vector<std::unique_ptr<LoopbackClient>> requests;
    for (int i = 0; i < 50; ++i) {
        requests.push_back(std::make_unique<LoopbackClient>(port()));
        ASSERT_TRUE(requests.back()->send("GET /connectivity HTTP/1.1\r\n")) << i;
    }
    for (auto& request : requests) ASSERT_TRUE(request->send("Host: x\r\nConnection: close\r\n\r\n"));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(LoopbackClient::statusOf(requests[i]->readToEnd()), 200) << i;
    }
}

}  // namespace
}  // namespace kestrin::test
