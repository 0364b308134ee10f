/*
 * Runs ContextInstallerManager for local, remote and restored-backup installations and checks the
 * outcome, the messages, the progress values, the thread of the callbacks and what remains on disk
 * and in the registry. An installation has two steps: fetch() obtains and activates the store,
 * finish() completes it and runs the fetch itself if that was not done. Both hand back a Run with
 * what was reported. Except for the action mapping and the first-start handover, the tests call
 * setPasscode() before either step. Two derived fixtures put a restored backup in place, one with
 * a substitute append and one with the installer's own.
 */
#include "shell/ContextInstallerManager.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/DispatchQueue.h"
#include "shell/ContextInstallerFirstInstallation.h"
#include "store/CATEGORY.h"
#include "store/EncFileManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "tests/shell/InstallerFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The match is exact and case-sensitive: "cloudKit" gives CloudKit, while "CloudKit", an empty
// string and any unknown text in the list fall back to the local type.
TEST(ContextInstallerManagerActions, ActionsGiveTheirInstallTypes) {
    const std::vector<std::pair<std::string, InstallType>> cases = {
        {"dropbox", InstallType::InstallTypeDropbox}, {"cloudKit", InstallType::InstallTypeCloudKit},
        {"icloud", InstallType::InstallTypeICloud},   {"backup", InstallType::InstallTypeLocal},
        {"", InstallType::InstallTypeLocal},          {"CloudKit", InstallType::InstallTypeLocal},
        {"no action for the first cell", InstallType::InstallTypeLocal}};
    for (const auto& [action, type] : cases) EXPECT_EQ(ContextInstallerManager::installTypeForAction(action), type) << action;
}

TEST_F(InstallerTest, ARestoreAtTheFirstStartGivesItsCodeOnlyToAVaultWithoutPasscode) {
    constexpr const char* kBackupKey = "Blue-Heron-42";
    constexpr const char* kLong = "LongPasswordController";
    const struct {
        const char* name;
        bool passcodeChosenBefore;
        // The passcode and type that open the vault afterwards.
        const char* opensWith;
        const char* type;
    } cases[] = {
        {"no passcode yet: the backup's key becomes it", false, kBackupKey, kLong},
        {"a PIN chosen before: it is kept", true, kPasscode, kType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round must start as a first start. Without removing the key file, the passcode set
        // in one round would count as already chosen in the next.
        resetState();
        std::filesystem::remove(EncFileManagement::fileAppKeys());
        if (c.passcodeChosenBefore) {
            ASSERT_TRUE(setUpMain(kPasscode, kType));
            ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode)));
        }
        installer = std::make_shared<ContextInstallerManager>(services);
        ContextInstallerFirstInstallation handOver(installer);
        // Asked before the handover, because the handover itself gives the vault a passcode in the
        // first case.
        EXPECT_EQ(handOver.adoptsBackupPasscode(), !c.passcodeChosenBefore);

        // The four empty strings are the security questions and answers, which this backup does
        // not bring.
        handOver.setPasswordWithTypeQuestion1Answer1Question2Answer2(kBackupKey, kLong, "", "", "", "");
        EXPECT_EQ(installer->passcodeFromBackup(), !c.passcodeChosenBefore);
        EXPECT_TRUE(AuthenticationManagement::isAuthenticated()) << "the restore can merge the backup's keys";
        auto main = PasswordClass::mainPassword();
        EXPECT_EQ(main->passwordType(), c.type);
        EXPECT_TRUE(main->isPasswordGood(std::string(c.opensWith), main->passwordType()));
        // The handover left the session authenticated. Logging out first makes the next call prove
        // that the code really opens the vault.
        AuthenticationManagement::logOut();
        EXPECT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(c.opensWith)));
        AuthenticationManagement::logOut();
    }
}

TEST_F(InstallerTest, ALocalInstallationFetchesThenFinishesOverTheSecondHalf) {
    setPasscode();
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
    EXPECT_EQ(installer->password(), kPasscode);
    EXPECT_EQ(installer->passwordType(), kType);

    Run fetched = fetch();
    EXPECT_EQ(fetched.success, true);
    ASSERT_TRUE(fetched.result);
    EXPECT_FALSE(fetched.result->message);  // a local store says nothing
    EXPECT_FALSE(fetched.result->errorMessage);
    EXPECT_TRUE(installer->firstStepDone());
    // A local installation creates no store of its own: it uses the default one from the registry.
    EXPECT_EQ(installer->context(), registry()->availableDefaultContext());

    Run finished = finish();
    EXPECT_EQ(finished.success, true);
    EXPECT_FALSE(finished.result);
    // The fetch has already run, so finish() reports just the second half, from 0.5 to 1.
    EXPECT_TRUE(onlyBetween(finished.progress, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(finished.progress.back(), 1.0f);
    EXPECT_EQ(thumbnailRuns, 1);
    EXPECT_FALSE(registry()->availableDefaultContext()->catICs().empty());  // the default categories
    EXPECT_TRUE(finished.everythingOnMain);
}

TEST_F(InstallerTest, PreventedDefaultCategoriesLeaveAnEmptyStoreEmpty) {
    setPasscode();
    // Has to be set before finish(), the step that would otherwise fill an empty store with the
    // default categories.
    installer->setPreventDefaultCategoryCreation(true);
    ASSERT_EQ(fetch().success, true);
    EXPECT_EQ(finish().success, true);
    EXPECT_TRUE(registry()->availableDefaultContext()->catICs().empty());
}

TEST_F(InstallerTest, AKindThatIsNotAvailableOrFailsToActivateEndsWithAMessage) {
    setPasscode();
    // No kind registered for CloudKit yet.
    installer->setInstallType(InstallType::InstallTypeCloudKit);
    // With no kind registered there is nothing to activate, so the run fails with some text and
    // leaves the installer without a context.
    Run unregistered = fetch();
    EXPECT_EQ(unregistered.success, false);
    ASSERT_TRUE(unregistered.result && unregistered.result->errorMessage);
    EXPECT_FALSE(unregistered.result->errorMessage->empty());
    EXPECT_FALSE(installer->context());

    // A registered kind whose service is not available.
    auto log = std::make_shared<RemoteLog>();
    auto kind = std::make_shared<RecordingKind>(ContextObjectFactory::kCloudKit, log);
    kind->available = false;
    ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kCloudKit, kind);
    // The same installer is used again, so the earlier failure must not block a new attempt. Here
    // the exact message is checked, while the unregistered kind just had to give a text that is
    // not empty.
    Run failed = fetch();
    EXPECT_EQ(failed.success, false);
    ASSERT_TRUE(failed.result && failed.result->errorMessage);
    EXPECT_EQ(*failed.result->errorMessage, "No account");
    EXPECT_FALSE(installer->firstStepDone());
    EXPECT_FALSE(installer->context());
    EXPECT_TRUE(failed.everythingOnMain);
}

TEST_F(InstallerTest, ARemoteFetchThenFinishReportsTheFirstHalfThenTheLastQuarter) {
    setPasscode();
    auto kind = std::make_shared<ProgressingKind>(ContextObjectFactory::kDropbox, std::make_shared<RemoteLog>());
    ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kDropbox, kind);
    installer->setInstallType(InstallType::InstallTypeDropbox);

    // finish() is called without a fetch() before it, so both steps run in one go.
    Run run = finish();
    ASSERT_EQ(run.success, true) << (run.result && run.result->errorMessage ? *run.result->errorMessage : "");
    // The values fit steps of 0, 0.5 and 1 scaled twice: halved they give 0, 0.25 and 0.5 for the
    // fetch, and as a quarter added to 0.75 they give 0.75, 0.875 and 1. All of them are exact in
    // binary, so the floats can be compared for equality.
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 0.875f, 1.0f}));
    EXPECT_TRUE(installer->firstStepDone());
    ASSERT_TRUE(installer->context());
    // The remote installation has its own store and leaves the default local one separate. Its
    // first synchronisation is over, so the flag must be down.
    EXPECT_NE(installer->context(), registry()->availableDefaultContext());
    EXPECT_FALSE(installer->context()->isContextFirstSync());
    EXPECT_TRUE(run.everythingOnMain);
}

TEST_F(InstallerTest, AFailedSynchronisationKeepsTheStoreAndShowsNoCallStack) {
    setPasscode();
    auto kind = std::make_shared<ProgressingKind>(ContextObjectFactory::kiCloud, std::make_shared<RemoteLog>());
    kind->syncAnswer = false;
    ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kiCloud, kind);
    installer->setInstallType(InstallType::InstallTypeICloud);

    Run run = fetch();
    EXPECT_EQ(run.success, false);
    ASSERT_TRUE(run.result && run.result->errorMessage);
    // The message is meant for the user: it has to name the cause, but carry neither a call stack
    // nor a hexadecimal address.
    EXPECT_NE(run.result->errorMessage->find("The server is unreachable"), std::string::npos);
    EXPECT_EQ(run.result->errorMessage->find("Call stack"), std::string::npos);
    EXPECT_EQ(run.result->errorMessage->find("0x"), std::string::npos);
    EXPECT_FALSE(installer->firstStepDone());
    EXPECT_TRUE(installer->context());  // a retry starts again, the store stays known
}

// A first synchronisation that fails leaves the device as the activation found
// it, so that giving up leaves the location off: a store the activation made
// is unlinked and erased, a registered store it linked is unlinked with its
// data kept, and a store that was linked before stays linked.
TEST_F(InstallerTest, AFailedSynchronisationUndoesWhatTheActivationLinkedOrMade) {
    enum class Before { Nothing, RegisteredStore, LinkedStore };
    struct Case {
        const char* name;
        Before before;
        bool unlinked;
        bool erased;
    };
    const Case cases[] = {
        {"a store made by the activation", Before::Nothing, true, true},
        {"a registered store linked by the activation", Before::RegisteredStore, true, false},
        {"a store linked before", Before::LinkedStore, false, false},
    };
    setPasscode();
    const auto localStore = registry()->availableDefaultContext();
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::string(ContextObjectFactory::kiCloud);
        auto kind = std::make_shared<ProgressingKind>(prefix, std::make_shared<RemoteLog>());
        kind->syncAnswer = false;
        ContextObjectFactory::registerRemoteKind(prefix, kind);
        // Puts the default back to the local store, so that the check at the end of the round does
        // not depend on what an earlier round did.
        ContextManagement::setDefaultSyncContext(localStore);
        std::shared_ptr<ContextObject> existing;
        if (c.before != Before::Nothing) {
            // The counter gives each prepared store its own account, EXISTING1 and then EXISTING2,
            // so that the rounds do not find each other's stores.
            const std::string accountID = "EXISTING" + std::to_string(++round);
            kind->registerAccountID(accountID);
            kind->fileContextWithAccountID(accountID, [&](std::shared_ptr<ContextObject> s) { existing = s; });
            // The store arrives through a callback that may run later, so the test waits for it
            // before using it.
            ASSERT_TRUE(settleUntil([&] { return existing != nullptr; }));
            // The one difference between the last two cases: both stores are registered, but just
            // this one is linked before the fetch.
            if (c.before == Before::LinkedStore) existing->connectedToRemoteServerWithcompletion(nullptr);
            kind->linkedStore = existing;
        }
        // Preparing the store may already have logged calls. After clearing, the log shows only
        // what the installer caused, which the checks for "disconnect" and
        // "removeSpecificInformation" rely on.
        kind->log->calls.clear();
        installer = std::make_shared<ContextInstallerManager>(services);
        installer->setInstallType(InstallType::InstallTypeICloud);

        Run run = fetch();
        EXPECT_EQ(run.success, false);
        ASSERT_TRUE(run.result && run.result->errorMessage);
        // The installer still knows the store after the failure, even when it was erased. The
        // shared pointer keeps the object alive, so its path and name can still be asked for
        // below.
        const auto store = installer->context();
        ASSERT_TRUE(store);
        if (existing) {
            EXPECT_EQ(store, existing);
        }
        EXPECT_EQ(store->isConnectedToRemoteServer(), !c.unlinked);
        EXPECT_EQ(kind->log->called("disconnect"), c.unlinked);
        EXPECT_EQ(kind->log->called("removeSpecificInformation"), c.erased);
        // Erasing shows in two places that must agree: the folder on disk and the entry in the
        // registry. For a store that was merely unlinked, both remain.
        EXPECT_EQ(fs::exists(store->directoryPath()), !c.erased);
        EXPECT_EQ(registry()->availableContextWithName(store->name()) == store, !c.erased);
        if (c.before != Before::LinkedStore) {
            EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext(), localStore);
        }
        // Leaves no linked store behind for the next round.
        if (existing) existing->disconnectToRemoveServerWithCompletion(nullptr);
    }
}

TEST_F(InstallerTest, TheLatestKeyRecordIsReportedAndTheFirstWinsATie) {
    setPasscode();
    auto store = registry()->availableDefaultContext();
    for (const char* device : {"DEV-A", "DEV-B", "DEV-C"}) writeRecordFile(*store, device, "1357", device);
    // This fetch takes the three record files into the store, where they can be read and dated
    // below.
    ASSERT_EQ(fetch().success, true);

    auto records = Keys::contextKeys(*store);
    ASSERT_TRUE(records);
    std::vector<std::shared_ptr<ContextKey>> others;
    // Keeps the records whose UUID starts with "DEV-"; rfind with position 0 looks at the start of
    // the text alone. Other records in the store are left out.
    for (const auto& record : *records)
        if (record->device_UUID() && record->device_UUID()->rfind("DEV-", 0) == 0) others.push_back(record);
    ASSERT_EQ(others.size(), 3u);
    // Every other record is older than the three, two of which tie.
    for (const auto& record : *records) record->setlastUpdated(platform::Date::fromTimeIntervalSince1970(1000));
    // The dates are 2000, 3000 and 3000, against 1000 for the rest. others[1] and others[2] tie as
    // the latest and others[1] comes first, so a later record must be strictly newer to replace
    // it. The order is the one contextKeys() gives, which therefore has to be the same from call
    // to call.
    others[0]->setlastUpdated(platform::Date::fromTimeIntervalSince1970(2000));
    others[1]->setlastUpdated(platform::Date::fromTimeIntervalSince1970(3000));
    others[2]->setlastUpdated(platform::Date::fromTimeIntervalSince1970(3000));
    platform::Error error;
    // Saved, so that the fetch further down works with these dates as well.
    ASSERT_TRUE(store->moc()->save(&error));

    auto latest = installer->getContextKey();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->device_UUID(), others[1]->device_UUID());

    Run again = fetch();
    ASSERT_TRUE(again.result && again.result->contextKey);
    EXPECT_EQ(again.result->contextKey->device_UUID(), others[1]->device_UUID());
    // The UUID was also passed as the last argument of writeRecordFile, so the text can be built
    // from it.
    EXPECT_EQ(again.result->subMessage,
              "Please authenticate using the passcode from " + *others[1]->device_UUID() + " or set up a new one.");
}

TEST_F(InstallerTest, AStoreWhoseKeysDoNotOpenWithThePasscodeIsReported) {
    setPasscode();
    auto store = registry()->availableDefaultContext();
    writeRecordFile(*store, "DEV-OTHER", "9999", "Other phone");
    // The fetch succeeds although the passcode does not fit the new record: the keys are first
    // tried in finish().
    ASSERT_EQ(fetch().success, true);
    // Counted after the fetch, so that a difference later could come only from the failed
    // finish(), which must not add any categories.
    const size_t categoriesBefore = store->catICs().size();

    Run run = finish();
    EXPECT_EQ(run.success, false);
    ASSERT_TRUE(run.result && run.result->errorMessage);
    EXPECT_FALSE(run.result->errorMessage->empty());
    EXPECT_EQ(thumbnailRuns, 0);
    EXPECT_EQ(store->catICs().size(), categoriesBefore);
    EXPECT_FALSE(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-OTHER"));

    // With that device's passcode the keys are taken over.
    writeRecordFile(*store, "DEV-OTHER2", kPasscode, "Second phone");
    // The test leaves the record of DEV-OTHER where it is, so one record that opens with the
    // passcode is enough. The retry needs no new fetch() and no new installer.
    Run retried = finish();
    EXPECT_EQ(retried.success, true);
    EXPECT_TRUE(Vault::app()->dataKeys()->getDataKeyForDevice("DEV-OTHER2"));
}

class InstallerBackupTest : public InstallerTest {
protected:
    // Makes the installer believe that a backup was imported. The database file is just a short
    // text, which suffices because the tests of this fixture replace the append and look only at
    // whether the folder exists.
    void SetUp() override {
        InstallerTest::SetUp();
        setPasscode();
        restoreFolder = EncFileManagement::dirTemp() / EncFileManagement::kRestoreFolderName;
        fs::create_directories(restoreFolder);
        std::ofstream(restoreFolder / "UserKestrin.sqlite") << "restored";
        installer->setHasImportedABackup(true);
        installer->setBackupFile((EncFileManagement::dirTemp() / "vault.kestrinbackup").string());
    }

    // An append that reports 0, 0.5, 1 from a worker thread and answers `answer`.
    // The thread counts in `released` once it holds none of the installer's
    // callbacks any more.
    void appendAnswering(bool answer) {
        installer->setBackupAppender([this, answer](ContextInstallerManager::Progress progress,
                                                    std::function<void(bool)> completion) {
            // Counted before the thread starts, so the number is right as soon as the installer
            // has called the appender.
            ++appends;
            // The thread takes over the callbacks and its own reference to the counter, but not
            // the fixture. It is detached and may outlive the test, so it must not touch the
            // fixture's members.
            std::thread([progress = std::move(progress), completion = std::move(completion), answer,
                         released = released]() mutable {
                // Moved into local variables so that they can be emptied before the counter is
                // raised. Left in the closure, they would live until the thread's function object
                // is destroyed, which is after the count.
                auto report = std::move(progress);
                auto finish = std::move(completion);
                for (float step : {0.0f, 0.5f, 1.0f}) report(step);
                finish(answer);
                report = nullptr;
                finish = nullptr;
                ++*released;
            }).detach();
        });
    }

    fs::path restoreFolder;
    std::atomic<int> appends{0};
    // Shared rather than a plain member, because a detached thread may still raise it after the
    // fixture is gone.
    std::shared_ptr<std::atomic<int>> released = std::make_shared<std::atomic<int>>(0);
};

TEST_F(InstallerBackupTest, AnAppendedBackupIsFollowedByTheThumbnailsAndItsFolderRemoved) {
    appendAnswering(true);
    Run run = finish();
    EXPECT_EQ(run.success, true);
    // The append's 0, 0.5 and 1 are halved to 0, 0.25 and 0.5; the thumbnails then cover 0.5 to 1.
    // The value 0.5 appears twice because it ends one part and begins the other.
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.5f, 0.75f, 1.0f}));
    // The append reports from a worker thread, so the installer has to bring progress and
    // completion over to the main thread.
    EXPECT_TRUE(run.everythingOnMain);
    EXPECT_EQ(thumbnailRuns, 1);
    EXPECT_FALSE(fs::exists(restoreFolder));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(InstallerBackupTest, AFailedAppendIsReportedAndCanBeTriedAgain) {
    appendAnswering(false);
    Run failed = finish();
    EXPECT_EQ(failed.success, false);
    ASSERT_TRUE(failed.result && failed.result->errorMessage);
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{ContextInstallerManager::kAppendFailedMessage});
    EXPECT_EQ(thumbnailRuns, 0);
    EXPECT_TRUE(fs::exists(restoreFolder / "UserKestrin.sqlite"));  // kept for the retry
    EXPECT_TRUE(failed.everythingOnMain);

    // Replaces the failing appender on the same installer. The counter runs on, so 2 in the end
    // means one append for each finish().
    appendAnswering(true);
    Run retried = finish();
    EXPECT_EQ(retried.success, true);
    EXPECT_EQ(appends, 2);
    EXPECT_FALSE(fs::exists(restoreFolder));
}

TEST_F(InstallerBackupTest, AnInstallationGivenUpAfterAFailedAppendLeavesNoRestoredBackup) {
    appendAnswering(false);
    EXPECT_EQ(finish().success, false);
    ASSERT_TRUE(fs::exists(restoreFolder));
    // The append's thread lets go of the installer's callbacks after it answered.
    ASSERT_TRUE(settleUntil([&] { return *released == appends; }));
    // The folder goes when the installer is destroyed, so this has to drop the last reference. A
    // callback still held by the thread could keep the installer alive and the folder in place.
    installer.reset();
    EXPECT_FALSE(fs::exists(restoreFolder));
}

// The installer's own append: the restored backup (the import store) goes
// into the vault.
class InstallerAppendTest : public InstallerTest {
protected:
    void SetUp() override {
        InstallerTest::SetUp();
        setPasscode();
        // There is no wait after this call, so the fixture relies on the store being handed over
        // before the call returns.
        ContextObjectFactory::fileContextImportBackup([this](std::shared_ptr<ContextObject> opened) {
            restored = std::move(opened);
        });
        ASSERT_TRUE(restored);
        // A single category with a name of its own serves as the marker: finding "Restored" in the
        // vault later shows that the append took place.
        auto category = std::dynamic_pointer_cast<CATEGORY>(
            restored->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        category->setcategoryId("RESTORED-1");
        category->setNAME("Restored");
        category->setORDER(0);
        platform::Error error;
        ASSERT_TRUE(restored->moc()->save(&error)) << error.localizedDescription();
        // Kept separately, since the tests ask for the folder after the installer has removed it.
        restoredFolder = restored->directoryPath();
        installer->setHasImportedABackup(true);
        installer->setBackupFile((EncFileManagement::dirTemp() / "vault.vqbx").string());
    }
    void TearDown() override {
        // Lets go of the store before the base class clears up, so that the fixture no longer
        // holds it open.
        restored.reset();
        InstallerTest::TearDown();
    }
    static std::vector<std::string> namesIn(const ContextObject& store) {
        std::vector<std::string> names;
        // A category without a name appears as "?", so that the list still shows one entry for it.
        for (const auto& category : store.catICs()) names.push_back(category->NAME().value_or("?"));
        return names;
    }
    static bool holds(const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::shared_ptr<ContextObject> restored;
    fs::path restoredFolder;
};

TEST_F(InstallerAppendTest, TheRestoredBackupIsAppendedToTheVaultAndItsFolderRemoved) {
    // No appender is set, so the installer's own append runs.
    Run run = finish();
    EXPECT_EQ(run.success, true);
    EXPECT_TRUE(run.everythingOnMain);
    // The steps of the real append are not fixed here, so only the range and the final 1 are
    // checked.
    EXPECT_TRUE(onlyBetween(run.progress, 0.0f, 1.0f));
    EXPECT_EQ(run.progress.back(), 1.0f);
    EXPECT_TRUE(holds(namesIn(*registry()->availableDefaultContext()), "Restored"));
    EXPECT_EQ(thumbnailRuns, 1);
    EXPECT_FALSE(fs::exists(restoredFolder));
    EXPECT_FALSE(fs::exists(EncFileManagement::dirTemp() / EncFileManagement::kRestoreFolderName));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(InstallerAppendTest, AnAppendThatCannotBringTheKeysIsReportedKeepsTheBackupAndCanBeTriedAgain) {
    // The backup brings another device's key record, and a file stands where
    // the vault's record folder should be: the record cannot be copied.
    writeRecordFile(*restored, "DEV-BACKUP", "1111", "Old phone");
    auto vault = registry()->availableDefaultContext();
    const fs::path records = vault->dataKeyDirectory();
    const fs::path recordsAside = records.string() + ".aside";
    // Creates the folder if it is not there yet, so that the rename has something to move.
    // Existing records are kept aside for the retry, and the plain file then prevents anything
    // from being written below that path.
    fs::create_directories(records);
    fs::rename(records, recordsAside);
    std::ofstream(records) << "in the way";

    Run failed = finish();
    EXPECT_EQ(failed.success, false);
    ASSERT_TRUE(failed.result && failed.result->errorMessage);
    EXPECT_EQ(reportedContexts(), std::vector<std::string>{ContextInstallerManager::kAppendFailedMessage});
    EXPECT_TRUE(failed.everythingOnMain);
    EXPECT_EQ(thumbnailRuns, 0);
    // The failure concerns a key record, yet the category must not arrive either: entries without
    // their keys would be of no use in the vault.
    EXPECT_FALSE(holds(namesIn(*vault), "Restored"));  // nothing half-appended
    EXPECT_TRUE(fs::exists(restoredFolder));
    // The backup is still whole, with its one category, so a second attempt can start from it.
    EXPECT_EQ(namesIn(*restored), std::vector<std::string>{"Restored"});

    // The file has to go first, because a folder cannot be renamed onto an existing file.
    fs::remove(records);
    fs::rename(recordsAside, records);
    Run retried = finish();
    EXPECT_EQ(retried.success, true);
    EXPECT_TRUE(holds(namesIn(*vault), "Restored"));
    // The record that was blocked before has now been copied, in a file named after the device's
    // UUID. With everything taken over, the restored folder is no longer needed and is removed.
    EXPECT_TRUE(fs::exists(records / "DEV-BACKUP.plist"));
    EXPECT_EQ(thumbnailRuns, 1);
    EXPECT_FALSE(fs::exists(restoredFolder));
}

}  // namespace
}  // namespace kestrin::test
