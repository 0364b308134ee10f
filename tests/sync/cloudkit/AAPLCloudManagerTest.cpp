/*
 * Tests AAPLCloudManager against a cloud folder that this process can share with a second one, the
 * peer. The fixture's helpers start an asynchronous manager call, run the main queue until its
 * callback has answered, and return the outcome as a plain value, so the tests read as straight
 * sequences. Peer commands are answered by lines of text, and waiting for each line orders the
 * work of the two processes. State that outlives a single call is the token file, the user
 * defaults, the alerts and the device's network status, and many checks are about when these
 * change.
 */
#include <gtest/gtest.h>

#include "platform/cloudkit/CKContainer.h"
#include "platform/cloudkit/CKDatabase.h"
#include "platform/cloudkit/CKDatabaseStore.h"
#include "platform/cloudkit/CKError.h"
#include "platform/cloudkit/CKPushReceiver.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSKeyedArchiver.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/Reachability.h"
#include "sync/cloudkit/AAPLCloudManager.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"
#include "tests/sync/cloudkit/CloudPeerProcess.h"

namespace kestrin::test {
namespace {

using platform::CKRecord;
using platform::Error;

// Device A is this process; device B, when a test needs it, a peer process
// on its own device folder and the same cloud folder.
class AAPLCloudManagerTest : public TestDevice {
protected:
    // The base fixture comes first, then the main queue, then the manager, whose token path lies
    // in the device's library folder.
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        manager_ = makeManager();
    }
    // The network status is set through a static call and some tests end with it switched off, so
    // it is restored for the next one. The manager goes before the queue is cleaned up, and the
    // device last.
    void TearDown() override {
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        manager_.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // Managers made here share one token file and one alert list, so a second manager in a test
    // carries on from the token the first one kept.
    std::shared_ptr<AAPLCloudManager> makeManager() {
        auto services = AAPLCloudManager::appServices();
        services.showAlert = [this](const std::string& title, const std::string&) { alerts_.push_back(title); };
        auto manager = std::make_shared<AAPLCloudManager>(std::move(services));
        manager->setTokenURL(tokenURL());
        return manager;
    }

    static std::filesystem::path tokenURL() {
        return platform::DeviceFolder::library() / AAPLCloudManager::kTokenFileName;
    }

    // The peer gets a device folder of its own, hence its own token and defaults, but the same
    // cloud folder. The test owns the process through the returned pointer.
    std::unique_ptr<CloudPeerProcess> startPeer() {
        auto peer = std::make_unique<CloudPeerProcess>(root() / "deviceB", root() / "cloud");
        EXPECT_TRUE(peer->isRunning());
        return peer;
    }

    // A callback that does not come in time is a test failure and also reads as false, so callers
    // can wrap this in ASSERT_TRUE.
    bool initialise(AAPLCloudManager& manager) {
        std::optional<bool> result;
        manager.initCloudKitWithCompletion([&](bool ok, std::optional<Error>) { result = ok; });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // What one fetch reported. Since the init block leaves an event of its own, the list shows
    // whether the fetch began from no token or carried on from a kept one.
    struct Fetch {
        std::vector<std::string> events;  // "init", "update ITEM_ID", "delete NAME", in the order they ran
        std::optional<Error> error;
    };
    // Returns only after the final block has run, so the events are complete by then. A record
    // without a text ITEM_ID shows up as "update ?" instead of failing here.
    Fetch fetch(AAPLCloudManager& manager) {
        Fetch fetch;
        bool done = false;
        manager.fetchAllRecordSinceLastTokenWithInitBlock(
            [&] { fetch.events.push_back("init"); },
            [&](std::shared_ptr<CKRecord> record) {
                const auto* identifier = record->objectForKey("ITEM_ID");
                fetch.events.push_back("update " + (identifier && identifier->string() ? *identifier->string() : "?"));
            },
            [&](platform::CKRecordID recordID) { fetch.events.push_back("delete " + recordID.recordName()); },
            [&](std::optional<Error> error) {
                fetch.error = std::move(error);
                done = true;
            });
        EXPECT_TRUE(settleUntil([&] { return done; }));
        return fetch;
    }

    // Gives the saved record or the error. If no answer comes in time both are empty, so a null
    // record with no error points to a timeout.
    std::pair<std::shared_ptr<CKRecord>, std::optional<Error>> save(AAPLCloudManager& manager,
                                                                    std::shared_ptr<CKRecord> record) {
        std::optional<std::pair<std::shared_ptr<CKRecord>, std::optional<Error>>> result;
        manager.saveRecord(std::move(record), [&](std::shared_ptr<CKRecord> saved, std::optional<Error> error) {
            result.emplace(std::move(saved), std::move(error));
        });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(std::make_pair(nullptr, std::nullopt));
    }

    // Builds the record from manager_, whichever manager will save it. recordWithType can give
    // null, so manager_ should be initialised before this is used.
    std::shared_ptr<CKRecord> item(const std::string& identifier) {
        auto record = manager_->recordWithType("ITEM");
        if (record) record->setObjectForKey("ITEM_ID", platform::CKRecordValue(identifier));
        return record;
    }

    // An empty optional stands for a missing file, which lets tests check both the file's
    // existence and its exact bytes.
    static std::optional<platform::Bytes> tokenFile() { return platform::NSFileManager::contentsAtPath(tokenURL()); }

    std::shared_ptr<AAPLCloudManager> manager_;
    std::vector<std::string> alerts_;
};

TEST_F(AAPLCloudManagerTest, ASaveOnOneDeviceIsFetchedByTheOtherFromItsTokenAndAnUnchangedZoneGivesTheSameToken) {
    auto peer = startPeer();
    ASSERT_TRUE(initialise(*manager_));
    peer->send("init");
    ASSERT_EQ(peer->waitForLine("init"), "init ok");

    // The first fetch starts from no token: the init block runs once, first.
    auto first = fetch(*manager_);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.events, std::vector<std::string>{"init"});
    const auto stored = platform::PropertyList::readFile(tokenURL());
    ASSERT_TRUE(stored && stored->dictionary());
    // The token is the only entry in the file, held as data under its key.
    EXPECT_EQ(stored->dictionary()->size(), 1u);
    EXPECT_TRUE((*stored)[AAPLCloudManager::kTokenKey].data());

    peer->send("save item-1");
    ASSERT_TRUE(peer->waitForLine("saved"));
    peer->send("save item-2");
    ASSERT_TRUE(peer->waitForLine("saved"));
    auto second = fetch(*manager_);
    EXPECT_FALSE(second.error);
    // No "init" event here: this fetch carried on from the token the first one stored, and the
    // changes arrive in the order they were saved.
    EXPECT_EQ(second.events, (std::vector<std::string>{"update item-1", "update item-2"}));

    const auto tokenAfterChanges = tokenFile();
    auto third = fetch(*manager_);
    EXPECT_FALSE(third.error);
    EXPECT_TRUE(third.events.empty());
    // Compares the file's bytes, so even a rewritten but equivalent token in another encoding
    // would fail.
    EXPECT_EQ(tokenFile(), tokenAfterChanges);

    // And the other way: the peer sees this device's record from its own token.
    peer->send("fetch");
    // This fetch moves the peer's token past item-1 and item-2, so the next one has only item-3 to
    // report.
    ASSERT_EQ(peer->waitForLine("fetched"), "fetched ok");
    ASSERT_TRUE(save(*manager_, item("item-3")).first);
    peer->send("fetch");
    ASSERT_EQ(peer->waitForLine("update"), "update item-3");
    EXPECT_EQ(peer->waitForLine("fetched"), "fetched ok");
}

TEST_F(AAPLCloudManagerTest, APushReachesTheOtherProcessAndNeverTheWriter) {
    auto peer = startPeer();
    ASSERT_TRUE(initialise(*manager_));
    peer->send("init");
    ASSERT_EQ(peer->waitForLine("init"), "init ok");
    peer->send("watch");
    // Both sides must be listening before the first save, or its push could be missed and the
    // counts below would mean nothing.
    ASSERT_EQ(peer->waitForLine("watch"), "watching");
    std::vector<std::string> pushes;
    auto receiver = platform::CKPushReceiver::start(
        AAPLCloudManager::kCloudKitContainerIdentifier,
        [&](const platform::Value& payload) { pushes.push_back(payload["ck"]["fet"]["zid"].stringOr()); });
    ASSERT_TRUE(receiver);

    ASSERT_TRUE(save(*manager_, item("from-a")).first);
    // The payload names the zone that changed, not the record; a device has to fetch to learn what
    // is new.
    EXPECT_EQ(peer->waitForLine("push"), "push syncZone");

    peer->send("save from-b");
    ASSERT_TRUE(peer->waitForLine("saved"));
    EXPECT_TRUE(settleUntil([&] { return pushes.size() == 1; }));
    EXPECT_EQ(pushes, std::vector<std::string>{"syncZone"});
    // The writer's own save left nothing for it: its inbox stays empty and it
    // told of no second push.
    peer->send("ping");
    // The peer handles commands in order, so once "pong" arrives the lines of its earlier commands
    // are in too and can be counted.
    ASSERT_TRUE(peer->waitForLine("pong"));
    size_t peerPushes = 0;
    for (const auto& line : peer->lines()) peerPushes += line.starts_with("push") ? 1 : 0;
    EXPECT_EQ(peerPushes, 1u);
    // Checked again after the round trip to the peer, which gave a surplus push time to arrive.
    EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(AAPLCloudManagerTest, AZoneDeletedByOneDeviceGivesZoneNotFoundOnTheOtherAndComesBackWithItsSubscription) {
    auto peer = startPeer();
    ASSERT_TRUE(initialise(*manager_));
    // Leaves a token file behind that refers to the zone about to be deleted; the end of the test
    // depends on it.
    ASSERT_FALSE(fetch(*manager_).error);
    peer->send("init");
    ASSERT_EQ(peer->waitForLine("init"), "init ok");
    peer->send("deletedata");
    ASSERT_EQ(peer->waitForLine("deleted"), "deleted 1");

    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // The second round shows that the error comes back on a repeated fetch while the alert does
    // not. With both defaults cleared, a later initialisation cannot take the zone and
    // subscription as already set up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto failed = fetch(*manager_);
        EXPECT_TRUE(platform::CKError::is(failed.error, platform::CKErrorZoneNotFound));
        EXPECT_FALSE(defaults->stringForKey(AAPLCloudManager::kZoneNameDefaultsKey));
        EXPECT_FALSE(defaults->stringForKey(AAPLCloudManager::kSubscriptionIdDefaultsKey));
    }
    // Once per manager; a new manager tells again.
    EXPECT_EQ(alerts_, std::vector<std::string>{"iCloud synchronization stopped"});
    // The failed fetches leave the old token in place, so the new manager below starts with a
    // token from a zone that is gone.
    EXPECT_TRUE(tokenFile());

    // The next initialisation makes the zone and the subscription again: a
    // save of the peer reaches this device.
    auto next = makeManager();
    ASSERT_TRUE(initialise(*next));
    EXPECT_EQ(defaults->stringForKey(AAPLCloudManager::kSubscriptionIdDefaultsKey),
              std::string(AAPLCloudManager::kSubscriptionIdentifier));
    std::vector<std::string> pushes;
    auto receiver = platform::CKPushReceiver::start(AAPLCloudManager::kCloudKitContainerIdentifier,
                                                    [&](const platform::Value&) { pushes.push_back("push"); });
    ASSERT_TRUE(receiver);
    // Counting from here keeps pushes about earlier changes from satisfying the wait for the
    // peer's new save.
    const size_t earlier = pushes.size();  // the zone's deletion was told too
    peer->send("save after-reset");
    ASSERT_TRUE(peer->waitForLine("saved"));
    EXPECT_TRUE(settleUntil([&] { return pushes.size() > earlier; }));
    // The old token belongs to the deleted zone: the fetch starts afresh.
    const auto fresh = fetch(*next);
    EXPECT_FALSE(fresh.error);
    EXPECT_EQ(fresh.events, (std::vector<std::string>{"init", "update after-reset"}));
}

TEST_F(AAPLCloudManagerTest, AnExpiredTokenRestartsFromNoTokenWithTheInitBlockAndATrialCountWritesNoFile) {
    auto peer = startPeer();
    ASSERT_TRUE(initialise(*manager_));
    peer->send("init");
    ASSERT_EQ(peer->waitForLine("init"), "init ok");
    peer->send("save one");
    ASSERT_TRUE(peer->waitForLine("saved"));

    // A trial count from no token counts and writes no file.
    std::optional<std::pair<bool, long>> counted;
    // The first argument asks for a trial count. It reports one change, the peer's "one", and the
    // missing token file shows that the position was not kept.
    manager_->getNumberOfChange(true, [&](bool ok, long changes) { counted.emplace(ok, changes); });
    ASSERT_TRUE(settleUntil([&] { return counted.has_value(); }));
    EXPECT_EQ(counted, std::make_pair(true, 1L));
    EXPECT_FALSE(tokenFile());

    ASSERT_EQ(fetch(*manager_).events, (std::vector<std::string>{"init", "update one"}));
    peer->send("save two");
    ASSERT_TRUE(peer->waitForLine("saved"));
    // The token kept by the fetch above becomes unusable, while the zone and its records stay as
    // they are.
    ASSERT_TRUE(manager_->privateDatabase()->expireChangeTokens(platform::CKRecordZoneID(AAPLCloudManager::kZoneName)));

    // The count starts again from the beginning too, and still writes nothing.
    const auto before = tokenFile();
    // Without this reset the wait would end at once on the earlier answer.
    counted.reset();
    manager_->getNumberOfChange(true, [&](bool ok, long changes) { counted.emplace(ok, changes); });
    ASSERT_TRUE(settleUntil([&] { return counted.has_value(); }));
    // Counting on from the kept token would give 1, for "two" alone; starting over gives 2, for
    // "one" and "two".
    EXPECT_EQ(counted, std::make_pair(true, 2L));
    EXPECT_TRUE(before);
    // The expired token's file is gone and the trial count put no new one in its place.
    EXPECT_FALSE(tokenFile());

    const auto restarted = fetch(*manager_);
    EXPECT_FALSE(restarted.error);
    // Both records are reported again although "one" had been fetched before, so the init block is
    // the caller's cue to start from a clean state.
    EXPECT_EQ(restarted.events, (std::vector<std::string>{"init", "update one", "update two"}));
    EXPECT_TRUE(tokenFile());
    EXPECT_TRUE(fetch(*manager_).events.empty());
}

// A fetch over more than a page ends each page after its changes and before
// its change token is kept, so that what the changes did can be saved first:
// the first page ends with no token kept yet, the second with the first
// page's token still the one kept.
TEST_F(AAPLCloudManagerTest, EachPageEndsAfterItsChangesAndBeforeItsTokenIsKept) {
    ASSERT_TRUE(initialise(*manager_));
    size_t saved = 0;
    // One record more than fits on a page forces a second page holding a single change. The saves
    // are started together and awaited as a group; only those that gave a record are counted.
    for (size_t i = 0; i <= platform::CKDatabase::kChangesPerPage; ++i)
        manager_->saveRecord(item("page-" + std::to_string(i)),
                             [&saved](std::shared_ptr<CKRecord> record, std::optional<Error>) { saved += record != nullptr; });
    ASSERT_TRUE(settleUntil([&] { return saved == platform::CKDatabase::kChangesPerPage + 1; }, 120));
    // Saving leaves the token file alone, so the fetch below begins with no token.
    ASSERT_FALSE(tokenFile());

    // A snapshot taken at the end of a page: the changes seen so far over all pages, and the token
    // file as it was at that moment.
    struct PageEnd {
        size_t changes;
        std::optional<platform::Bytes> keptToken;
    };
    std::vector<PageEnd> ends;
    size_t changes = 0;
    // The outer optional says that the fetch ended, the inner one whether it failed. A success
    // therefore has a value that is itself empty.
    std::optional<std::optional<Error>> ended;
    manager_->fetchAllRecordSinceLastTokenWithInitBlock(
        nullptr, [&changes](std::shared_ptr<CKRecord>) { ++changes; }, nullptr,
        [&] { ends.push_back({changes, tokenFile()}); },
        [&ended](std::optional<Error> error) { ended = std::move(error); });
    ASSERT_TRUE(settleUntil([&] { return ended.has_value(); }, 120));
    EXPECT_FALSE(*ended);
    // At least two, since a further page end without changes would be allowed; the last check
    // below holds for that case too.
    ASSERT_GE(ends.size(), 2u);
    EXPECT_EQ(ends[0].changes, platform::CKDatabase::kChangesPerPage);
    EXPECT_FALSE(ends[0].keptToken);
    EXPECT_EQ(ends[1].changes, platform::CKDatabase::kChangesPerPage + 1);
    ASSERT_TRUE(ends[1].keptToken);
    // At the second page's end the file still held the first page's token. If the program stopped
    // there, the next fetch would repeat the second page instead of skipping it.
    EXPECT_NE(ends[1].keptToken, tokenFile()) << "the second page's token is kept after its end";
    EXPECT_EQ(ends.back().changes, platform::CKDatabase::kChangesPerPage + 1);
}

TEST_F(AAPLCloudManagerTest, AFetchedAssetIsAFileToMoveDuringTheBlockAndWhatIsLeftIsRemoved) {
    ASSERT_TRUE(initialise(*manager_));
    // Each save is awaited before the next, which fixes the order in which the fetch hands out the
    // two files.
    for (const char* identifier : {"moved", "left"}) {
        const auto source = root() / identifier;
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(source, platform::toBytes(std::string("icon of ") + identifier)));
        auto record = item(identifier);
        record->setObjectForKey("assetIcon", platform::CKRecordValue(platform::CKAsset(source)));
        ASSERT_TRUE(save(*manager_, record).first);
    }
    std::vector<std::filesystem::path> handed;
    const auto kept = root() / "kept-icon";
    bool done = false;
    manager_->fetchAllRecordSinceLastTokenWithInitBlock(
        nullptr,
        [&](std::shared_ptr<CKRecord> record) {
            const auto& file = record->objectForKey("assetIcon")->asset()->fileURL();
            handed.push_back(file);
            // The file is taken inside the block, because one still at its handed path is removed
            // afterwards. A rename is enough to keep it.
            if (*record->objectForKey("ITEM_ID") == platform::CKRecordValue("moved")) std::filesystem::rename(file, kept);
        },
        nullptr, [&](std::optional<Error>) { done = true; });
    ASSERT_TRUE(settleUntil([&] { return done; }));
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(kept), platform::toBytes("icon of moved"));
    // The second file handed out belongs to "left", which the block did not move.
    EXPECT_FALSE(std::filesystem::exists(handed[1]));
}

TEST_F(AAPLCloudManagerTest, ADamagedTokenFileIsKeptAsideAndTheFetchStartsAfresh) {
    ASSERT_TRUE(initialise(*manager_));
    // Wraps the bytes in a valid property list under the token's key, so that reading fails one
    // step later, at the archive and not at the list.
    auto withArchive = [](const platform::Bytes& archive) {
        platform::Value stored = platform::Value(platform::Value::Dictionary{});
        stored.set(AAPLCloudManager::kTokenKey, archive);
        return platform::PropertyList::write(stored, platform::PropertyList::Format::XML);
    };
    // Three depths of damage: the file does not parse, the archive opens but holds a text and not
    // a token, and the stored data is no archive.
    const std::vector<std::pair<const char*, platform::Bytes>> cases = {
        {"no property list", platform::toBytes("garbage")},
        {"an archive of a text", withArchive(platform::NSKeyedArchiver::archivedDataWithRootObject(platform::Value("x")))},
        {"no archive", withArchive(platform::toBytes("not an archive"))},
    };
    const auto aside = std::filesystem::path(tokenURL().string() + ".damaged");
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(tokenURL(), bytes));
        const auto fetched = fetch(*manager_);
        EXPECT_FALSE(fetched.error);
        EXPECT_EQ(fetched.events, std::vector<std::string>{"init"});
        // The damaged bytes are kept unchanged beside the token path, while a new token takes the
        // original place.
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(aside), bytes);
        EXPECT_TRUE(tokenFile());
        // Removed so that the next case has to produce its own copy.
        std::filesystem::remove(aside);
    }
}

TEST_F(AAPLCloudManagerTest, AStaleChangeTagGivesTheServerRecord) {
    auto peer = startPeer();
    ASSERT_TRUE(initialise(*manager_));
    peer->send("init");
    ASSERT_EQ(peer->waitForLine("init"), "init ok");
    auto [saved, error] = save(*manager_, item("mine"));
    ASSERT_TRUE(saved);
    // The peer splits its command at spaces, so the new value has to be a single word. Its save
    // makes the copy held here out of date.
    peer->send("touch " + saved->recordID().recordName() + " theirs");
    ASSERT_EQ(peer->waitForLine("touch"), "touched");

    saved->setObjectForKey("ITEM_ID", platform::CKRecordValue("mine again"));
    auto [stale, staleError] = save(*manager_, saved);
    EXPECT_FALSE(stale);
    // The refusal carries the server's current record, which gives the caller something to merge
    // into without another fetch.
    ASSERT_TRUE(platform::CKError::is(staleError, platform::CKErrorServerRecordChanged));
    const auto server = platform::CKError::serverRecord(*staleError);
    ASSERT_TRUE(server);
    EXPECT_EQ(*server->objectForKey("ITEM_ID"), platform::CKRecordValue("theirs"));
    // Saved over the server's version, it goes through.
    server->setObjectForKey("ITEM_ID", platform::CKRecordValue("merged"));
    // The server's record has the current change tag, so saving the merged value through it is
    // accepted where the old copy was refused.
    EXPECT_TRUE(save(*manager_, server).first);
}

TEST_F(AAPLCloudManagerTest, QuotaAndNetworkSwitchRefuseTheSave) {
    ASSERT_TRUE(initialise(*manager_));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        long code;
    };
    // The cases build on each other: the limit of 10 is still set when the network goes off, and
    // the expected code shows that the network failure is reported first.
    const std::vector<Case> cases = {
        {"quota", [this] { ASSERT_TRUE(manager_->privateDatabase()->setAccountLimits(10, std::nullopt)); },
         platform::CKErrorQuotaExceeded},
        {"network off", [] { platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable); },
         platform::CKErrorNetworkFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto [saved, error] = save(*manager_, item("refused"));
        EXPECT_FALSE(saved);
        EXPECT_TRUE(platform::CKError::is(error, c.code)) << (error ? error->code : 0);
    }
    // Nothing was kept: with the network back and room again, the zone is empty.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(manager_->privateDatabase()->setAccountLimits(platform::CKDatabaseStore::kDefaultQuotaBytes, std::nullopt));
    // This is the first fetch of the test, so "init" alone means that neither refused record
    // reached the zone.
    EXPECT_EQ(fetch(*manager_).events, std::vector<std::string>{"init"});
}

TEST_F(AAPLCloudManagerTest, TheIdentityLookupAnswersTheLastChangedMatchAndReportsAFailure) {
    ASSERT_TRUE(initialise(*manager_));
    // Two records share the identifier, with another saved between them. Each save is awaited, so
    // the second "same" is the later change.
    auto first = save(*manager_, item("same")).first;
    auto other = save(*manager_, item("other")).first;
    auto second = save(*manager_, item("same")).first;
    ASSERT_TRUE(first && other && second);

    auto lookup = [this](const std::string& identifier) {
        std::optional<std::pair<std::shared_ptr<CKRecord>, std::optional<Error>>> result;
        manager_->itemIDAlreadyPushedOnCloudKit(identifier, "ITEM_ID",
                                                [&](std::shared_ptr<CKRecord> record, std::optional<Error> error) {
                                                    result.emplace(std::move(record), std::move(error));
                                                });
        EXPECT_TRUE(settleUntil([&] { return result.has_value(); }));
        return result.value_or(std::make_pair(nullptr, std::nullopt));
    };
    auto [found, error] = lookup("same");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->recordID(), second->recordID());
    EXPECT_FALSE(error);
    // An identifier without a match gives a null record, just as a failure does; the error is what
    // tells the two apart.
    EXPECT_FALSE(lookup("absent").first);

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    auto [none, failure] = lookup("same");
    EXPECT_FALSE(none);
    EXPECT_TRUE(platform::CKError::is(failure, platform::CKErrorNetworkFailure));
}

TEST_F(AAPLCloudManagerTest, AManagerWithStoredZoneAndSubscriptionInitialisesAtOnceAndOneWithoutTokenFileWritesNone) {
    auto checker = makeManager();
    // Replaces the path makeManager() set, leaving this manager with nowhere to keep a token.
    checker->setTokenURL(std::nullopt);
    ASSERT_TRUE(initialise(*checker));
    ASSERT_FALSE(fetch(*checker).error);
    EXPECT_FALSE(tokenFile());

    // Both stored now: the answer comes before the call returns.
    std::optional<bool> answered;
    checker->initCloudKitWithCompletion([&](bool ok, std::optional<Error>) { answered = ok; });
    // Checked without running the main queue, so an answer that was merely queued would fail here.
    EXPECT_EQ(answered, true);
    // Nothing to count: answered at once.
    std::optional<long> counted;
    checker->getNumberOfChange(false, [&](bool, long changes) { counted = changes; });
    EXPECT_EQ(counted, 0);
}

}  // namespace
}  // namespace kestrin::test
