/*
 * Gives tests two sync engines that exchange records through one cloud folder, and turns their
 * callback calls into plain calls with a result. A change usually starts in a store, goes up with
 * a push through that store's engine, and reaches the other store when the other engine runs a
 * pass. The helpers wait for the callback with `settleUntil`, and those that run a pass also wait
 * until the engine is idle. An engine takes its first pass through `initialSync` before the later
 * ones. What the engines would show to a user lands in vectors on the fixture, so the engines must
 * go before the fixture does.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/Reachability.h"
#include "store/SyncRecordStatus.h"
#include "sync/cloudkit/ActivityStatusManager.h"
#include "sync/cloudkit/CloudKitAccountSpaceManager.h"
#include "sync/cloudkit/SyncEngine.h"
#include "sync/cloudkit/SyncEngineSyncStatus.h"
#include "sync/cloudkit/SyncRecordStatus+Utils.h"
#include "sync/cloudkit/SyncSingletons.h"
#include "tests/support/LocalHTTPServer.h"
#include "tests/sync/cloudkit/SyncRecordFixture.h"

namespace kestrin::test {

// Two synchronised stores, A (the fixture's source) and B (its target), in
// two device folders, each with its own engine, change token and device
// identifier, on the real record service of one cloud folder. The internet probe loads a page served on the
// loopback address; the account-space warnings are recorded.
class SyncEngineTest : public SyncRecordTest {
protected:
    void SetUp() override {
        SyncRecordTest::SetUp();
        // B's store lives in a device folder of its own.
        const auto home = platform::DeviceFolder::home();
        // The store takes its place from the home folder in force when it is opened, so home
        // points to B only for this one call and then returns to A's.
        platform::DeviceFolder::setHome(root() / "deviceB");
        target = openStore("SyncTargetB");
        platform::DeviceFolder::setHome(home);
        ASSERT_TRUE(target->directoryPath().string().find("deviceB") != std::string::npos);
        targetFactory = std::make_unique<SyncManagedObjectFactory>(SyncRecordScope{target, kTargetDevice});
        SyncSingletons::resetForTesting();
        // The presenter is static and holds `this`, so TearDown has to replace it with an empty
        // one. Calling `closed` at once plays a user who dismisses the warning, and code that
        // waits for that goes on.
        CloudKitAccountSpaceManager::setWarningPresenter(
            [this](const std::string& title, const std::string&, const std::string&, std::function<void()> closed) {
                warnings.push_back(title);
                if (closed) closed();
                return true;
            });
        // Has to run before the engines are made, because `makeEngine` reads its address. The body
        // must not be empty: the probe takes only a page with data as a YES.
        probe = std::make_unique<LocalHTTPServer>([](const LocalHTTPServer::Request&) {
            return LocalHTTPServer::Response{200, {}, "ok"};
        });
        ASSERT_TRUE(probe->isRunning());
        a = makeEngine(source, kSourceDevice, "A");
        b = makeEngine(target, kTargetDevice, "B");
    }
    void TearDown() override {
        // Calls still under way would end in callbacks that write to this fixture, so both engines
        // come to rest first. A test may already have dropped one, hence the null check.
        for (auto* engine : {&a, &b})
            if (*engine) settleUntil([engine] { return (*engine)->operationInProgress() == 0 && !(*engine)->isSyncing(); });
        // `alerts` and `redrawn` are declared after the engines and would be destroyed before
        // them, so the engines are released here and not left to the destructor.
        a.reset();
        b.reset();
        // The network status is shared by the whole process; a test that switched it off would
        // otherwise leave the next one offline.
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        setLimits(platform::CKDatabaseStore::kDefaultQuotaBytes, platform::CKDatabaseStore::kDefaultAssetLimitBytes);
        CloudKitAccountSpaceManager::setWarningPresenter({});
        SyncSingletons::resetForTesting();
        SyncRecordTest::TearDown();
    }

    // The name picks the token file and the conflicts folder: "A" gives syncTokenA and ConflictsA.
    // A second call with the same store and name therefore plays the next launch of that device,
    // with what the first engine left on disk.
    std::shared_ptr<SyncEngine> makeEngine(const std::shared_ptr<ContextObject>& store, const std::string& device,
                                           const std::string& name) {
        auto services = SyncEngine::appServices(device);
        services.cloud.showAlert = [this](const std::string& title, const std::string&) { alerts.push_back(title); };
        services.probe = InternetProbe(probe->url("/probe"));
        services.conflicts = ConflictsFolder(conflictsOf(name));
        // `name` is captured by value because the engine keeps this callback after the call has
        // returned.
        services.redrawThumbnails = [this, name](std::vector<std::string> items) {
            redrawn.emplace_back(name, std::move(items));
        };
        auto engine = std::make_shared<SyncEngine>(store, root() / ("syncToken" + name), std::move(services));
        // Each row holds an entity, the attribute with its identity and the adapter class that
        // syncs it. An ITEM, for example, is identified by ITEM_ID and handled by
        // SyncManagedObjectItem.
        for (const auto& [entity, key, adapter] :
             {std::tuple{"CATEGORY", "categoryId", "SyncManagedObjectCategory"},
              std::tuple{"ContextKey", "device_UUID", "SyncManagedObjectContextKey"},
              std::tuple{"ITEM", "ITEM_ID", "SyncManagedObjectItem"}}) {
            platform::Value::Dictionary options{{SyncEngine::kLocalRecordIDOption, platform::Value(key)},
                                                {SyncEngine::kSyncObjectClassOption, platform::Value(adapter)}};
            engine->registerNSManagedObjectClassToSync(entity, platform::Value(options));
        }
        return engine;
    }

    // The conflicts folder of engine "A" or "B".
    std::filesystem::path conflictsOf(const std::string& name) const { return root() / ("Conflicts" + name); }

    static void setLimits(int64_t quota, int64_t assetLimit) {
        platform::CKDatabase database(AAPLCloudManager::kCloudKitContainerIdentifier);
        EXPECT_TRUE(database.setAccountLimits(quota, assetLimit));
    }

    // Sets the zone up and runs the first pass.
    bool initialSync(SyncEngine& engine) {
        // Empty means no answer yet, which a plain bool could not tell from a NO. Without an
        // answer the expectation fails and the caller gets false.
        std::optional<bool> result;
        engine.forceInitialSyncWithProgress(nullptr, [&](bool ok, std::optional<platform::Error>) { result = ok; });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        settleIdle(engine);
        return result.value_or(false);
    }

    // Runs one later pass and returns its answer. Waiting for idle afterwards matters, since a
    // request made during a pass is answered NO at once.
    bool pass(SyncEngine& engine) {
        std::optional<bool> result;
        engine.syncAllTableUpdate(nullptr, [&](bool ok) { result = ok; });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        settleIdle(engine);
        return result.value_or(false);
    }

    // Until the engine's calls (the creations a pass starts on its own too) have ended.
    static void settleIdle(SyncEngine& engine) {
        // Both conditions are needed: a pass can be over while calls it started are still counted
        // as in progress.
        EXPECT_TRUE(settleUntil([&] { return engine.operationInProgress() == 0 && !engine.isSyncing(); }));
    }

    using Result = std::pair<bool, std::optional<platform::Error>>;

    // Sends the object's change without waiting; the result lands in `out`.
    void startPush(SyncEngine& engine, ContextObject& store, const std::shared_ptr<platform::NSManagedObject>& object,
                   std::optional<Result>& out) {
        // A failed assertion leaves only this function, with `out` still empty. `out` must outlive
        // the call, as the callback writes to it later.
        auto sync = factoryOf(store).syncManagedObjectWithManagedObject(object);
        ASSERT_TRUE(sync);
        engine.pushObjectToCloudKit(sync, [&out](bool ok, std::optional<platform::Error> error) {
            out.emplace(ok, std::move(error));
        });
    }
    Result push(SyncEngine& engine, ContextObject& store, const std::shared_ptr<platform::NSManagedObject>& object) {
        std::optional<Result> result;
        startPush(engine, store, object, result);
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        // A pair of false and no error stands for a push that never answered; the expectation
        // above has failed by then.
        return result.value_or(Result{false, std::nullopt});
    }
    // Deletes the store's object of that identity as the app does (the
    // object, then its change sent); the send's result.
    Result deleteAndPush(SyncEngine& engine, ContextObject& store, const std::string& identity) {
        // The adapter is fetched before the deletion, because the push still needs it once the
        // object can no longer be looked up. Only ITEM objects are found here.
        auto sync = factoryOf(store).syncObjectForClassName("ITEM", identity);
        EXPECT_TRUE(sync);
        if (!sync) return Result{false, std::nullopt};
        sync->deleteObject();
        std::optional<Result> result;
        engine.pushObjectToCloudKit(sync, [&](bool ok, std::optional<platform::Error> e) { result.emplace(ok, e); });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(Result{false, std::nullopt});
    }
    // Sends what earlier pushes left owed, without fetching changes as a pass does.
    Result uploadOwed(SyncEngine& engine) {
        std::optional<Result> result;
        engine.uploadDirtyRecordsWithCompletionHandler(
            [&](bool ok, std::optional<platform::Error> error) { result.emplace(ok, std::move(error)); });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(Result{false, std::nullopt});
    }

    // Stores are told apart by address, and one that is not A's counts as B's.
    SyncManagedObjectFactory factoryOf(ContextObject& store) const {
        return &store == source.get() ? *sourceFactory : *targetFactory;
    }
    std::shared_ptr<SyncRecordStatus> rowOf(ContextObject& store, const std::string& identity) const {
        auto rows = SyncEngineSyncStatus(factoryOf(store)).statusForSyncObjectIDs({identity});
        return rows && !rows->empty() ? rows->front() : nullptr;
    }
    // "D/P" of the object's row, "none" without one.
    std::string stateOf(ContextObject& store, const std::string& identity) const {
        // D is what the row still owes and P the call under way. A failed update leaves "1/0" and
        // a creation tried offline "2/0"; a creation just started reads "0/1", and a deletion
        // fetched during an update "3/2". "0/0" means nothing is owed or running.
        auto row = rowOf(store, identity);
        if (!row) return "none";
        return std::to_string(Utils::syncDirtyValue(*row)) + "/" + std::to_string(Utils::syncInProgressValue(*row));
    }
    std::shared_ptr<ITEM> itemOf(ContextObject& store, const std::string& identity) const {
        auto sync = factoryOf(store).syncObjectForClassName("ITEM", identity);
        return sync ? std::dynamic_pointer_cast<ITEM>(sync->managedObject()) : nullptr;
    }
    // An item of A with a description, in the fixture's category.
    std::shared_ptr<ITEM> itemOnA(const std::string& identity, const std::string& description = "first") {
        auto item = addItem(*source, identity, kCategoryID);
        item->setValue(platform::Value(description), "DESCRIPTION");
        item->setValue(platform::Value(kSourceDevice), "ENCRYPT_DEVICE");
        return item;
    }
    static std::string descriptionOf(const std::shared_ptr<ITEM>& item) {
        return item ? item->valueForKey("DESCRIPTION").stringOr("<none>") : "<gone>";
    }
    // The server's record of the object's row, fetched through a record store of its own.
    std::pair<std::shared_ptr<platform::CKRecord>, std::optional<platform::Error>> serverRecord(
        ContextObject& store, const std::string& identity) {
        auto row = rowOf(store, identity);
        // A's manager asks for B's rows too, so `a` must be alive. Without a row or record
        // identifier the fetch is made for "none".
        const auto& manager = a->cloudManager();
        std::optional<std::pair<std::shared_ptr<platform::CKRecord>, std::optional<platform::Error>>> result;
        manager->fetchRecordWithID(row && row->ck_recordID() ? *row->ck_recordID() : "none",
                                   [&](std::shared_ptr<platform::CKRecord> record, std::optional<platform::Error> error) {
                                       result.emplace(std::move(record), std::move(error));
                                   });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(std::make_pair(nullptr, std::nullopt));
    }

    std::unique_ptr<LocalHTTPServer> probe;
    std::shared_ptr<SyncEngine> a;
    std::shared_ptr<SyncEngine> b;
    std::vector<std::string> alerts;
    std::vector<std::string> warnings;
    // One entry for each redraw call: the engine's name, then the identities it passed. Two items
    // redrawn together by B make one entry, not two.
    std::vector<std::pair<std::string, std::vector<std::string>>> redrawn;
};

}  // namespace kestrin::test
