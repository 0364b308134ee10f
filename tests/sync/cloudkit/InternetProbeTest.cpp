#include "sync/cloudkit/InternetProbe.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/Reachability.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

class InternetProbeTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
    }
    void TearDown() override {
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    static std::optional<bool> ask(const InternetProbe& probe) {
        std::optional<bool> answer;
        probe.isInternetAvailable([&](bool available) { answer = available; });
        EXPECT_FALSE(answer) << "answered inside the call";
        EXPECT_TRUE(settleUntil([&] { return answer.has_value(); }));
        return answer;
    }
};

// Data came back is the only YES: an empty page, an unreachable address or
// the device's network switch off all answer NO.
TEST_F(InternetProbeTest, OnlyAPageWithDataAnswersYes) {
    LocalHTTPServer server([](const LocalHTTPServer::Request& request) {
        if (request.path == "/page") return LocalHTTPServer::Response{200, {}, "<html>ok</html>"};
        return LocalHTTPServer::Response{204, {}, ""};
    });
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(ask(InternetProbe(server.url("/page"))), true);
    EXPECT_EQ(ask(InternetProbe(server.url("/empty"))), false);
    EXPECT_EQ(ask(InternetProbe("http://127.0.0.1:1/closed")), false);
    EXPECT_EQ(ask(InternetProbe("not a web address")), false);

    const int loads = server.requestCount("/page");
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    EXPECT_EQ(ask(InternetProbe(server.url("/page"))), false);
    EXPECT_EQ(server.requestCount("/page"), loads);
}

TEST_F(InternetProbeTest, TheDevicesSettingComesBeforeTheInfoSetting) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(InternetProbe::addressFromSettings(*defaults), InternetProbe::kDefaultAddress);
    defaults->setObject(platform::Value("http://127.0.0.1:8080/probe"), InternetProbe::kAddressKey);
    EXPECT_EQ(InternetProbe::addressFromSettings(*defaults), "http://127.0.0.1:8080/probe");
    defaults->setObject(platform::Value(""), InternetProbe::kAddressKey);
    EXPECT_EQ(InternetProbe::addressFromSettings(*defaults), InternetProbe::kDefaultAddress);
}

}  // namespace
}  // namespace kestrin::test
