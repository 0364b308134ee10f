// Two devices of one cloud account: device A is a peer process, device B this
// process, each with its own device folder, sharing one cloud folder. B
// watches its copy of the container with a metadata query.
#include <atomic>
#include <set>

#include <gtest/gtest.h>

#include "platform/coredata/NSPredicate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSFileVersion.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ubiquity/NSMetadataQuery.h"
#include "tests/platform/ubiquity/UbiquityPeerDevice.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::NSMetadataItem;
using Status = NSMetadataItem::DownloadingStatus;

// A missing or unreadable file reads as empty text, so comparing with the expected words also
// proves that the file is there.
std::string textOf(const fs::path& path) {
    const auto bytes = platform::NSFileManager::contentsAtPath(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Each test drives device A through the peer's commands and looks at device B through its agent,
// its files and the query's results. `network` switches only B: the peer process holds a flag of
// its own, so A stays online while B is cut off.
class UbiquityTwoDevicesTest : public TestDevice {
protected:
    // One delivered update notification, reduced to the relative paths of its items.
    struct Update {
        std::set<std::string> added, changed, removed;
    };

    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        ASSERT_TRUE(startUbiquityTwoDevices(root(), network, agent, peer));
        query = platform::NSMetadataQuery::make(agent);
        query->setSearchScopes({platform::NSMetadataQueryUbiquitousDataScope});
        // The pattern `*` matches every path, so the results cover the whole data scope and tests
        // pick items by path.
        query->setPredicate(platform::NSPredicate::predicateWithFormat(
            "%K like '*'", {platform::NSPredicateArgument(platform::Value(platform::NSMetadataItemPathKey))}));
        // Both observers are registered before the query starts, so the end of gathering can't
        // slip by unseen. Passing the query as the object limits them to this query's
        // notifications.
        auto& center = platform::NSNotificationCenter::defaultCenter();
        gathered = center.addObserverForName(platform::NSMetadataQueryDidFinishGatheringNotification, query.get(),
                                             [this](const platform::NSNotification&) { isGathered = true; });
        updated = center.addObserverForName(platform::NSMetadataQueryDidUpdateNotification, query.get(),
                                            [this](const platform::NSNotification&) { record(); });
        ASSERT_TRUE(query->startQuery());
        // Tests begin after the first gathering, so what they change afterwards arrives as
        // updates.
        ASSERT_TRUE(settleUntil([this] { return isGathered; }));
    }

    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, so the query and the agent may
        // still be null. The query stops and the observers go first, because their blocks write to
        // this fixture; the agent stops only after the query that was made from it is released.
        if (query) query->stopQuery();
        gathered.reset();
        updated.reset();
        query.reset();
        peer.reset();
        if (agent) agent->stop();
        agent.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // The update being delivered, as the names of its items.
    void record() {
        // Copies the names while the notification is being delivered, so that tests can add up
        // several updates later.
        Update update;
        auto names = [](const auto& items, std::set<std::string>& into) {
            for (const auto& item : items) into.insert(item->attributes().relativePath);
        };
        names(query->updateAddedItems(), update.added);
        names(query->updateChangedItems(), update.changed);
        names(query->updateRemovedItems(), update.removed);
        updates.push_back(update);
    }

    // The file's item in B's results, or null.
    const NSMetadataItem* item(const std::string& path) const {
        // The returned pointer is borrowed from the query's results, which change with updates.
        // Tests therefore look the item up again in each poll, and copy its attributes when they
        // need them for longer.
        for (const auto& result : query->results())
            if (result->attributes().relativePath == path) return result.get();
        return nullptr;
    }
    // False while the item isn't listed, so it can be polled before B has heard of the file.
    bool itemHas(const std::string& path, Status status) const {
        const auto* found = item(path);
        return found && found->attributes().downloadingStatus == status;
    }

    // Sends a command to device A and waits for its answer.
    void onA(const std::string& command, const std::string& answer) {
        // The answer is matched by its first word, such as `written`. When a wait on A runs out,
        // the peer answers `timeout PATH` instead, which doesn't match and fails the command here.
        peer->send(command);
        const auto line = peer->waitForLine(answer);
        ASSERT_TRUE(line.has_value()) << command;
    }

    fs::path onB(const std::string& path) const { return agent->containerURL() / path; }
    void writeOnB(const std::string& path, const std::string& text) {
        // B can know a file without holding it, so the folders on its path may not exist yet.
        platform::NSFileManager::createDirectoryAtPath(onB(path).parent_path());
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(onB(path), platform::Bytes(text.begin(), text.end())));
    }
    // Both conditions are needed: a file that lies only in the service also counts as uploaded,
    // and `Current` adds that B holds its latest version.
    bool uploadedOnB(const std::string& path) const {
        const auto* found = item(path);
        return found && found->attributes().isUploaded && found->attributes().downloadingStatus == Status::Current;
    }

    std::shared_ptr<std::atomic<bool>> network;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::unique_ptr<PeerProcess> peer;
    std::shared_ptr<platform::NSMetadataQuery> query;
    std::shared_ptr<platform::NotificationObserver> gathered, updated;
    bool isGathered = false;
    // Grows with each update notification; tests clear it once their starting files are listed, so
    // that only later changes count.
    std::vector<Update> updates;
};

TEST_F(UbiquityTwoDevicesTest, AFileWrittenOnAShowsOnBNotDownloadedThenCurrentAfterADownloadRequestAndEvicts) {
    const std::string path = "RootUserDocument/c_A1/i_B2/item-info.plist";
    onA("write " + path + " written on A", "written");
    // `written` only says that A's local copy exists. This waits until the service holds it, which
    // the isUploaded check below relies on.
    onA("uploaded " + path, "uploaded");

    // B learns the file's name and attributes without fetching its content.
    ASSERT_TRUE(settleUntil([&] { return itemHas(path, Status::NotDownloaded); }));
    EXPECT_FALSE(fs::exists(onB(path)));
    EXPECT_TRUE(item(path)->attributes().isUploaded);
    EXPECT_EQ(item(path)->valueForAttribute(platform::NSMetadataUbiquitousItemDownloadingStatusKey),
              platform::Value(platform::NSMetadataUbiquitousItemDownloadingStatusNotDownloaded));

    platform::Error error;
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(onB(path), &error)) << error.localizedDescription();
    ASSERT_TRUE(settleUntil([&] { return itemHas(path, Status::Current) && uploadedOnB(path); }));
    EXPECT_EQ(textOf(onB(path)), "written on A");

    // Evicting drops only B's local copy. The service keeps the file, so the item stays listed and
    // goes back to NotDownloaded instead of disappearing.
    ASSERT_TRUE(agent->evictUbiquitousItemAtURL(onB(path), &error)) << error.localizedDescription();
    ASSERT_TRUE(settleUntil([&] { return itemHas(path, Status::NotDownloaded); }));
    EXPECT_FALSE(fs::exists(onB(path)));
    // Asked again, it comes back.
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(onB(path), &error));
    ASSERT_TRUE(settleUntil([&] { return itemHas(path, Status::Current); }));
    EXPECT_EQ(textOf(onB(path)), "written on A");
}

TEST_F(UbiquityTwoDevicesTest, AnEditOnAOfAFileBHoldsShowsOnBWithTheNewVersionsDateAndSizeUntilDownloaded) {
    const std::string path = "RootUserDocument/c_A1/i_B2/item-info.plist";
    onA("write " + path + " first", "written");
    onA("uploaded " + path, "uploaded");
    ASSERT_TRUE(settleUntil([&] { return item(path) != nullptr; }));
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(onB(path)));
    ASSERT_TRUE(settleUntil([&] { return uploadedOnB(path); }));
    // A copy, not a reference, so the first version's date is still there to compare after the
    // item has moved on.
    const auto held = item(path)->attributes();

    onA("write " + path + " the second version", "written");
    onA("uploaded " + path, "uploaded");
    // `Downloaded` differs from `Current`: B holds a copy, but the service has a newer version.
    ASSERT_TRUE(settleUntil([&] { return itemHas(path, Status::Downloaded); }));
    const auto entry = agent->knownFiles()->at(path).entry;
    const auto overtaken = item(path)->attributes();
    EXPECT_EQ(textOf(onB(path)), "first");
    // The listed size is that of the new version, 18 bytes, although B's own copy still holds the
    // 5 bytes of `first`.
    EXPECT_EQ(overtaken.size, static_cast<int64_t>(std::string("the second version").size()));
    EXPECT_EQ(overtaken.contentChangeDate, platform::Date::fromTimeIntervalSince1970(entry.modified));
    EXPECT_NE(overtaken.contentChangeDate, held.contentChangeDate);

    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(onB(path)));
    ASSERT_TRUE(settleUntil([&] { return uploadedOnB(path); }));
    EXPECT_EQ(textOf(onB(path)), "the second version");
}

TEST_F(UbiquityTwoDevicesTest, ARemovalOnAIsListedAmongBsUpdateRemovedItems) {
    const std::string path = "RootUserDocument/c_A1/category-info.plist";
    onA("write " + path + " category", "written");
    // B must have listed the file before A removes it; otherwise the wait for its absence would
    // pass at once.
    ASSERT_TRUE(settleUntil([&] { return item(path) != nullptr; }));
    updates.clear();

    onA("remove " + path, "removed");
    ASSERT_TRUE(settleUntil([&] { return item(path) == nullptr; }));
    bool listed = false;
    // The removal may come in any of the updates since the clear, so all of them are searched.
    for (const auto& update : updates) listed = listed || update.removed.count(path);
    EXPECT_TRUE(listed);
}

TEST_F(UbiquityTwoDevicesTest, OneFileEditedOnBothSidesKeepsTheOtherAsAConflictVersionOnBothUntilResolved) {
    const std::string path = "RootUserDocument/c_A1/i_B2/file";
    onA("write " + path + " first", "written");
    onA("uploaded " + path, "uploaded");
    ASSERT_TRUE(settleUntil([&] { return item(path) != nullptr; }));
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(onB(path)));
    ASSERT_TRUE(settleUntil([&] { return uploadedOnB(path); }));

    // B is offline while both edit the version they know; B writes last.
    network->store(false);
    // A's edit reaches the service while B is cut off, so B goes on to edit the first version
    // without knowing of the second. Waiting for the upload before B writes also makes B's write
    // the later one.
    onA("write " + path + " edited on A", "written");
    onA("uploaded " + path, "uploaded");
    writeOnB(path, "edited on B");
    network->store(true);

    // The later write is current on both; the other is kept beside it on both.
    ASSERT_TRUE(settleUntil([&] {
        const auto* found = item(path);
        // Waiting for the upload as well makes sure that B's winning text has reached the service
        // before A is asked about it.
        return found && found->attributes().hasUnresolvedConflicts && found->attributes().isUploaded;
    }));
    EXPECT_EQ(textOf(onB(path)), "edited on B");
    auto versions = platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(onB(path));
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(textOf(versions.front().URL()), "edited on A");
    // The peer has no download command, so A's copy must take on B's text by itself.
    onA("content " + path + " edited on B", "content");
    onA("versions " + path + " 1", "versions");

    // Resolved as the status manager does: the current version wins.
    for (auto& version : versions) ASSERT_TRUE(version.setResolved(true));
    // Resolving happens on B alone; the checks below expect A's kept version to go away through
    // the service.
    ASSERT_TRUE(platform::NSFileVersion::removeOtherVersionsOfItemAtURL(onB(path)));
    ASSERT_TRUE(settleUntil([&] {
        const auto* found = item(path);
        return found && !found->attributes().hasUnresolvedConflicts;
    }));
    onA("versions " + path + " 0", "versions");
    onA("content " + path + " edited on B", "content");
    EXPECT_EQ(textOf(onB(path)), "edited on B");
}

TEST_F(UbiquityTwoDevicesTest, AnUpdateNamesTheAddedChangedAndRemovedItemsAndNothingElse) {
    const std::string kept = "RootUserDocument/c_A1/i_1/icon", edited = "RootUserDocument/c_A1/i_2/icon",
                      removed = "RootUserDocument/c_A1/i_3/icon", added = "RootUserDocument/c_A1/i_4/icon";
    for (const auto& path : {kept, edited, removed}) {
        onA("write " + path + " on A", "written");
        onA("uploaded " + path, "uploaded");
    }
    // All three must be listed before the clear, or their own arrival would be counted as
    // additions.
    ASSERT_TRUE(settleUntil([&] { return item(kept) && item(edited) && item(removed); }));
    updates.clear();

    onA("write " + added + " new on A", "written");
    onA("write " + edited + " edited on A", "written");
    onA("remove " + removed, "removed");
    ASSERT_TRUE(settleUntil([&] {
        const auto* changed = item(edited);
        // `edited on A` has 11 bytes and the earlier `on A` has 4, so the size tells that B has
        // heard of the edit.
        return item(added) && !item(removed) && changed && changed->attributes().size == 11;
    }));
    // The three changes may arrive in one update or spread over several, so the names are merged
    // before comparing. The sets must match exactly: `kept` turning up in any of them fails the
    // test.
    Update all;
    for (const auto& update : updates) {
        all.added.insert(update.added.begin(), update.added.end());
        all.changed.insert(update.changed.begin(), update.changed.end());
        all.removed.insert(update.removed.begin(), update.removed.end());
    }
    EXPECT_EQ(all.added, std::set<std::string>{added});
    EXPECT_EQ(all.changed, std::set<std::string>{edited});
    EXPECT_EQ(all.removed, std::set<std::string>{removed});
    EXPECT_TRUE(itemHas(kept, Status::NotDownloaded));
}

TEST_F(UbiquityTwoDevicesTest, WithTheNetworkOffNothingGoesToOrComesFromTheService) {
    network->store(false);
    const std::string fromA = "Documents/from-a.txt", fromB = "Documents/from-b.txt";
    onA("write " + fromA + " A", "written");
    // A is still online, so the service really holds the file that B must not see.
    onA("uploaded " + fromA, "uploaded");
    writeOnB(fromB, "B");
    // Several passes of B's agent go by: A's file stays unknown, B's stays here.
    const uint64_t passes = agent->completedPasses();
    // Counting passes rather than time proves that the agent has run: from 10 completed passes it
    // waits for 13. Waiting for B's own item as well keeps the lookup below from being null.
    ASSERT_TRUE(settleUntil([&] { return agent->completedPasses() >= passes + 3 && item(fromB); }));
    EXPECT_EQ(item(fromA), nullptr);
    EXPECT_FALSE(item(fromB)->attributes().isUploaded);
    // Checks the agent's own record too, not just what the query lists.
    EXPECT_EQ(agent->knownFiles()->count(fromA), 0u);

    network->store(true);
    // Switching the network back on is enough: A's file becomes listed, though not downloaded, and
    // B's waiting file goes up.
    ASSERT_TRUE(settleUntil([&] { return itemHas(fromA, Status::NotDownloaded) && uploadedOnB(fromB); }));
}

}  // namespace
}  // namespace kestrin::test
