// The device's installation record on the running service: only the holder
// of its write secret (kept in the keychain) reads or changes it, and a
// keychain entry the service no longer knows, or one that cannot be read,
// gives way to a new record.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/BackendInstallation.h"
#include "platform/security/Keychain.h"
#include "tests/backend-server/BackendClientTest.h"

namespace kestrin::test {
namespace {

using platform::BackendCredential;
using platform::BackendInstallation;

const platform::Bytes kToken(32, 0x5A);
// Differs from kToken in every byte, so a record that still shows kToken proves that a write of
// this one did not get through.
const platform::Bytes kStrangersToken(32, 0x11);

// Runs BackendInstallation against the live service and the device's keychain, which carries the
// identifier and secret from one object to the next. A test decides what a launch finds there, by
// planting an entry with setEntry() or by calling registered() first; each new BackendInstallation
// then stands for another launch.
class BackendInstallationTest : public BackendClientTest {
protected:
    // A new installation (as a launch makes it) with the token and both
    // channels saved; waits for every answer.
    static std::shared_ptr<BackendInstallation> registered(const platform::Bytes& token) {
        auto installation = std::make_shared<BackendInstallation>();
        installation->setDeviceTokenFromData(token);
        int answered = 0;
        bool allSucceeded = true;
        // One callback serves all three requests, and &= keeps allSucceeded false after a single
        // failure, whichever answer comes last.
        auto count = [&](bool succeeded, const std::optional<platform::Error>&) {
            ++answered;
            allSucceeded &= succeeded;
        };
        // Nothing waits between these calls, yet the tests expect one record that holds both
        // channels in this order.
        installation->saveInBackground(count);
        installation->subscribeToChannelInBackground("marketing", count);
        installation->subscribeToChannelInBackground("Kestrin_iOS", count);
        // The 3 is the number of calls above and must change with them.
        EXPECT_TRUE(settleUntil([&] { return answered == 3; }));
        EXPECT_TRUE(allSucceeded);
        return installation;
    }
    // Installations have a class of their own, so the default class of fetch() must be overridden.
    std::pair<std::shared_ptr<platform::BackendObject>, Outcome> fetchInstallation(const std::string& id,
                                                                                   const Credential& credential) {
        return fetch(id, credential, BackendInstallation::kClassName);
    }
    // Writes through the keychain directly, which lets a test plant text of any form. A
    // well-formed entry in the cases below is an identifier, a newline and a secret of 64
    // characters.
    static void setEntry(const std::string& text) {
        platform::KeychainItem item;
        item.service = BackendInstallation::kKeychainService;
        item.account = BackendInstallation::kKeychainAccount;
        item.data.assign(text.begin(), text.end());
        ASSERT_EQ(platform::Keychain::addOrReplace(item), platform::errSecSuccess);
    }
};

// Tries a read and a write without a credential and with a wrong secret, then reads with the real
// one to show that neither write left a trace.
TEST_F(BackendInstallationTest, AStrangerNeitherReadsNorChangesTheInstallation) {
    const auto installation = registered(kToken);
    const std::string id = installation->object()->objectId();
    ASSERT_FALSE(id.empty());
    const Credential noCredential;
    // Well formed by the rule in BackendCredentialsTest (64 lower-case hex digits), so it is the
    // value that has to be refused.
    const Credential guessedSecret = BackendCredential::writeSecret(std::string(64, 'a'));
    for (const auto& credential : {noCredential, guessedSecret}) {
        SCOPED_TRACE(credential ? "with a guessed secret" : "without a credential");
        const auto [seen, fetched] = fetchInstallation(id, credential);
        // Two answers are acceptable: a record without its token and channels, or a refusal with
        // the forbidden code. A record that shows either field fails the test.
        if (seen) {
            EXPECT_TRUE(seen->objectForKey(BackendInstallation::kDeviceTokenKey).is_null());
            EXPECT_TRUE(seen->objectForKey(BackendInstallation::kChannelsKey).is_null());
        } else {
            EXPECT_EQ(fetched.code(), platform::kBackendErrorForbidden);
        }
        // A copy of the record under its identifier, as a stranger would make one.
        auto copy = platform::BackendObject::fromService(BackendInstallation::kClassName, {{"objectId", id}});
        ASSERT_TRUE(copy);
        copy->setCredential(credential);
        // The copy tries both kinds of change, a value set whole and an addition to a list.
        copy->setObject(BackendInstallation::deviceTokenText(kStrangersToken), BackendInstallation::kDeviceTokenKey);
        copy->addUniqueObject("elsewhere", BackendInstallation::kChannelsKey);
        const Outcome saved = save(copy);
        EXPECT_FALSE(saved.succeeded);
        EXPECT_EQ(saved.code(), platform::kBackendErrorForbidden);
    }
    // A refused save alone would not prove the record intact, so the owner's view is compared with
    // what registered() saved: kToken, and no "elsewhere" among the channels.
    const auto [record, outcome] = fetchInstallation(id, installation->object()->credential());
    ASSERT_TRUE(record) << outcome.message();
    EXPECT_EQ(record->objectForKey(BackendInstallation::kDeviceTokenKey), BackendInstallation::deviceTokenText(kToken));
    EXPECT_EQ(record->objectForKey(BackendInstallation::kChannelsKey),
              nlohmann::json::array({"marketing", "Kestrin_iOS"}));
}

// After each unusable entry a launch must end with a new record, a credential for it and an entry
// that the next launch can use. The passes share one service and one keychain, so setEntry() has
// to come before registered(): it overwrites what the previous pass stored.
TEST_F(BackendInstallationTest, AKeychainEntryTheServiceDoesNotTakeGivesWayToANewRecord) {
    const std::string unknownSecret(64, 'b');
    struct Case {
        const char* what;
        std::string entry;
    };
    // The first and third entries hold a well-formed secret, so only their identifier is at issue;
    // the second has no newline to split at.
    const Case cases[] = {
        {"a record the service no longer holds", "Ab12Cd34Ef\n" + unknownSecret},
        {"a damaged entry", "no secret here"},
        {"a path for an identifier", "../records\n" + unknownSecret},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setEntry(c.entry);
        const auto installation = registered(kToken);
        const auto& object = installation->object();
        ASSERT_FALSE(object->objectId().empty());
        EXPECT_NE(object->objectId(), "Ab12Cd34Ef");
        ASSERT_TRUE(object->credential());
        // A second object, which has only the keychain to go by, must report the same identifier,
        // so the planted entry has been replaced.
        EXPECT_EQ(std::make_shared<BackendInstallation>()->object()->objectId(), object->objectId())
            << "a relaunch finds the new record";
        const auto [record, outcome] = fetchInstallation(object->objectId(), object->credential());
        ASSERT_TRUE(record) << outcome.message();
        EXPECT_EQ(record->objectForKey(BackendInstallation::kDeviceTokenKey),
                  BackendInstallation::deviceTokenText(kToken));
        EXPECT_EQ(record->objectForKey(BackendInstallation::kChannelsKey),
                  nlohmann::json::array({"marketing", "Kestrin_iOS"}));
    }
}

// With the service stopped, a call that sends a request fails, while a call with nothing to send
// still reports success. The failures therefore reveal whether anything was sent.
TEST_F(BackendInstallationTest, ALaunchWhoseTokenAndChannelsTheServiceHoldsSendsNothing) {
    const std::string id = registered(kToken)->object()->objectId();
    ASSERT_FALSE(id.empty());
    // The service goes away: what a launch still sends now fails.
    backend_.reset();
    struct Case {
        const char* what;
        const platform::Bytes& token;
        bool sends;
    };
    const Case cases[] = {{"the same token and channels", kToken, false}, {"a new token", kStrangersToken, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto installation = std::make_shared<BackendInstallation>();
        // The identifier has to come from the keychain, since no service is there to ask.
        EXPECT_EQ(installation->object()->objectId(), id);
        installation->setDeviceTokenFromData(c.token);
        int answered = 0;
        int failed = 0;
        auto count = [&](bool succeeded, const std::optional<platform::Error>&) {
            ++answered;
            failed += succeeded ? 0 : 1;
        };
        installation->saveInBackground(count);
        installation->subscribeToChannelInBackground("marketing", count);
        installation->subscribeToChannelInBackground("Kestrin_iOS", count);
        ASSERT_TRUE(settleUntil([&] { return answered == 3; }));
        // With kToken all three calls succeed and failed stays 0; with the new token at least one
        // must fail, and how many is left open.
        EXPECT_EQ(failed > 0, c.sends);
    }
}

}  // namespace
}  // namespace kestrin::test
