/*
 * Checks how stores and their remote kind cooperate when accounts are linked, unlinked, registered
 * and launched, and when files change. Setup starts the registry, registers a recording kind for
 * CloudKit, opens one store for the account ACC and empties the log. The tests then drive the base
 * class and compare three things: the hooks it called and their order, the registration dictionary
 * in the user defaults, and which store is the default for synchronization. Most callbacks write
 * to locals that are checked on the next line, so these operations have to complete before they
 * return.
 */
#include <set>

#include "platform/foundation/NSUserDefaults.h"
#include "store/NSURL+file_structure.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class RemoteStoreHooksTest : public StoreRegistryTest {
protected:
    void SetUp() override {
        StoreRegistryTest::SetUp();
        ContextManagement::sharedInstance()->startAllDB();
        kind = registerKind(ContextObjectFactory::kCloudKit);
        kind->fileContextWithAccountID("ACC", [&](auto store) { cloud = store; });
        ASSERT_TRUE(cloud);
        // Opening the store may already have logged calls; clearing them lets the tests compare
        // the whole log exactly.
        log->calls.clear();
    }

    // Reads the defaults anew at each call. The value is null until a first account has been
    // registered and a dictionary keyed by account identifier afterwards.
    static platform::Value registration() {
        return platform::NSUserDefaults::standardUserDefaults()->objectForKey("CloudKitTestAccounts");
    }

    std::shared_ptr<RecordingKind> kind;
    std::shared_ptr<ContextObject> cloud;
};

TEST_F(RemoteStoreHooksTest, TheBaseHooksSuitALocalStore) {
    auto local = ContextManagement::sharedInstance()->availableDefaultContext();
    std::optional<bool> synced, forced;
    // The progress handler may be null. The base class has no remote side to talk to and reports
    // success at once.
    local->startFullSynchronizationWithHandler(nullptr, [&](bool ok, auto error) {
        synced = ok;
        EXPECT_FALSE(error);
    });
    local->forceContextSyncWithProgress(nullptr, [&](bool ok) { forced = ok; });
    EXPECT_EQ(synced, true);
    EXPECT_EQ(forced, true);
    EXPECT_FALSE(local->isRegister());
    EXPECT_FALSE(local->hasBeenConnected());
    EXPECT_FALSE(local->isCloudKit());
    EXPECT_FALSE(local->fileAreCoordinated());
    EXPECT_FALSE(local->removeWarningMessage());
    // A store without a remote kind is never registered.
    local->registerAccountID("X");
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->dictionaryRepresentation().count("X") == 0);
}

TEST_F(RemoteStoreHooksTest, LinkingRegistersAndBecomesTheDefaultStore) {
    std::optional<bool> linked;
    // The kind is asked first, and registration follows after it has agreed. A successful link
    // also makes the store the default for synchronization.
    cloud->connectedToRemoteServerWithcompletion([&](bool ok) { linked = ok; });
    EXPECT_EQ(linked, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"connect", "registerContext"}));
    EXPECT_TRUE(cloud->isConnectedToRemoteServer());
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(), cloud);
    EXPECT_EQ(registration()["ACC"].stringOr(), "registered");

    // Already linked: YES without asking the kind.
    log->calls.clear();
    cloud->connectedToRemoteServerWithcompletion([&](bool ok) { linked = ok; });
    EXPECT_EQ(linked, true);
    EXPECT_TRUE(log->calls.empty());
}

// A refusal must leave no trace: registerContext is not reached, the defaults hold no dictionary
// and the local store remains the default.
TEST_F(RemoteStoreHooksTest, AFailedLinkChangesNothing) {
    log->connectAnswer = false;
    std::optional<bool> linked;
    cloud->connectedToRemoteServerWithcompletion([&](bool ok) { linked = ok; });
    EXPECT_EQ(linked, false);
    EXPECT_FALSE(cloud->isConnectedToRemoteServer());
    EXPECT_TRUE(registration().isNull());
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(),
              ContextManagement::sharedInstance()->availableDefaultContext());
}

TEST_F(RemoteStoreHooksTest, UnlinkingHandsTheDefaultBackToTheLocalStore) {
    cloud->connectedToRemoteServerWithcompletion(nullptr);
    auto local = ContextManagement::sharedInstance()->availableDefaultContext();

    // The kind fails: marked not connected all the same, the default stays.
    log->disconnectAnswer = false;
    std::optional<bool> unlinked;
    // A refused unlink still clears the connected flag, while the default is handed back to the
    // local store after a successful one only. The two states can therefore disagree after a
    // failure.
    cloud->disconnectToRemoveServerWithCompletion([&](bool ok) { unlinked = ok; });
    EXPECT_EQ(unlinked, false);
    EXPECT_FALSE(cloud->isConnectedToRemoteServer());
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(), cloud);

    // The failed attempt cleared the flag, so it is set again by hand. Otherwise the next call
    // would take the path for a store that is not connected and succeed without asking the kind.
    cloud->setIsConnectedToRemoteServer(true);
    log->disconnectAnswer = true;
    cloud->disconnectToRemoveServerWithCompletion([&](bool ok) { unlinked = ok; });
    EXPECT_EQ(unlinked, true);
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(), local);

    // Not connected: YES without asking the kind.
    log->calls.clear();
    cloud->disconnectToRemoveServerWithCompletion([&](bool ok) { unlinked = ok; });
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(RemoteStoreHooksTest, KeepingOrRemovingCategoriesOnUnlink) {
    cloud->connectedToRemoteServerWithcompletion(nullptr);
    std::optional<bool> done;
    // Keeping the categories unlinks the store but leaves its database on disk and the store
    // itself available under its account.
    cloud->disconnectFromServerKeepingCategories(true, [&](bool ok) { done = ok; });
    EXPECT_EQ(done, true);
    EXPECT_TRUE(fs::exists(cloud->dataBasePath()));
    EXPECT_TRUE(ContextManagement::sharedInstance()->availableCloudKitContextWithID("ACC"));
    // The store is no longer connected at this point, and the removal still goes through: the
    // folder is deleted and the registry forgets the account.
    cloud->disconnectFromServerKeepingCategories(false, [&](bool ok) { done = ok; });
    EXPECT_EQ(done, true);
    EXPECT_FALSE(fs::exists(cloud->directoryPath()));
    EXPECT_FALSE(ContextManagement::sharedInstance()->availableCloudKitContextWithID("ACC"));
}

TEST_F(RemoteStoreHooksTest, RegistrationKeepsExistingEntriesAndLeavesAnEmptyDictionary) {
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    platform::Value::Dictionary existing{{"ACC", platform::Value("older value")}};
    // Seeds an entry with a value other than the one the kind would write, so that overwriting it
    // would show.
    defaults->setObject(platform::Value(existing), "CloudKitTestAccounts");
    kind->registerAccountID("ACC");
    // Registering a known account again is a no-op: the value stays "older value" and does not
    // become "registered".
    EXPECT_EQ(registration()["ACC"].stringOr(), "older value");
    kind->registerAccountID("NEW");
    EXPECT_EQ(kind->registeredAccountIDs(), (std::vector<std::string>{"ACC", "NEW"}));
    kind->unregisterAccountID("ACC");
    kind->unregisterAccountID("NEW");
    // Removing the last account leaves an empty dictionary behind, not a missing key, which is why
    // its presence is asserted before its size.
    ASSERT_TRUE(registration().dictionary());
    EXPECT_TRUE(registration().dictionary()->empty());
}

TEST_F(RemoteStoreHooksTest, NewAccountIdentifiersAreFreshAndWellFormed) {
    const std::string alphabet = RemoteContextKind::kAccountIDAlphabet;
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string id = kind->getNewAccountID();
        EXPECT_EQ(id.size(), 15u);
        EXPECT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
        // Registered before the next one is requested, because getNewAccountID is expected to
        // avoid identifiers that are already registered.
        kind->registerAccountID(id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
    const auto taken = kind->registeredAccountIDs();
    // A further identifier, not registered itself, must not be among the fifty taken ones.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), kind->getNewAccountID()), 0);
}

TEST_F(RemoteStoreHooksTest, LaunchOpensStoresLastIdentifierFirstAndCompletesAfterAll) {
    std::optional<bool> done;
    // The identifiers are opened from the back of the list, here A3, A2, A1, and the completion
    // comes once for the whole batch.
    kind->launchContexts({"A1", "A2", "A3"}, [&](bool ok) { done = ok; });
    EXPECT_EQ(done, true);
    std::vector<std::string> launches;
    // Keeps the launch entries and cuts them at the first space, which drops the " after n" part
    // with the store count. rfind at position 0 tests for the prefix.
    for (const auto& call : log->calls)
        if (call.rfind("launch:", 0) == 0) launches.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(launches, (std::vector<std::string>{"launch:CloudKitA3", "launch:CloudKitA2", "launch:CloudKitA1"}));
    // Without the reset, the true left by the first batch would hide a completion that never comes
    // for an empty list.
    done.reset();
    kind->launchContexts({}, [&](bool ok) { done = ok; });
    EXPECT_EQ(done, true);
}

TEST_F(RemoteStoreHooksTest, ActivationLinksTheLinkedStoreOrANewAccountsStore) {
    struct Outcome {
        bool ok = false;
        std::optional<std::string> message;
        std::shared_ptr<ContextObject> store;
    };
    // The completion writes into a local by reference, so activation has to finish before this
    // lambda returns. An outcome that was never filled reads as a failure without a message.
    auto activate = [&] {
        Outcome outcome;
        kind->activateWithCompletion([&](bool ok, auto message, auto store) { outcome = {ok, message, store}; });
        return outcome;
    };
    // Service unavailable: the kind's error text.
    kind->available = false;
    Outcome failed = activate();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, "No account");

    // No linked store: a new account's store, linked and registered.
    kind->available = true;
    Outcome fresh = activate();
    ASSERT_TRUE(fresh.ok && fresh.store);
    EXPECT_TRUE(fresh.store->isConnectedToRemoteServer());
    ASSERT_TRUE(fresh.store->accountID());
    // The store's name is built from "FileContextCloudKit" and the new account's identifier.
    EXPECT_EQ(fresh.store->name(), "FileContextCloudKit" + *fresh.store->accountID());
    EXPECT_TRUE(registration().contains(*fresh.store->accountID()));

    // The linked store is reused; a failed link gives the download message.
    kind->linkedStore = cloud;
    log->connectAnswer = false;
    Outcome refused = activate();
    EXPECT_FALSE(refused.ok);
    // The store is withheld on failure even though it exists and is open.
    EXPECT_EQ(refused.store, nullptr);
    ASSERT_TRUE(refused.message);
    EXPECT_NE(refused.message->find("unable to download"), std::string::npos);
}

TEST_F(RemoteStoreHooksTest, TreeWritesTellTheRemoteSideAfterSuccessOnly) {
    const fs::path root = cloud->contextRootDirectoryPath();
    std::optional<bool> ok;

    // Removing a path that does not exist counts as success, but nothing changed on disk, so the
    // remote side hears nothing.
    cloud->removeFile(root / "nothing-here", [&](bool done) { ok = done; });
    EXPECT_EQ(ok, true);
    EXPECT_TRUE(log->calls.empty());

    // The folder c_CAT1 has not been made by this test, so the write has to provide it.
    cloud->saveData(platform::toBytes("icon"), root / "c_CAT1" / "categoryIcon", [&](bool done) { ok = done; });
    EXPECT_EQ(ok, true);
    cloud->writeDictionnary(platform::Value(platform::Value::Dictionary{{"class", platform::Value("CATEGORY")}}),
                            root / "c_CAT1" / "category-info.plist", [&](bool done) { ok = done; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"modify:categoryIcon", "modify:category-info.plist"}));

    log->calls.clear();
    const fs::path source = root.parent_path() / "incoming.bin";
    writeFile(source, "document");
    fs::create_directories(root / "c_CAT1" / "i_ITEM1");
    // Moving a file in is reported as two events, first the deletion of the source and then the
    // change at the target, even though the source lies outside the store's root.
    cloud->moveAndEncrypFile(source, std::nullopt, root / "c_CAT1" / "i_ITEM1" / "file", [&](bool done) { ok = done; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"delete:incoming.bin", "modify:file"}));

    log->calls.clear();
    cloud->removeFile(root / "c_CAT1" / "categoryIcon", [&](bool done) { ok = done; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"delete:categoryIcon"}));

    // A failed write tells nothing.
    log->calls.clear();
    // A regular file stands where the parent folder would have to be, so creating the child must
    // fail.
    writeFile(root / "blocker", "a file where a folder is needed");
    cloud->saveData(platform::toBytes("x"), root / "blocker" / "child", [&](bool done) { ok = done; });
    EXPECT_EQ(ok, false);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(RemoteStoreHooksTest, MovesBetweenStoresTellBothSides) {
    std::shared_ptr<ContextObject> other;
    // Both stores come from the same kind and share one log, which makes the order of calls
    // comparable across them. The log is cleared after this opening.
    kind->fileContextWithAccountID("OTHER", [&](auto store) { other = store; });
    const fs::path from = cloud->contextRootDirectoryPath() / "file";
    const fs::path to = other->contextRootDirectoryPath() / "file2";
    writeFile(from, "content");
    log->calls.clear();
    std::optional<bool> ok;
    ContextObject::moveFileFromContext(cloud, from, other, to, false, [&](bool done) { ok = done; });
    EXPECT_EQ(ok, true);
    EXPECT_EQ(readFile(to), "content");
    EXPECT_FALSE(fs::exists(from));
    // The receiving store is told first and the giving store second, the reverse of the order when
    // a file is moved and encrypted into one store.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"modify:file2", "delete:file"}));
}

}  // namespace
}  // namespace kestrin::test
