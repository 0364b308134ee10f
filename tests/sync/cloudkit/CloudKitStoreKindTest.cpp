#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObjectFactory.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "sync/cloudkit/CloudKitContextKind.h"
#include "sync/cloudkit/CloudKitContextObject.h"
#include "sync/cloudkit/CloudKitContextUtils.h"
#include "tests/support/SettleUntil.h"
#include "tests/sync/cloudkit/SyncEngineFixture.h"

namespace kestrin::test {
namespace {

using Alert = CloudKitContextUtils::Alert;
constexpr const char* kAccount = "kestrin.user@icloud.test";
constexpr const char* kLinkedCategory = "CA7E6021-0000-4000-8000-0000000000C1";

// The CloudKit kind registered with the store factory, its stores' engines on
// the fixture's record service (device A); B's engine is the other device.
// The alerts the kind shows are recorded.
class CloudKitStoreKindTest : public SyncEngineTest {
protected:
    void SetUp() override {
        SyncEngineTest::SetUp();
        kind = std::make_shared<CloudKitContextKind>([this] {
            auto services = SyncEngine::appServices(kSourceDevice);
            services.cloud.showAlert = [this](const std::string& title, const std::string&) { alerts.push_back(title); };
            services.probe = InternetProbe(probe->url("/probe"));
            return services;
        });
        ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kCloudKit, kind);
        CloudKitContextUtils::setAlertPresenter([this](Alert alert) { shown.push_back(std::move(alert)); });
        signIn(kAccount);
    }
    void TearDown() override {
        for (const auto& store : linked)
            if (store && store->syncEngine()) settleIdle(*store->syncEngine());
        linked.clear();
        CloudKitContextUtils::setAlertPresenter({});
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        SyncEngineTest::TearDown();
    }

    static void signIn(std::optional<std::string> account) {
        platform::DeviceProfile profile = platform::DeviceProfile::current();
        profile.iCloudAccountAvailable = account.has_value();
        profile.iCloudAccountName = account.value_or("");
        platform::DeviceProfile::setCurrent(profile);
    }

    // The installer's activation of the kind: the linked store, or null.
    std::shared_ptr<CloudKitContextObject> activate() {
        std::optional<bool> ok;
        std::shared_ptr<ContextObject> store;
        kind->activateWithCompletion([&](bool done, std::optional<std::string>, std::shared_ptr<ContextObject> s) {
            ok = done;
            store = std::move(s);
        });
        EXPECT_TRUE(settleUntil([&] { return ok.has_value(); }));
        auto cloudKit = std::dynamic_pointer_cast<CloudKitContextObject>(store);
        linked.push_back(cloudKit);
        return cloudKit;
    }

    // A linked store with an engine, after its first synchronisation
    // succeeded; null when any of it failed.
    std::shared_ptr<CloudKitContextObject> activateSynchronised() {
        auto store = activate();
        if (!store || !store->syncEngine()) return nullptr;
        std::optional<bool> synced;
        store->startFullSynchronizationWithHandler(nullptr,
                                                   [&](bool ok, std::optional<platform::Error>) { synced = ok; });
        if (!settleUntil([&] { return synced.has_value(); }) || !*synced) return nullptr;
        return store;
    }

    static platform::Value::Dictionary registry() {
        auto stored = platform::NSUserDefaults::standardUserDefaults()->objectForKey(
            CloudKitContextUtils::kAllContextTokensKey);
        return stored.dictionary() ? *stored.dictionary() : platform::Value::Dictionary{};
    }

    static bool hasRow(ContextObject& store, const std::string& identity) {
        SyncManagedObjectFactory factory(SyncRecordScope{store.shared_from_this(), kSourceDevice});
        auto rows = SyncEngineSyncStatus(factory).statusForSyncObjectIDs({identity});
        return rows && !rows->empty();
    }
    static bool hasCategory(ContextObject& store, const std::string& identity) {
        SyncManagedObjectFactory factory(SyncRecordScope{store.shared_from_this(), kSourceDevice});
        return factory.syncObjectForClassName("CATEGORY", identity) != nullptr;
    }

    std::shared_ptr<CloudKitContextKind> kind;
    std::vector<std::shared_ptr<CloudKitContextObject>> linked;
    std::vector<Alert> shown;
};

// Linking records the store and the account, gives the store an engine with
// the three tables in order, and the start-up synchronisation reaches it;
// another account's store opens without an engine, and what needs one
// completes at once with NO.
TEST_F(CloudKitStoreKindTest, LinkingGivesAnEngineThatTheStartUpSynchronisationRuns) {
    // B has put a category in the cloud.
    auto category = addCategory(*target, kLinkedCategory);
    save(*target);
    ASSERT_TRUE(initialSync(*b));
    ASSERT_TRUE(push(*b, *target, category).first);

    auto store = activate();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->accountID());
    const std::string accountID = *store->accountID();
    ASSERT_TRUE(store->syncEngine());
    EXPECT_EQ(store->syncEngine()->registeredClassesToSync(),
              (std::vector<std::string>{"CATEGORY", "ContextKey", "ITEM"}));
    EXPECT_TRUE(store->isConnectedToRemoteServer());
    EXPECT_TRUE(store->hasBeenConnected());
    EXPECT_TRUE(CloudKitContextUtils::cloudKitSettingActivated());
    EXPECT_EQ(CloudKitContextUtils::cloudKitCurentLinkedAccountID(), accountID);
    EXPECT_EQ(registry().count(accountID), 1u);
    EXPECT_EQ(kind->availableContext(), store);
    EXPECT_EQ(store->syncTokenURL(), store->contextInfoDirectoryPath() / "syncToken");

    std::optional<bool> started;
    ContextManagement::sharedInstance()->startAllSynchronizationsWithCompletion([&](bool ok) { started = ok; });
    ASSERT_TRUE(settleUntil([&] { return started.has_value(); }));
    settleIdle(*store->syncEngine());
    EXPECT_TRUE(hasCategory(*store, kLinkedCategory));

    std::shared_ptr<ContextObject> other;
    ContextObjectFactory::fileContextCloudKitWithAccountID("OTHERACCOUNT000",
                                                          [&](std::shared_ptr<ContextObject> s) { other = s; });
    auto unlinked = std::dynamic_pointer_cast<CloudKitContextObject>(other);
    ASSERT_TRUE(unlinked);
    EXPECT_FALSE(unlinked->syncEngine());
    EXPECT_FALSE(unlinked->isConnectedToRemoteServer());

    std::vector<std::string> answers;
    unlinked->startFullSynchronizationWithHandler(nullptr, [&](bool ok, std::optional<platform::Error> error) {
        answers.push_back(std::string("full:") + (ok ? "YES" : "NO") + (error ? ":error" : ""));
    });
    unlinked->forceContextSyncWithProgress(nullptr,
                                           [&](bool ok) { answers.push_back(std::string("force:") + (ok ? "YES" : "NO")); });
    unlinked->resetRemoteCloudKitAccountWithCompletion(
        [&](bool ok) { answers.push_back(std::string("reset:") + (ok ? "YES" : "NO")); });
    EXPECT_EQ(answers, (std::vector<std::string>{"full:NO:error", "force:NO", "reset:NO"}));
}

// A commit of a linked store sends the change and saves: the object's record
// state is saved with it, and the other device receives it. A store without
// an engine only saves.
TEST_F(CloudKitStoreKindTest, ACommitSendsTheChangeAndSaves) {
    auto store = activateSynchronised();
    ASSERT_TRUE(store);

    auto category = addCategory(*store, kLinkedCategory);
    EXPECT_TRUE(store->commitObject(category));
    EXPECT_FALSE(store->moc()->hasChanges());
    EXPECT_TRUE(hasRow(*store, kLinkedCategory));
    settleIdle(*store->syncEngine());
    ASSERT_TRUE(initialSync(*b));
    EXPECT_TRUE(hasCategory(*target, kLinkedCategory));

    std::shared_ptr<ContextObject> other;
    ContextObjectFactory::fileContextCloudKitWithAccountID("OTHERACCOUNT000",
                                                          [&](std::shared_ptr<ContextObject> s) { other = s; });
    ASSERT_TRUE(other);
    auto local = addCategory(*other, kCategoryID);
    EXPECT_TRUE(other->commitObject(local));
    EXPECT_FALSE(other->moc()->hasChanges());
    EXPECT_FALSE(hasRow(*other, kCategoryID));
}

// The next launch: the linked store is connected as it opens, before its
// database is, and its engine still has the three tables. Letting the store of
// the earlier launch go (the end of a process) keeps the device subscribed, so
// that what changes meanwhile is pushed to it.
TEST_F(CloudKitStoreKindTest, TheNextLaunchOpensTheLinkedStoreWithItsTablesAndTheDeviceStaysSubscribed) {
    auto store = activate();
    ASSERT_TRUE(store && store->accountID());
    const std::string accountID = *store->accountID();
    std::optional<bool> synced;
    store->startFullSynchronizationWithHandler(nullptr,
                                               [&](bool ok, std::optional<platform::Error>) { synced = ok; });
    ASSERT_TRUE(settleUntil([&] { return synced.has_value(); }));
    ASSERT_TRUE(*synced);
    settleIdle(*store->syncEngine());
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    const auto subscription = defaults->stringForKey(AAPLCloudManager::kSubscriptionIdDefaultsKey);
    ASSERT_TRUE(subscription);

    store->releaseMoc();
    linked.clear();
    store.reset();
    ASSERT_TRUE(settleUntil(platform::Settling::isSettled));
    EXPECT_EQ(defaults->stringForKey(AAPLCloudManager::kSubscriptionIdDefaultsKey), subscription);

    std::shared_ptr<ContextObject> opened;
    ContextObjectFactory::fileContextCloudKitWithAccountID(accountID,
                                                          [&](std::shared_ptr<ContextObject> s) { opened = s; });
    auto again = std::dynamic_pointer_cast<CloudKitContextObject>(opened);
    ASSERT_TRUE(again && again->syncEngine());
    linked.push_back(again);
    EXPECT_TRUE(again->isConnectedToRemoteServer());
    EXPECT_EQ(again->syncEngine()->registeredClassesToSync(),
              (std::vector<std::string>{"CATEGORY", "ContextKey", "ITEM"}));
}

// The engine's decisions on one object, as it logs them ("Go action:..." when
// an upload starts, "dirty update:..." or "dirty delete:..." when the change
// waits for a call of its record under way), each with whether the object's
// change was still unsaved at that moment.
class EngineDecisionLogger : public platform::DDLogger {
public:
    struct Decision {
        std::string line;
        bool changeUnsaved;
    };
    explicit EngineDecisionLogger(std::shared_ptr<platform::NSManagedObject> object, std::string identity)
        : object_(std::move(object)), identity_(std::move(identity)) {}

    void logMessage(const platform::DDLogMessage& message) override {
        const std::string& line = message.message;
        if (!line.ends_with(identity_)) return;
        if (!line.starts_with("Go action:") && !line.starts_with("dirty update:") && !line.starts_with("dirty delete:"))
            return;
        decisions.push_back({line, object_->hasChanges()});
    }

    std::vector<Decision> decisions;

private:
    std::shared_ptr<platform::NSManagedObject> object_;
    std::string identity_;
};

// A commit hands the change to the engine before the store saves: when the
// engine decides on the object (a creation, an update, an update that waits
// for the one under way, a deletion) the change is still unsaved; the
// engine's own save writes it together with the object's record state, and
// the commit leaves nothing unsaved.
TEST_F(CloudKitStoreKindTest, ACommitHandsTheChangeToTheEngineBeforeTheStoreSaves) {
    auto store = activateSynchronised();
    ASSERT_TRUE(store);

    auto category = addCategory(*store, kLinkedCategory);
    auto decisions = std::make_shared<EngineDecisionLogger>(category, kLinkedCategory);
    platform::DDLog::addLogger(decisions);
    const auto stateOfRow = [&]() -> std::string {
        SyncManagedObjectFactory factory(SyncRecordScope{store, kSourceDevice});
        auto rows = SyncEngineSyncStatus(factory).statusForSyncObjectIDs({kLinkedCategory});
        if (!rows || rows->empty()) return "none";
        return std::to_string(Utils::syncDirtyValue(*rows->front())) + "/" +
               std::to_string(Utils::syncInProgressValue(*rows->front()));
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        std::string decision;
        // Whether the engine's calls end before the next step.
        bool settle;
        // The row's "dirty/in progress" right after the commit.
        const char* rowAfterCommit;
    };
    const std::string id = kLinkedCategory;
    const std::vector<Step> steps{
        {"creation", [] {}, "Go action:1, object:" + id, true, "0/1"},
        {"update", [&] { category->setValue(platform::Value("Passports"), "DESC"); }, "Go action:2, object:" + id,
         false, "0/2"},
        {"update while the last one is under way", [&] { category->setValue(platform::Value("Visas"), "DESC"); },
         "dirty update:" + id, true, "1/2"},
        {"deletion", [&] { store->moc()->deleteObject(category); }, "Go action:3, object:" + id, true, "0/3"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        decisions->decisions.clear();
        EXPECT_TRUE(store->commitObject(category));
        EXPECT_FALSE(store->moc()->hasChanges());
        ASSERT_EQ(decisions->decisions.size(), 1u);
        EXPECT_EQ(decisions->decisions[0].line, step.decision);
        EXPECT_TRUE(decisions->decisions[0].changeUnsaved) << "the store saved before the engine had the change";
        EXPECT_EQ(stateOfRow(), step.rowAfterCommit);
        if (step.settle) settleIdle(*store->syncEngine());
    }
    platform::DDLog::removeLogger(decisions);
    // The deletion took the owed update's place: the record and its row are gone.
    EXPECT_EQ(stateOfRow(), "none");
    ASSERT_TRUE(initialSync(*b));
    EXPECT_FALSE(hasCategory(*target, kLinkedCategory));
}

// A different cloud account at start-up unlinks the store and says so; the
// store stays registered, and the same account finds it again.
TEST_F(CloudKitStoreKindTest, AnAccountChangeAtStartUpUnlinksAndKeepsTheRegistration) {
    auto store = activate();
    ASSERT_TRUE(store && store->accountID());
    const std::string accountID = *store->accountID();

    signIn("someone.else@icloud.test");
    EXPECT_TRUE(CloudKitContextUtils::hasiCloudAccountChanged());
    std::optional<bool> launched;
    kind->launchAllAvailableFileContextCompletion([&](bool ok) { launched = ok; });
    ASSERT_TRUE(settleUntil([&] { return launched.has_value(); }));

    EXPECT_FALSE(CloudKitContextUtils::cloudKitSettingActivated());
    EXPECT_FALSE(CloudKitContextUtils::cloudKitCurentLinkedAccountID());
    EXPECT_FALSE(CloudKitContextUtils::currentCloudKitiCloudUbiquityToken());
    EXPECT_EQ(registry().count(accountID), 1u);
    EXPECT_FALSE(store->isConnectedToRemoteServer());
    EXPECT_FALSE(store->syncEngine());
    EXPECT_TRUE(std::filesystem::exists(store->directoryPath()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, platform::NSLocalizedString("Notice"));
    EXPECT_EQ(shown[0].message, platform::NSLocalizedString("icloud_account_changed_detection_message"));
    ASSERT_EQ(shown[0].actions.size(), 1u);
    EXPECT_EQ(shown[0].actions[0].style, Alert::Style::Cancel);
    EXPECT_FALSE(kind->availableContext());

    signIn(kAccount);
    EXPECT_EQ(kind->availableContext(), store);
    auto again = activate();
    EXPECT_EQ(again, store);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->syncEngine());
    EXPECT_EQ(CloudKitContextUtils::cloudKitCurentLinkedAccountID(), accountID);
}

// Without a cloud account at start-up CloudKit is switched off and the user
// reads the advice; the open store keeps its engine until the app ends. An
// activation failure shows the error's description but not the call stack.
TEST_F(CloudKitStoreKindTest, NoCloudAccountAtStartUpSwitchesCloudKitOff) {
    auto store = activate();
    ASSERT_TRUE(store);
    signIn(std::nullopt);
    EXPECT_FALSE(CloudKitContextUtils::hasiCloudAccountChanged());
    std::optional<bool> launched;
    kind->launchAllAvailableFileContextCompletion([&](bool ok) { launched = ok; });
    ASSERT_TRUE(settleUntil([&] { return launched.has_value(); }));
    EXPECT_FALSE(CloudKitContextUtils::cloudKitSettingActivated());
    EXPECT_FALSE(CloudKitContextUtils::cloudKitCurentLinkedAccountID());
    EXPECT_TRUE(store->syncEngine());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, platform::NSLocalizedString("iCloud service isn't responding"));
    EXPECT_EQ(shown[0].message,
              platform::NSLocalizedString("Please verify that iCloud is enabled in your settings with the Documents & "
                                          "Data option turned on, and try again."));

    std::optional<std::string> message;
    CloudKitContextObject::manageError(platform::Error::withDescription("TestDomain", 4, "The zone is unreachable"),
                                       [&](bool ok, const std::string& text) {
                                           EXPECT_FALSE(ok);
                                           message = text;
                                       });
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("The zone is unreachable"), std::string::npos);
    EXPECT_EQ(message->find("Call stack"), std::string::npos);
}

// The unlink alert: its texts and its three actions in order, and what each does.
TEST_F(CloudKitStoreKindTest, TheUnlinkAlertOffersKeepRemoveAndCancel) {
    const std::string warning = CloudKitContextUtils::removeWarningMessage();
    EXPECT_EQ(warning.find("%@"), std::string::npos);
    const auto first = warning.find("iCloud");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(warning.find("iCloud", first + 1), std::string::npos);

    struct Case {
        size_t action;
        const char* expectClosure;
        bool stillLinked;
        bool stillRegistered;
        bool filesKept;
    };
    for (const Case& c : {Case{0, "keep", false, true, true}, Case{1, "remove", false, false, false},
                          Case{2, "cancel", true, true, true}}) {
        SCOPED_TRACE(c.expectClosure);
        shown.clear();
        auto store = activate();
        ASSERT_TRUE(store && store->accountID());
        const std::string accountID = *store->accountID();
        const auto folder = store->directoryPath();
        std::vector<std::string> closures;
        CloudKitContextUtils::proposeOptionsForCloudKitDeactivationWithExistingCategoriesWithCancelBlock(
            [&] { closures.push_back("cancel"); }, [&] { closures.push_back("remove"); },
            [&] { closures.push_back("keep"); });
        ASSERT_EQ(shown.size(), 1u);
        const Alert& alert = shown[0];
        EXPECT_EQ(alert.title, platform::NSLocalizedString("Warning"));
        EXPECT_EQ(alert.message, warning);
        EXPECT_EQ(store->removeWarningMessage(), warning);
        ASSERT_EQ(alert.actions.size(), 3u);
        const std::vector<std::pair<std::string, Alert::Style>> expected{
            {platform::NSLocalizedString("Keep categories"), Alert::Style::Default},
            {platform::NSLocalizedString("Remove categories"), Alert::Style::Destructive},
            {platform::NSLocalizedString("Cancel"), Alert::Style::Cancel}};
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(alert.actions[i].title, expected[i].first);
            EXPECT_EQ(alert.actions[i].style, expected[i].second);
        }
        settleIdle(*store->syncEngine());
        alert.actions[c.action].handler();
        ASSERT_TRUE(settleUntil([&] { return !closures.empty(); }));
        EXPECT_EQ(closures, std::vector<std::string>{c.expectClosure});
        EXPECT_EQ(store->isConnectedToRemoteServer(), c.stillLinked);
        EXPECT_EQ(CloudKitContextUtils::cloudKitCurentLinkedAccountID().has_value(), c.stillLinked);
        EXPECT_EQ(registry().count(accountID), c.stillRegistered ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(folder), c.filesKept);
        // The next case links again from an unlinked state.
        if (c.stillLinked) {
            std::optional<bool> off;
            store->disconnectToRemoveServerWithCompletion([&](bool ok) { off = ok; });
            ASSERT_TRUE(settleUntil([&] { return off.has_value(); }));
        }
    }
}

}  // namespace
}  // namespace kestrin::test
