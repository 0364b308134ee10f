// The iCloud Drive store kind registered with the store factory: linking,
// unlinking, the account of a token, the account check at start-up and the
// starts that must always complete. The stores' engines watch a container
// whose metadata the test reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "store/ContextObjectFactory.h"
#include "sync/cloudkit/ICloudLocalChanges.h"
#include "sync/icloud-dropbox/ICloudContextUtils.h"
#include "sync/icloud-dropbox/IcloudContextKind.h"
#include "sync/icloud-dropbox/IcloudContextObject.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/support/SettleUntil.h"
#include "tests/sync/icloud-dropbox/FakeContainerServices.h"

namespace kestrin::test::icloud_store_kind {
namespace {

namespace fs = std::filesystem;
using platform::Value;
using Utils = ICloudContextUtils;

constexpr const char* kAccount = "kestrin.user@icloud.test";
constexpr const char* kDeviceID = "DEVICE-A";

// Fixture that registers a real iCloud kind over a container folder under root(), with fakes for
// the metadata query and file versions. The device starts signed in as kAccount.
class IcloudStoreKindTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        container = root() / "container";
        fs::create_directories(container);
        // The kind takes two callables: one builds the services for an engine, the other turns a
        // changed object into a local change made by kDeviceID.
        kind = std::make_shared<IcloudContextKind>(
            [this] {
                ICloudSyncEngine::Services services;
                // The account is checked when the root is asked for, not when the services are
                // built. A test can therefore sign out after linking and the existing services
                // lose their container.
                services.containerRoot = [this]() -> std::optional<fs::path> {
                    if (!platform::UbiquityContainer::isAccountAvailable()) return std::nullopt;
                    return container;
                };
                // Queries are built on the fixture's one query state, whichever engine asks. That
                // is how startFullSynchronization can report a finished pass without knowing the
                // engine.
                services.makeQuery = [this] { return std::make_unique<FakeMetadataQuery>(query); };
                services.versions = std::make_shared<FakeFileVersions>();
                services.conflicts = ConflictsFolder(root() / "Conflicts");
                services.console = [](const std::string&) {};
                return services;
            },
            [](const std::shared_ptr<ContextObject>& store, const std::shared_ptr<platform::NSManagedObject>& object) {
                return ICloudLocalChanges::localChange(store, object, kDeviceID);
            });
        ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kiCloud, kind);
        // Keeps only the title and presses no button, so an alert shown through this presenter has
        // no further effect.
        Utils::setAlertPresenter([this](Utils::Alert alert) { shown.push_back(alert.title); });
        signIn(kAccount);
    }
    void TearDown() override {
        // The presenter captures the fixture or a test's locals, so it is cleared before they can
        // be called after their lifetime.
        Utils::setAlertPresenter({});
        platform::UbiquityContainer::stopSharedAgent();
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        StoreRegistryTest::TearDown();
    }

    // An empty optional signs the device out: the account becomes unavailable and its name blank.
    // The other profile fields are kept.
    static void signIn(std::optional<std::string> account) {
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = account.has_value();
        profile.iCloudAccountName = account.value_or("");
        platform::DeviceProfile::setCurrent(profile);
    }
    // The test's token is simply the bytes of the account name, so a different name gives a
    // different token.
    static platform::Bytes tokenOf(const std::string& account) { return platform::toBytes(account); }

    // The installer's activation of the kind: the linked store, or null.
    std::shared_ptr<IcloudContextObject> activate(std::optional<std::string>* message = nullptr) {
        // Stays empty until the completion runs, which separates "no answer yet" from a refusal.
        std::optional<bool> ok;
        std::shared_ptr<ContextObject> store;
        kind->activateWithCompletion([&](bool done, std::optional<std::string> text, std::shared_ptr<ContextObject> s) {
            ok = done;
            store = std::move(s);
            if (message) *message = std::move(text);
        });
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A
        // timeout is recorded as a failure and null is returned.
        EXPECT_TRUE(settleUntil([&] { return ok.has_value(); }));
        return std::dynamic_pointer_cast<IcloudContextObject>(store);
    }

    // The start's result once the store's first query pass and the
    // database work it queued ran.
    std::optional<bool> startFullSynchronization(ContextObject& store, std::optional<platform::Error>* error = nullptr) {
        // An empty result on return means the start did not complete. Callers compare with true or
        // false, so a start that hangs fails either comparison.
        std::optional<bool> result;
        store.startFullSynchronizationWithHandler(nullptr, [&](bool ok, std::optional<platform::Error> e) {
            result = ok;
            if (error) *error = std::move(e);
        });
        // A start that is refused at once has already set the result, and the query is left alone.
        // Otherwise the test plays the end of the first gathering itself, then waits for the
        // queued work.
        if (!result && query.gathered) {
            query.gathered();
            settleUntil([&] { return result.has_value(); });
        }
        return result;
    }

    // A missing key or a value of another type reads as an empty dictionary, so callers can count
    // entries without checking first.
    static Value::Dictionary registry() {
        auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(Utils::kUbiquityTokensKey);
        return stored.dictionary() ? *stored.dictionary() : Value::Dictionary{};
    }
    // Replaces the whole registry rather than adding to it, so entries from an earlier case or
    // link are gone. Accounts are stored as archived tokens, the form the look-up by token reads.
    static void setRegistry(const std::vector<std::pair<std::string, std::string>>& entries) {
        Value::Dictionary dictionary;
        for (const auto& [key, account] : entries) dictionary[key] = Value(Utils::archivedToken(tokenOf(account)));
        platform::NSUserDefaults::standardUserDefaults()->setObject(Value(std::move(dictionary)), Utils::kUbiquityTokensKey);
    }

    fs::path container;
    FakeMetadataQuery::State query;
    std::shared_ptr<IcloudContextKind> kind;
    // Titles in the order the alerts appeared, so a test can compare both which alerts came and
    // how many.
    std::vector<std::string> shown;
};

TEST_F(IcloudStoreKindTest, LinkingGivesAnEngineAndUnlinkingKeepsOrRemovesTheStore) {
    auto store = activate();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->accountID());
    const std::string accountID = *store->accountID();
    // The store's name is the 17-character prefix followed by these 15 characters, 32 in all. The
    // registry, by contrast, is keyed by the bare identifier, as the count below checks.
    EXPECT_EQ(accountID.size(), 15u);
    EXPECT_EQ(store->name(), "FileContextiCloud" + accountID);
    ASSERT_TRUE(store->syncEngine());
    EXPECT_TRUE(store->hasBeenConnected());
    EXPECT_TRUE(Utils::iCloudSettingActivated());
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->boolForKey(Utils::kMessageAlreadyShownKey));
    EXPECT_EQ(Utils::iCloudCurrentLinkedAccountID(), accountID);
    EXPECT_EQ(Utils::currentICloudUbiquityToken(), tokenOf(kAccount));
    EXPECT_EQ(registry().count(accountID), 1u);
    EXPECT_EQ(kind->availableContext(), store);

    // The start-up synchronisation reaches the engine and ends with its first pass.
    EXPECT_EQ(startFullSynchronization(*store), true);
    // A pass that leaves the engine's status empty need not write a file, so either outcome is
    // accepted.
    ASSERT_TRUE(fs::exists(store->syncStatusPath()) || store->syncEngine()->syncStatus().empty());
    // Writes one entry by hand so that a status file certainly exists. Otherwise the check after
    // unlinking that the file is gone could pass without anything having been deleted.
    store->saveLastSyncStatus(Value(Value::Dictionary{{"/c/x", Value(platform::Date::now())}}));
    ASSERT_TRUE(fs::exists(store->syncStatusPath()));

    // Unlinking and keeping: the link is forgotten, the status file deleted,
    // the store stays registered and open.
    const auto engine = store->syncEngine();
    Utils::deactivateiCloudWithUnregistering(false);
    EXPECT_FALSE(store->syncEngine());
    // The engine was taken before the unlink, so it can be asked directly: detaching it from the
    // store is not enough, its timer must have stopped too.
    EXPECT_FALSE(engine->isTimerRunning());
    EXPECT_FALSE(store->isConnectedToRemoteServer());
    EXPECT_FALSE(Utils::iCloudSettingActivated());
    EXPECT_FALSE(Utils::iCloudCurrentLinkedAccountID());
    EXPECT_FALSE(fs::exists(store->syncStatusPath()));
    // With its file deleted, the status reads as an empty dictionary, not as an empty Value.
    EXPECT_EQ(store->lastSyncStatus(), Value(Value::Dictionary{}));
    // The account stays in the registry although the link is gone; the next activate() comes back
    // to the same store.
    EXPECT_EQ(registry().count(accountID), 1u);

    // Linking the same account again reuses the store, with a new engine.
    auto again = activate();
    ASSERT_EQ(again, store);
    ASSERT_TRUE(store->syncEngine());
    // Compares with the engine taken before the unlink, so a store that merely put its old engine
    // back would fail.
    EXPECT_NE(store->syncEngine(), engine);

    // Unlinking and removing: both forms of the account leave the registry.
    setRegistry({{accountID, kAccount}, {"FileContextiCloud" + accountID, kAccount}});
    std::optional<bool> removed;
    Utils::proposeOptionsForiCloudDeactivationWithExistingCategoriesWithCancelBlock(
        nullptr, [&] { removed = true; }, nullptr);
    // This first proposal goes through the fixture's presenter, which discards the actions.
    // Nothing is removed yet, so the same proposal is made again below with a presenter that keeps
    // the whole alert.
    ASSERT_EQ(shown, std::vector<std::string>{"Warning"});
    // The alert's second action removes the categories.
    Utils::setAlertPresenter(nullptr);
    std::vector<Utils::Alert> alerts;
    Utils::setAlertPresenter([&](Utils::Alert alert) { alerts.push_back(std::move(alert)); });
    Utils::proposeOptionsForiCloudDeactivationWithExistingCategoriesWithCancelBlock(
        nullptr, [&] { removed = true; }, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    // Checked before indexing: the handler run below is action 1 of three, and its title is
    // verified first because the other actions lead to different outcomes.
    ASSERT_EQ(alerts[0].actions.size(), 3u);
    EXPECT_EQ(alerts[0].actions[1].title, "Remove categories");
    alerts[0].actions[1].handler();
    // The removal reports through the completion, possibly after the handler has returned, so
    // registry and folder are only examined once it has.
    ASSERT_TRUE(settleUntil([&] { return removed.has_value(); }));
    EXPECT_TRUE(registry().empty());
    EXPECT_FALSE(fs::exists(store->directoryPath()));
    EXPECT_FALSE(Utils::iCloudSettingActivated());
}

TEST_F(IcloudStoreKindTest, TheAccountOfATokenPrefersTheLastBareIdentifierInNumericOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> registry;
        std::optional<std::string> expected;
    };
    const std::string other = "someone.else@icloud.test";
    // In the third case AAA wins although ZZZ sorts later, because a bare key beats a full name.
    // With full names only, the prefix is cut off and B10 comes after B2. Among A2, A9 and A10 the
    // answer is A10, where plain text order would end at A9. In the last case A99 holds another
    // account's token, so A9 remains.
    const std::vector<Case> cases = {
        {"none registered", {}, std::nullopt},
        {"another account only", {{"AAA", other}}, std::nullopt},
        {"a bare identifier before a full name", {{"FileContextiCloudZZZ", kAccount}, {"AAA", kAccount}}, "AAA"},
        {"full names only", {{"FileContextiCloudB2", kAccount}, {"FileContextiCloudB10", kAccount}}, "B10"},
        {"numbers compare as numbers", {{"A9", kAccount}, {"A10", kAccount}, {"A2", kAccount}}, "A10"},
        {"the other account is passed over", {{"A9", kAccount}, {"A99", other}}, "A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setRegistry(c.registry);
        EXPECT_EQ(Utils::iCloudAccountIDForUbiquityToken(tokenOf(kAccount)), c.expected);
    }
    // The registry still holds the last case's entries here, so the empty answer comes from the
    // missing token and not from an empty registry.
    EXPECT_EQ(Utils::iCloudAccountIDForUbiquityToken(std::nullopt), std::nullopt);
}

TEST_F(IcloudStoreKindTest, AStoredTokenWithoutAnAccountIsReportedOnceThenAnswersNone) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // Builds an inconsistent state by hand: a token is stored and the setting is on, but the
    // registry knows only another account, so the token leads to no identifier.
    defaults->setObject(Value(Utils::archivedToken(tokenOf(kAccount))), Utils::kUbiquityTokenKey);
    Utils::setICloudSettingActivated(true);
    setRegistry({{"AAA", "someone.else@icloud.test"}});

    EXPECT_FALSE(Utils::iCloudCurrentLinkedAccountID());
    // The second call is deliberate. The first reports the state and clears it, so the second
    // finds no token and must answer none without reporting again.
    EXPECT_FALSE(Utils::iCloudCurrentLinkedAccountID());
    EXPECT_FALSE(Utils::iCloudSettingActivated());
    EXPECT_FALSE(Utils::currentiCloudUbiquityTokenData());
    // Counts only reports with this wording, so unrelated reports do not disturb the expected
    // total of one.
    size_t critical = 0;
    for (const auto& report : ErrorManagement::recordedReports())
        if (report.message.find("ubiquity token is stored as used") != std::string::npos) ++critical;
    EXPECT_EQ(critical, 1u);

    // An empty link with the token of a registered account: that account, not written back.
    setRegistry({{"BBB", kAccount}});
    // The token has to be stored again because the failed look-up above cleared it.
    defaults->setObject(Value(Utils::archivedToken(tokenOf(kAccount))), Utils::kUbiquityTokenKey);
    defaults->setObject(Value(std::string()), Utils::kCurrentContextIDKey);
    EXPECT_EQ(Utils::iCloudCurrentLinkedAccountID(), "BBB");
    // The identifier was worked out from the token for this answer only; the stored link must
    // still be the blank string.
    EXPECT_EQ(defaults->stringForKey(Utils::kCurrentContextIDKey), std::string());
}

TEST_F(IcloudStoreKindTest, TheStartUpCheckFollowsTheAccount) {
    struct Case {
        const char* name;
        std::optional<std::string> account;
        std::vector<std::string> alerts;
        bool settingAfter;
        bool engineAfter;
    };
    // The setting and the engine go together: both survive only when the account is unchanged. The
    // two failing cases differ in their alert, since a changed account and a missing one are
    // reported differently.
    const std::vector<Case> cases = {
        {"the same account", kAccount, {}, true, true},
        {"another account", "someone.else@icloud.test", {"Notice"}, false, false},
        {"signed out", std::nullopt, {"iCloud service isn't responding"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Linking needs the original account, so it is signed in again before the case's own
        // account replaces it. The order imitates an account that changes between two launches.
        signIn(kAccount);
        auto linked = activate();
        ASSERT_TRUE(linked);
        const std::string accountID = *linked->accountID();
        // The next launch: the stores are opened again after the check.
        ContextManagement::sharedInstance()->unregisterContext(*linked);
        // Lets go of the test's own reference as well, so the launch below is not handed a store
        // that this variable keeps alive.
        linked.reset();
        // Only alerts from the start-up check should count, not any shown while linking.
        shown.clear();
        signIn(c.account);
        kind->launchAllAvailableFileContextCompletion(nullptr);
        // Compared without waiting, so the check must have shown its alerts by the time the launch
        // call returns.
        EXPECT_EQ(shown, c.alerts);
        EXPECT_EQ(Utils::iCloudSettingActivated(), c.settingAfter);
        // Losing the link does not remove the account from the registry, whichever case ran.
        EXPECT_EQ(registry().count(accountID), 1u);
        auto reopened = std::dynamic_pointer_cast<IcloudContextObject>(
            ContextManagement::sharedInstance()->availableContextWithName("FileContextiCloud" + accountID));
        // The store must be reopened even when the account no longer matches; only its engine may
        // be missing.
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->syncEngine() != nullptr, c.engineAfter);
        // Whatever the account, a start completes, and the chain goes on.
        std::optional<platform::Error> error;
        const auto result = startFullSynchronization(*reopened, &error);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.engineAfter);
        // A start without an engine must answer no and give an error, while a successful one must
        // not carry an error.
        EXPECT_EQ(error.has_value(), !c.engineAfter);
        // Ends the case unlinked, with the store kept on disk but unregistered. Without this the
        // first case, which stays linked, would carry its link into the next one.
        Utils::deactivateiCloudWithUnregistering(false);
        ContextManagement::sharedInstance()->unregisterContext(*reopened);
    }
}

TEST_F(IcloudStoreKindTest, ASignedOutLinkEndsItsStartWithNo) {
    auto store = activate();
    ASSERT_TRUE(store);
    // The link made above still stands, but the services' containerRoot now answers that there is
    // no container.
    signIn(std::nullopt);
    std::optional<platform::Error> error;
    // The expected value is false, not an empty optional: the start has to finish with a refusal
    // instead of leaving its caller waiting.
    EXPECT_EQ(startFullSynchronization(*store, &error), false);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, IcloudContextObject::kErrorDomain);

    // Installing while signed out: NO and the settings advice, the link forgotten.
    std::optional<std::string> message;
    // The store is null, and the message shows that this came from a completed refusal and not
    // from a timeout.
    EXPECT_FALSE(activate(&message));
    EXPECT_EQ(message, "Please verify that iCloud is enabled in your settings with the Documents & Data option "
                       "turned on, and try again.");
    EXPECT_FALSE(Utils::iCloudSettingActivated());
    EXPECT_FALSE(Utils::iCloudCurrentLinkedAccountID());
}

// The first launch links the store, synchronises it, then seeds the empty
// vault: the seeded categories reach the container in that launch, as
// waiting echoes, not at the next start's merge.
TEST_F(IcloudStoreKindTest, TheDefaultCategoriesOfANewStoreReachTheContainerAtOnce) {
    auto store = activate();
    ASSERT_TRUE(store);
    // The pass is finished before seeding, so it cannot be what carries the categories to the
    // container. No further pass is played afterwards.
    ASSERT_EQ(startFullSynchronization(*store), true);
    ASSERT_GT(store->initDefaultCategory(), 0);

    const auto categories = store->catICs();
    // Guards the loop below, which would pass without checking anything if no category had been
    // created.
    ASSERT_FALSE(categories.empty());
    const auto& waiting = store->syncEngine()->syncWaintingItem();
    for (const auto& category : categories) {
        ASSERT_TRUE(category->categoryId());
        const fs::path info = container / "RootUserDocument" / ("c_" + *category->categoryId()) / "category-info.plist";
        EXPECT_TRUE(fs::exists(info)) << info;
        // Waiting items are keyed by the full path of the file. An entry for it means the engine
        // still expects to hear back about its own write.
        EXPECT_EQ(waiting.count(info.string()), 1u) << info;
    }
}

}  // namespace
}  // namespace kestrin::test::icloud_store_kind
