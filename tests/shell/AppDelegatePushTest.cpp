// The push installation the app keeps with the backend: its device token and
// channels reach the service's record, every later registration (and launch)
// changes that same record, and a service out of reach changes nothing the
// user sees.
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/backend/BackendAddress.h"
#include "platform/backend/BackendInstallation.h"
#include "platform/backend/BackendQuery.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/security/Keychain.h"
#include "tests/backend-server/BackendProcess.h"
#include "tests/shell/DoorAppFixture.h"
#include "tests/support/ReservedLoopbackPort.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

using platform::BackendInstallation;

const platform::Bytes kSecondToken(32, 0x3C);
const platform::Bytes kThirdToken(32, 0xE1);

class AppDelegatePushTest : public DoorAppTest {
protected:
    // Registers the token with the delegate as the platform does, and waits
    // until the saves it started have had their answers.
    static void registerToken(AppDelegateIOS& delegate, const platform::Bytes& token) {
        delegate.applicationDidRegisterForRemoteNotificationsWithDeviceToken(
            *platform::UIApplication::sharedApplication(), token);
        waitForTheBackend();
    }
    // Until nothing is left in flight or due: each answer's completion comes
    // through the main queue, and may start the next save.
    static void waitForTheBackend() { ASSERT_TRUE(settleUntil([] { return platform::Settling::isSettled(); })); }
    // The record as the service keeps it, fetched with the installation's own credential.
    static std::shared_ptr<platform::BackendObject> stored(const BackendInstallation& installation) {
        const auto& object = installation.object();
        bool done = false;
        std::shared_ptr<platform::BackendObject> found;
        platform::BackendQuery::getObjectInBackgroundWithId(
            BackendInstallation::kClassName, object->objectId(),
            [&](const std::shared_ptr<platform::BackendObject>& record, const std::optional<platform::Error>&) {
                found = record;
                done = true;
            },
            object->credential());
        EXPECT_TRUE(settleUntil([&] { return done; }));
        return found;
    }
    static nlohmann::json channels() { return nlohmann::json::array({"marketing", "Kestrin_iOS"}); }
    static std::optional<platform::KeychainItem> keychainEntry() {
        platform::KeychainQuery query;
        query.service = BackendInstallation::kKeychainService;
        query.account = BackendInstallation::kKeychainAccount;
        platform::KeychainItem item;
        if (platform::Keychain::SecItemCopyMatching(query, &item) != platform::errSecSuccess) return std::nullopt;
        return item;
    }
};

class AppDelegatePushServiceTest : public AppDelegatePushTest {
protected:
    void SetUp() override {
        AppDelegatePushTest::SetUp();
        backend = std::make_unique<BackendProcess>(platform::DeviceFolder::cloud());
        ASSERT_TRUE(backend->listening());
    }
    void TearDown() override {
        waitForTheBackend();
        AppDelegatePushTest::TearDown();
        backend.reset();
    }
    std::unique_ptr<BackendProcess> backend;
};

TEST_F(AppDelegatePushServiceTest, TheTokenAndBothChannelsReachTheRecordWhichEveryLaterRegistrationChanges) {
    // The launch registers for remote notifications; the device answers its token.
    launch();
    waitForTheBackend();
    ASSERT_TRUE(app->installation());
    const auto first = app->installation()->object();
    const std::string id = first->objectId();
    ASSERT_FALSE(id.empty()) << "the service created the record";
    ASSERT_TRUE(first->credential());
    const std::string secret = first->credential()->value;
    auto record = stored(*app->installation());
    ASSERT_TRUE(record);
    const std::string launchToken = record->objectForKey(BackendInstallation::kDeviceTokenKey);
    EXPECT_EQ(launchToken.size(), 64u);
    EXPECT_EQ(record->objectForKey(BackendInstallation::kChannelsKey), channels());
    for (const auto& [key, value] : record->values().items()) {
        EXPECT_NE(key, platform::BackendObject::kWriteSecretKey);
        EXPECT_NE(value, secret) << key;
    }

    struct Registration {
        const char* what;
        bool relaunch;
        const platform::Bytes& token;
    };
    for (const Registration& r : {Registration{"a new token", false, kSecondToken},
                                  Registration{"a new token after a relaunch", true, kThirdToken}}) {
        SCOPED_TRACE(r.what);
        // A relaunch is a new delegate that knows the record only from the keychain.
        auto delegate = r.relaunch ? std::make_shared<AppDelegateIOS>(services->dependencies()) : app;
        registerToken(*delegate, r.token);
        const auto& installation = delegate->installation();
        ASSERT_TRUE(installation);
        EXPECT_EQ(installation->object()->objectId(), id) << "the same record";
        record = stored(*installation);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->objectForKey(BackendInstallation::kDeviceTokenKey),
                  BackendInstallation::deviceTokenText(r.token));
        EXPECT_EQ(record->objectForKey(BackendInstallation::kChannelsKey), channels()) << "subscribed once each";
    }
    // The secret is in the keychain, never in the log.
    const auto entry = keychainEntry();
    ASSERT_TRUE(entry);
    EXPECT_NE(std::string(entry->data.begin(), entry->data.end()).find(secret), std::string::npos);
    const auto log = app->applicationLogForCrashManager();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->find(secret), std::string::npos);
}

TEST_F(AppDelegatePushTest, AServiceOutOfReachLeavesTheAppWorkingAndTellsTheUserNothing) {
    const ReservedLoopbackPort closed;
    ASSERT_NE(closed.port(), 0);
    platform::NSUserDefaults::standardUserDefaults()->setObject(
        platform::Value("http://127.0.0.1:" + std::to_string(closed.port())), platform::BackendAddress::kSettingKey);
    launch();
    waitForTheBackend();
    unlock();
    waitForTheBackend();
    settle(1);
    EXPECT_FALSE(door->isLocked());
    EXPECT_FALSE(door->presentedViewController()) << screenText();
    ASSERT_TRUE(app->installation());
    EXPECT_TRUE(app->installation()->object()->objectId().empty());
    EXPECT_FALSE(keychainEntry()) << "nothing kept for a record that was never made";
    const auto log = app->applicationLogForCrashManager();
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("The push installation could not be saved"), std::string::npos);
    // The failures name no token.
    const std::string token = app->installation()->object()->objectForKey(BackendInstallation::kDeviceTokenKey);
    ASSERT_FALSE(token.empty());
    std::istringstream lines(*log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("push installation") != std::string::npos) {
            EXPECT_EQ(line.find(token), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace kestrin::test
