#include "sync/cloudkit/InternetProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/backend/BackendAddress.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/Reachability.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Sets (or, with none, removes) an environment variable for a scope and puts
// back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment() {
        if (before_) ::setenv(name_.c_str(), before_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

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
    // A port held for the test and never listened on: nothing of the machine answers there.
    const ReservedLoopbackPort closed;
    ASSERT_NE(closed.port(), 0);
    EXPECT_EQ(ask(InternetProbe("http://127.0.0.1:" + std::to_string(closed.port()) + "/closed")), false);
    EXPECT_EQ(ask(InternetProbe("not a web address")), false);

    const int loads = server.requestCount("/page");
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    EXPECT_EQ(ask(InternetProbe(server.url("/page"))), false);
    EXPECT_EQ(server.requestCount("/page"), loads);
}

// The page asked: the device's setting, else the connectivity page of the
// backend the app is configured with (its setting, else the address that
// `make run` hands over); no built-in address.
TEST_F(InternetProbeTest, ThePageComesFromTheSettingsOrTheBackendAndIsNeverBuiltIn) {
    // Addresses on held ports: nothing else on the machine answers at them.
    const ReservedLoopbackPort handedPort, backendPort, probePort;
    ASSERT_NE(handedPort.port(), 0);
    ASSERT_NE(backendPort.port(), 0);
    ASSERT_NE(probePort.port(), 0);
    const auto at = [](const ReservedLoopbackPort& port, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port.port()) + path;
    };
    const std::string handed = at(handedPort, ""), backend = at(backendPort, ""), probe = at(probePort, "/probe");
    struct Case {
        const char* name;
        std::optional<std::string> probeSetting;
        std::optional<std::string> backendSetting;
        std::optional<std::string> backendHandedOver;
        std::optional<std::string> address;
    };
    const Case cases[] = {
        {"nothing names a page", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"the backend handed over", std::nullopt, std::nullopt, handed + "/", handed + "/connectivity"},
        {"the backend's setting", std::nullopt, backend, handed, backend + "/connectivity"},
        {"the probe's setting", probe, std::nullopt, handed, probe},
        {"an empty probe setting", std::string(), std::nullopt, handed, handed + "/connectivity"},
    };
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->removeObjectForKey(InternetProbe::kAddressKey);
        defaults->removeObjectForKey(platform::BackendAddress::kSettingKey);
        if (c.probeSetting) defaults->setObject(platform::Value(*c.probeSetting), InternetProbe::kAddressKey);
        if (c.backendSetting)
            defaults->setObject(platform::Value(*c.backendSetting), platform::BackendAddress::kSettingKey);
        const ScopedEnvironment handedOver(platform::BackendAddress::kEnvironmentOverride,
                                           c.backendHandedOver ? c.backendHandedOver->c_str() : nullptr);
        EXPECT_EQ(InternetProbe::addressFromSettings(*defaults), c.address);
    }
}

// A device whose settings name no page (as `make run` makes one) asks the
// running backend's page: YES while the network switch is on, NO without a
// load once it is off. A probe with no page at all answers with the switch.
TEST_F(InternetProbeTest, ADeviceWithoutAProbeSettingAsksTheRunningBackend) {
    const fs::path cloud = platform::DeviceFolder::cloud();
    PeerProcess backend(KESTRIN_BACKEND_PROGRAM, {"--port", "0", "--cloud", cloud.string(), "--control"});
    const auto listening = backend.waitForLine("listening ");
    ASSERT_TRUE(listening);
    const ScopedEnvironment handedOver(platform::BackendAddress::kEnvironmentOverride,
                                       listening->substr(std::string("listening ").size()).c_str());
    const InternetProbe probe(InternetProbe::addressFromSettings(*platform::NSUserDefaults::standardUserDefaults()));
    ASSERT_TRUE(probe.address());
    EXPECT_EQ(ask(probe), true);
    EXPECT_EQ(ask(InternetProbe()), true);

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    EXPECT_EQ(ask(probe), false);
    EXPECT_EQ(ask(InternetProbe()), false);
}

}  // namespace
}  // namespace kestrin::test
