/*
 * Checks how the store registry launches, synchronises and wipes its stores, working through the
 * shared ContextManagement instance. Most of the launch tests call startAllDB, read the opened
 * stores back by name and compare them with user defaults, files on disk or the call log. Account
 * kinds and their accounts have to be registered before the launch or sync that is meant to pick
 * them up. The self-destruction tests run removeAllInformationWithCompletion, three of them on a
 * vault filled beforehand, and then look in the places where private data was put. The registry,
 * the standard user defaults and the log are state shared by the steps of a test, so the order of
 * the steps matters.
 */
#include <set>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/ITEM.h"
#include "tests/store/StoreRegistryFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

using ContextManagementLaunchTest = StoreRegistryTest;

// Read from the bundle's Info dictionary instead of being written as a literal, so the DBVersion
// checks still hold after the shipped number is raised.
std::string shippedVersion() {
    return platform::NSBundle::mainBundle().objectForInfoDictionaryKey("ZM_DBVersion").stringOr();
}

// Counts just the objects whose IS_DEFAULT is "P". Calls that pass nullptr as the predicate apply
// no such filter, so the two kinds of count must not be compared with each other.
size_t templateCount(ContextObject& config) {
    return ContextManagement::sharedInstance()->itemCountInManagedContext(
        config.moc(), platform::NSPredicate::predicateWithFormat("IS_DEFAULT == %@", {std::string("P")}));
}

TEST_F(ContextManagementLaunchTest, StartAllDBOpensTheFourLocalStoresInOrderThenTheAccountKinds) {
    for (const char* prefix :
         {ContextObjectFactory::kDropbox, ContextObjectFactory::kCloudKit, ContextObjectFactory::kiCloud}) {
        // Kinds and accounts are registered before startAllDB because the launch itself has to
        // find them; the log below expects six openings from that single call.
        auto kind = registerKind(prefix);
        kind->registerAccountID("ACC1");
        kind->registerAccountID("ACC2");
    }
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();

    const std::vector<std::string> local = {"FileContextConfig", "FileContextDefault", "FileContextFake",
                                            "FileContextSmartViews"};
    std::vector<fs::file_time_type> opened;
    for (const auto& name : local) {
        auto store = registry->availableContextWithName(name);
        ASSERT_TRUE(store) << name;
        EXPECT_TRUE(registry->isStartedForType(*store)) << name;
        // The database file's write time stands in for the moment of opening. is_sorted accepts
        // equal neighbours, so two files made within one clock tick still pass, but a later write
        // to an earlier database would upset the order.
        opened.push_back(fs::last_write_time(store->dataBasePath()));
    }
    // Each database was made after the one before it.
    EXPECT_TRUE(std::is_sorted(opened.begin(), opened.end()));

    // Account stores: kind after kind, last registered identifier first, all
    // after the four local stores were open (three user-visible plus the
    // stores opened before in this launch).
    const std::vector<std::string> expected = {"launch:DropboxACC2 after 3",  "launch:DropboxACC1 after 4",
                                               "launch:CloudKitACC2 after 5", "launch:CloudKitACC1 after 6",
                                               "launch:iCloudACC2 after 7",   "launch:iCloudACC1 after 8"};
    // The number in the text grows by one per opening, from 3 up to 8 over the six account stores.
    // A store that was not yet registered when the next one started would repeat a number and fail
    // here.
    EXPECT_EQ(log->calls, expected);
    for (const char* name : {"FileContextDropboxACC1", "FileContextCloudKitACC2", "FileContextiCloudACC1"})
        EXPECT_TRUE(registry->availableContextWithName(name)) << name;

    // A second launch answers the stores already open.
    auto before = registry->availableDefaultContext();
    // Comparing the store pointer alone would miss a store that kept its identity but got a new
    // database stack, so the managed object context is compared as well.
    registry->startAllDB();
    EXPECT_EQ(registry->availableDefaultContext(), before);
    EXPECT_EQ(registry->availableDefaultContext()->moc(), before->moc());
}

TEST_F(ContextManagementLaunchTest, TheConfigurationStoreHoldsTheSeededTemplates) {
    ContextManagement::sharedInstance()->startAllDB();
    auto config = ContextManagement::sharedInstance()->availableConfigContext();
    ASSERT_TRUE(config);
    // A lower bound, not an exact count, lets the shipped database gain templates without a change
    // here.
    EXPECT_GT(templateCount(*config), 9u);
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("DBVersion"), shippedVersion());
    // Never shown to the user.
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContext())
        EXPECT_NE(store->name(), "FileContextConfig");
    // The flag gathers over the whole list, so the position of the configuration store among the
    // others does not matter.
    bool withConfig = false;
    for (const auto& store : ContextManagement::sharedInstance()->userAvailableFileContextWithConfig())
        withConfig |= store->name() == "FileContextConfig";
    EXPECT_TRUE(withConfig);
}

// Runs three launches over one database file: the first seeds it, the second must keep the user's
// edit, and the third must overwrite that edit because the recorded version differs. What decides
// is DBVersion in the user defaults, not the content of the file.
TEST_F(ContextManagementLaunchTest, TheConfigurationDatabaseIsReplacedOnlyWhenTheVersionChanged) {
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();
    auto config = registry->availableConfigContext();
    const fs::path path = config->dataBasePath();
    const size_t seeded = templateCount(*config);
    // The user's copy changes (a template goes away).
    auto templates = registry->itemInManagedObject(config->moc(), nullptr, {});
    ASSERT_TRUE(templates && !templates->empty());
    config->moc()->deleteObject(templates->front());
    // The deletion has to reach the file before the relaunch. Left unsaved it would vanish with
    // the old context, and the next launch would read the full seed even though nothing had been
    // copied.
    ASSERT_TRUE(config->moc()->save());
    // Taken without a predicate and compared later with another unfiltered count, while the seeded
    // number is compared with a templateCount.
    const size_t edited = registry->itemCountInManagedContext(config->moc(), nullptr);

    // Imitates a new process: the shared instance is dropped, and the launch and the lookup both
    // ask sharedInstance() afresh. Stores obtained before the reset belong to the old registry,
    // which is why config is assigned again from the result.
    auto relaunch = [&] {
        ContextManagement::resetSharedInstance();
        ContextManagement::sharedInstance()->startAllDB();
        return ContextManagement::sharedInstance()->availableConfigContext();
    };
    // Same version: untouched.
    config = relaunch();
    EXPECT_EQ(ContextManagement::sharedInstance()->itemCountInManagedContext(config->moc(), nullptr), edited);

    // Another version recorded: copied again, side files cleared, version written.
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("0"), "DBVersion");
    // SQLite looks for a rollback journal under the database's name plus "-journal". One left over
    // from the old file could be applied to the fresh copy, so it has to go when the database is
    // replaced.
    writeFile(path.parent_path() / "KestrinHD.sqlite-journal", "stale");
    config = relaunch();
    EXPECT_EQ(templateCount(*config), seeded);
    EXPECT_FALSE(fs::exists(path.parent_path() / "KestrinHD.sqlite-journal"));
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("DBVersion"), shippedVersion());
}

// Calls initConfigStoreAtPath directly, without a full launch, so that its answer can be checked
// before and after the seed becomes available.
TEST_F(ContextManagementLaunchTest, AFailedSeedCopyIsRetriedAtTheNextLaunch) {
    // No shipped database: nothing copied, no version recorded.
    platform::NSBundle::setGeneratedResourcePath(fs::path());
    auto registry = ContextManagement::sharedInstance();
    const fs::path target = root() / "ConfigData" / "KestrinHD.sqlite";
    // The folder is made here so that the first call fails for want of a seed and not for want of
    // a place to put it.
    fs::create_directories(target.parent_path());
    EXPECT_FALSE(registry->initConfigStoreAtPath(target));
    // A version written after a failed copy would equal the shipped one at the next launch, and
    // the database would then pass for up to date.
    EXPECT_FALSE(platform::NSUserDefaults::standardUserDefaults()->hasStoredValue("DBVersion"));
    // An empty path and nullopt are different here: the empty path is an override that leads
    // nowhere, nullopt lifts the override. The checks above are EXPECT and not ASSERT, so a
    // failure among them does not return before this line.
    platform::NSBundle::setGeneratedResourcePath(std::nullopt);
    EXPECT_TRUE(registry->initConfigStoreAtPath(target));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("DBVersion"), shippedVersion());
}

TEST_F(ContextManagementLaunchTest, TheDecoyStateDecidesWhichStoresTheUserSees) {
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();
    // Opens one more store that must stay hidden in both states. The sets below are compared
    // exactly, so it would show up as an extra name.
    ContextObjectFactory::fileContextTest(nullptr);
    // Builds the list anew at each call, so the same check can follow every change of state; a set
    // is used because order is of no interest here.
    auto names = [&] {
        std::set<std::string> out;
        for (const auto& store : registry->userAvailableFileContext()) out.insert(store->name());
        return out;
    };
    EXPECT_EQ(names(), std::set<std::string>{"FileContextDefault"});
    registry->setFakeSafeState(true);
    EXPECT_EQ(names(), std::set<std::string>{"FileContextFake"});
    // With the decoy store closed the list must be empty. Falling back to the default store would
    // reveal it while the decoy state is on.
    registry->availableFakeContext()->releaseMoc();
    EXPECT_TRUE(names().empty());
    // The default store stayed open while it was hidden, so leaving the decoy state is enough to
    // bring it back, with no new launch.
    registry->setFakeSafeState(false);
    EXPECT_EQ(names(), std::set<std::string>{"FileContextDefault"});
}

TEST_F(ContextManagementLaunchTest, KeysAreLoadedIntoAndWipedFromEveryOpenStore) {
    setMainPasswordType(kPasswordType);
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();
    // One passcode serves every open store, but a key is derived from passcode and salt together,
    // so the configuration store, which has no salt, stays without one.
    registry->loadAllContextsMasterKeyWithUserPassword(kPasscode);
    EXPECT_FALSE(registry->availableDefaultContext()->masterKey().empty());
    EXPECT_FALSE(registry->availableFakeContext()->masterKey().empty());
    // Without salt, no key.
    EXPECT_TRUE(registry->availableConfigContext()->masterKey().empty());
    registry->unloadAllContextsMasterKey();
    EXPECT_TRUE(registry->availableDefaultContext()->masterKey().empty());
}

// The kinds are registered as CloudKit, iCloud, Dropbox and expected to synchronise as Dropbox,
// iCloud, CloudKit, which shows that registration order does not decide. They are added after
// startAllDB, so their stores are opened by hand.
TEST_F(ContextManagementLaunchTest, SynchronisationStartsOncePerLaunchKindAfterKind) {
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();
    std::vector<std::string> order;
    for (const char* prefix :
         {ContextObjectFactory::kCloudKit, ContextObjectFactory::kiCloud, ContextObjectFactory::kDropbox}) {
        auto kind = registerKind(prefix);
        std::shared_ptr<ContextObject> store;
        kind->fileContextWithAccountID("LINKED", [&](auto opened) { store = opened; });
        // Tells the fixture's kind which store counts as linked; these are the stores whose names
        // appear in the expected sync entries.
        kind->linkedStore = store;
        registry->setFakeSafeState(false);
    }
    int completions = 0;
    registry->startAllSynchronizationsWithCompletion([&](bool) { ++completions; });
    // The second request must not synchronise again, yet its completion still has to run, or a
    // caller waiting on it would hang. Two completions therefore go with one sync entry per kind.
    registry->startAllSynchronizationsWithCompletion([&](bool) { ++completions; });
    EXPECT_EQ(completions, 2);
    std::vector<std::string> syncs;
    // The log also takes other calls, such as launches, so entries are picked by prefix; rfind
    // with position 0 matches just at the start of the text.
    for (const auto& call : log->calls)
        if (call.rfind("sync:", 0) == 0) syncs.push_back(call);
    EXPECT_EQ(syncs, (std::vector<std::string>{"sync:FileContextDropboxLINKED", "sync:FileContextiCloudLINKED",
                                               "sync:FileContextCloudKitLINKED"}));
}

TEST_F(ContextManagementLaunchTest, DefaultSynchronisationStore) {
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(),
              registry->availableDefaultContext());
    // A chosen store that is not open gives nullptr and does not fall back to the default store,
    // so callers have to handle null.
    ContextManagement::setDefaultSyncContextName("FileContextDropboxGONE");
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(), nullptr);
    ContextManagement::setDefaultSyncContext(registry->availableFakeContext());
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(), registry->availableFakeContext());
}

TEST_F(ContextManagementLaunchTest, APrivateStackOpensOnlyOnAClosedStore) {
    auto registry = ContextManagement::sharedInstance();
    registry->startAllDB();
    // An empty optional equals neither true nor false, so a callback that was not run fails the
    // comparison instead of passing as false.
    std::optional<bool> answer;
    registry->executeTask([&](bool ok, auto) { answer = ok; }, registry->availableDefaultContext());
    EXPECT_EQ(answer, false);
    EXPECT_EQ(ErrorManagement::recordedReports().back().message, "Context Already open");

    // Made by name and not opened through the factory, so the registry does not hold it; the last
    // check confirms that the private stack did not add it there.
    auto closed = ContextObject::contextWithName("ImportBackup");
    closed->regenerateAllContextPath();
    registry->executeTask(
        [&](bool ok, std::shared_ptr<platform::NSManagedObjectContext> context) {
            answer = ok;
            ASSERT_TRUE(context);
            // A confinement context may be used solely on the thread that created it, so a task
            // must not hand it to another thread.
            EXPECT_EQ(context->concurrencyType(), platform::NSManagedObjectContextConcurrencyType::Confinement);
        },
        closed);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(registry->availableFileContextImportBackup(), nullptr);
}

// ---- Self-destruction ----

class SelfDestructionTest : public StoreRegistryTest {
protected:
    // Leaves private data in every place that expectNothingLeft looks at: two open stores with
    // content and salts, the application key file, the cache and the user defaults. An ASSERT that
    // fails in here ends this helper but not the test that called it.
    void fillVault() {
        setMainPasswordType(kPasswordType);
        registerKind(ContextObjectFactory::kCloudKit);
        auto registry = ContextManagement::sharedInstance();
        registry->startAllDB();
        std::shared_ptr<ContextObject> cloud;
        ContextObjectFactory::fileContextCloudKitWithAccountID("ACC", [&](auto store) { cloud = store; });
        ASSERT_TRUE(cloud);
        // Marked as linked to a remote, which gives the wipe something to disconnect; the log's
        // disconnectAnswer and deferAnswers steer how that step ends.
        cloud->setIsConnectedToRemoteServer(true);
        for (auto store : {registry->availableDefaultContext(), cloud}) {
            addCategory(*store, "C1");
            addItem(*store, "I-" + store->name(), "C1");
            save(*store);
            // The salt is kept in the user defaults, so the wipe has store entries to clear there
            // besides the plain setting below.
            store->persistContextSalt();
        }
        writeFile(EncFileManagement::fileAppKeys(), "keys");
        writeFile(*EncFileManagement::dirCache() / "thumb", "cached");
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("x"), "SomeSetting");
    }

    // Call it after the wipe has completed. The defaults are checked first in memory and then
    // again after a reset, because clearing the loaded copy alone would let the values return from
    // disk. The reset means defaults obtained earlier should be fetched again.
    void expectNothingLeft() {
        EXPECT_FALSE(fs::exists(EncFileManagement::dirLibrary() / "Private Documents"));
        EXPECT_FALSE(fs::exists(EncFileManagement::fileAppKeys()));
        EXPECT_FALSE(fs::exists(*EncFileManagement::dirCache() / "thumb"));
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
        // Also on disk: a fresh read finds nothing.
        platform::NSUserDefaults::resetSharedInstances();
        EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->dictionaryRepresentation().empty());
    }
};

TEST_F(SelfDestructionTest, LeavesNothingOfTheVaultBehind) {
    fillVault();
    std::optional<bool> result;
    ContextManagement::removeAllInformationWithCompletion(*ContextManagement::sharedInstance(),
                                                          [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
    EXPECT_TRUE(ContextManagement::sharedInstance()->userAvailableFileContext().empty());
    expectNothingLeft();
}

// Differs from erasing a single store, where a failed disconnection keeps the files and the salt.
// Here the failure shows in the result, but the wipe carries on to the end.
TEST_F(SelfDestructionTest, AStoreThatCannotBeUnlinkedIsReportedButEverythingPrivateStillGoes) {
    fillVault();
    log->disconnectAnswer = false;
    std::optional<bool> result;
    ContextManagement::removeAllInformationWithCompletion(*ContextManagement::sharedInstance(),
                                                          [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    expectNothingLeft();
}

TEST_F(SelfDestructionTest, WaitsForRemovalsThatCompleteLater) {
    fillVault();
    log->deferAnswers = true;
    std::optional<bool> result;
    ContextManagement::removeAllInformationWithCompletion(*ContextManagement::sharedInstance(),
                                                          [&](bool ok) { result = ok; });
    // The remote store has not answered: nothing private is gone yet, nothing reported.
    EXPECT_FALSE(result);
    // The key file still being there shows the order: remote removals are awaited first, and
    // private files go afterwards.
    EXPECT_TRUE(fs::exists(EncFileManagement::fileAppKeys()));
    // Waits for an answer of either kind, so a false result ends the wait at once and is reported
    // by the next check instead of as a timeout.
    ASSERT_TRUE(settleUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, true);
    expectNothingLeft();
}

// No launch and no vault here, so there are no store removals to wait for. The completion must run
// all the same, although no store's answer will ever trigger it.
TEST_F(SelfDestructionTest, WithNoStoreOpenThePrivateDataStillGoes) {
    writeFile(EncFileManagement::fileAppKeys(), "keys");
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value("x"), "SomeSetting");
    std::optional<bool> result;
    ContextManagement::removeAllInformationWithCompletion(*ContextManagement::sharedInstance(),
                                                          [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
    expectNothingLeft();
}

}  // namespace
}  // namespace kestrin::test
