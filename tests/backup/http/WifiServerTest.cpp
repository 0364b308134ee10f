/*
 * Exercises the Wi-Fi transfer site from its settings up to real HTTP answers. The first two tests
 * call static WifiServer helpers with stored port text and hand-made interface lists, so no site
 * has to run. The later ones start and stop sites through WifiManager, whose shared instance holds
 * the current server between calls, and talk to it over loopback sockets. The port reaches the
 * site through the user defaults, so it has to be stored before a start.
 */
#include "backup/http/WifiServer.h"

#include <gtest/gtest.h>

#include "backup/http/WifiManager.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "settings/SettingsKeys.h"
#include "store/EncFileManagement.h"
#include "tests/backup/http/WifiSiteFixture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

void setPortText(const std::string& text) {
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(text), kHTTPPortKey);
}

class WifiServerTest : public WifiSiteTest {
protected:
    void TearDown() override {
        // The shared manager outlives a single test, so it is reset here, before the base class
        // takes the device down, or the next test would find this one's site in it.
        WifiManager::resetSharedInstance();
        WifiSiteTest::TearDown();
    }
};

TEST_F(WifiServerTest, ThePortSettingFallsBackTo7373) {
    EXPECT_EQ(WifiServer::port(), 7373);
    struct Case {
        const char* text;
        std::uint16_t port;
    };
    // Accepted text is a plain decimal number from 1 to 65535. 65536 is one past what 16 bits hold
    // and the twenty-digit number exceeds even 64 bits; both have to be refused rather than
    // wrapped to some other port.
    for (const Case& c : {Case{"8080", 8080}, Case{"1", 1}, Case{"65535", 65535}, Case{"0", 7373},
                          Case{"65536", 7373}, Case{"-80", 7373}, Case{" 80", 7373}, Case{"80a", 7373},
                          Case{"", 7373}, Case{"99999999999999999999", 7373}}) {
        setPortText(c.text);
        EXPECT_EQ(WifiServer::port(), c.port) << c.text;
        // The expected port doubles as the validity flag, which works because no row holds the
        // text "7373". Such a row would need its own flag.
        EXPECT_EQ(WifiServer::isValidPortText(c.text), c.port != 7373) << c.text;
    }
}

TEST_F(WifiServerTest, TheWifiAddressIsTheNamedInterfaceOrTheFirstUpNonLoopbackOne) {
    using Entry = WifiServer::InterfaceAddress;
    // The two flags are up and loopback, in that order. With no name given, lo is passed over as
    // loopback and eth9 as down, which leaves wlan0 ahead of wlan1.
    const std::vector<Entry> list = {{"lo", "127.0.0.1", true, true},
                                     {"eth9", "10.1.2.3", false, false},
                                     {"wlan0", "192.168.1.20", true, false},
                                     {"wlan1", "192.168.2.20", true, false}};
    EXPECT_EQ(WifiServer::localIPFromAddressList(list, ""), "192.168.1.20");
    // Asking by name lifts the loopback exclusion but not the need to be up, as eth9 shows below.
    EXPECT_EQ(WifiServer::localIPFromAddressList(list, "lo"), "127.0.0.1");
    EXPECT_EQ(WifiServer::localIPFromAddressList(list, "wlan1"), "192.168.2.20");
    EXPECT_EQ(WifiServer::localIPFromAddressList(list, "eth9"), std::nullopt);  // down
    EXPECT_EQ(WifiServer::localIPFromAddressList(list, "en0"), std::nullopt);
    EXPECT_EQ(WifiServer::localIPFromAddressList({list[0]}, ""), std::nullopt);
    EXPECT_EQ(WifiServer::localIPFromAddressList({}, ""), std::nullopt);
    // This device's profile names the loopback interface.
    EXPECT_EQ(WifiServer::localIPAddress(), "127.0.0.1");
    setPortText("8080");
    EXPECT_EQ(WifiServer::httpAdress(), "http://127.0.0.1:8080");
}

TEST_F(WifiServerTest, TheManagerRunsOneSiteAtATimeOnTheShownAddress) {
    const ReservedLoopbackPort reserved;
    const auto port = reserved.port();
    // Port 0 would be useless here: stored as text it is invalid, and the site would turn to 7373.
    ASSERT_NE(port, 0);
    setPortText(std::to_string(port));
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    // The folder and file name match the path requested below, and the stored last backup name
    // points at the same file.
    writeFile(EncFileManagement::dirTemp() / "BACKUP" / "Backup.vqbx", "backup");
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("Backup.vqbx"), "lastBackupName");

    std::string shown;
    // The shown address is compared as soon as the call returns, so the callback must have run by
    // then.
    EXPECT_TRUE(WifiManager::startWifiServerWithMode(
        WifiManager::DownloadMode, [&](const std::string& a) { shown = a; }, [](const platform::Error&) { FAIL(); }));
    EXPECT_EQ(shown, address);
    const auto& server = WifiManager::sharedInstance().wifiHttpServer();
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->uploadingServer());
    ASSERT_TRUE(server->publishedService());
    EXPECT_EQ(server->publishedService()->type, "_http._kestrin.");
    EXPECT_EQ(server->publishedService()->port, port);
    // HTTP/1.0 needs no Host header, and the connection ends with the answer unless asked
    // otherwise.
    EXPECT_EQ(LoopbackClient::bodyOf(LoopbackClient::exchange(port, {"GET /BACKUP/Backup.vqbx HTTP/1.0\r\n\r\n"})),
              "backup");

    // The upload site replaces it on the same port.
    EXPECT_TRUE(WifiManager::startWifiServerWithMode(WifiManager::UploadMode, {}, {}));
    EXPECT_TRUE(WifiManager::sharedInstance().wifiHttpServer()->uploadingServer());
    // The file is still on disk, so 404 for the path that just worked shows that the download site
    // is gone.
    EXPECT_EQ(LoopbackClient::statusOf(LoopbackClient::exchange(port, {"GET /BACKUP/Backup.vqbx HTTP/1.0\r\n\r\n"})),
              404);
    WifiManager::stopWifiServer();
    EXPECT_FALSE(LoopbackClient::isListening(port));
}

TEST_F(WifiServerTest, TricklingPeersDoNotStopTheSiteForOthers) {
    const ReservedLoopbackPort reserved;
    const auto port = reserved.port();
    ASSERT_NE(port, 0);
    setPortText(std::to_string(port));
    ASSERT_TRUE(WifiManager::startWifiServerWithMode(WifiManager::UploadMode, {}, {}));
    // Sixteen peers from two addresses, as many as the site takes, each sending the start of a head.
    std::vector<std::unique_ptr<LoopbackClient>> tricklers;
    for (int i = 0; i < 16; ++i) {
        tricklers.push_back(
            std::make_unique<LoopbackClient>(port, LoopbackClient::kConnectBound, i % 2 ? "127.0.0.2" : "127.0.0.3"));
        tricklers.back()->send("GET / HTTP/1.1\r\nHost: x\r\n");
    }
    // A computer that sends its request at once still gets the upload page.
    EXPECT_TRUE(settleUntil([&] {
        // Each try opens a new connection, so an early refusal does not fail the test. Connection:
        // close is needed because HTTP/1.1 keeps connections open by default, and readToEnd waits
        // for the end.
        LoopbackClient client(port, LoopbackClient::kConnectBound, "127.0.0.4");
        return client.send("GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") &&
               LoopbackClient::statusOf(client.readToEnd()) == 200;
    }));
    WifiManager::stopWifiServer();
}

TEST_F(WifiServerTest, NoWifiStartsNothingAndATakenPortIsReported) {
    platform::DeviceProfile profile;
    profile.wifiInterface = "no-such-interface";
    platform::DeviceProfile::setCurrent(profile);
    bool called = false;
    EXPECT_FALSE(WifiServer::isWifiAvailable());
    // Without Wi-Fi the refusal is told by the return value alone; neither callback runs.
    EXPECT_FALSE(WifiManager::startWifiServerWithMode(
        WifiManager::UploadMode, [&](const std::string&) { called = true; }, [&](const platform::Error&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(WifiManager::sharedInstance().wifiHttpServer()->isRunning());

    profile.wifiInterface = "lo";
    platform::DeviceProfile::setCurrent(profile);
    // This server just occupies a port. Its factory makes no handler because no request is sent to
    // it.
    platform::HTTPServer holder([] { return std::unique_ptr<platform::HTTPConnectionHandler>(); }, {});
    ASSERT_TRUE(holder.start());
    setPortText(std::to_string(holder.port()));
    std::optional<platform::Error> failure;
    // A taken port still returns true, unlike missing Wi-Fi; the failure arrives through the error
    // callback before the call returns.
    EXPECT_TRUE(WifiManager::startWifiServerWithMode(
        WifiManager::UploadMode, [&](const std::string&) { FAIL(); }, [&](const platform::Error& e) { failure = e; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, platform::NSPOSIXErrorDomain);
    // The user is told what holds the port and what to do.
    EXPECT_EQ(failure->localizedDescription(), "Port " + std::to_string(holder.port()) +
                                                   " is already used by another program. Close that program, or "
                                                   "choose another port in the backup options, then try again.");
}

}  // namespace
}  // namespace kestrin::test
