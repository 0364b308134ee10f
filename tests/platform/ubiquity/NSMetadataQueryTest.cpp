/*
 * Runs metadata queries against a real folder tree that a sync agent keeps in step with a second
 * folder playing the cloud, and checks which files the queries report and when. The fixture starts
 * the agent, writes seven files and offers start(), which returns a query once its first gathering
 * is over. Tests then change files on disk, or take the agent offline through a shared flag, and
 * wait with settleUntil for the results to follow. Queries have to be stopped before the agent
 * they were made from, which TearDown sees to.
 */
#include "platform/ubiquity/NSMetadataQuery.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ubiquity/UbiquityTreeWatcher.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::NSPredicateArgument;
using platform::Value;

class NSMetadataQueryTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        network = std::make_shared<std::atomic<bool>>(true);
        agent = platform::UbiquitySyncAgent::start(ubiquityConfiguration(root() / "device", root() / "cloud", network));
        // Ends the set-up if the agent did not start; write() below dereferences it for the
        // container's path.
        ASSERT_TRUE(agent);
        // The names are picked to tell near misses apart: c_AB begins like c_A, "icon" occurs in
        // two categories, and a single file lies under Documents, so the documents scope has
        // exactly one result.
        for (const char* path : {"RootUserDocument/c_A/category-info.plist", "RootUserDocument/c_A/i_1/icon",
                                 "RootUserDocument/c_A/i_1/file", "RootUserDocument/c_AB/i_2/icon",
                                 "RootUserDocument/c_B/i_3/item-info.plist", "iCloudKeys/DEV.plist",
                                 "Documents/backup.vqbd"})
            write(path);
    }
    void TearDown() override {
        // The observers go first. Their blocks may point to an update counter that was local to
        // the test body, which has returned by now, so they are dropped before the steps below
        // stop anything.
        observers.clear();
        for (auto& query : queries) query->stopQuery();
        queries.clear();
        agent->stop();
        agent.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    void write(const std::string& path) {
        const fs::path file = agent->containerURL() / path;
        fs::create_directories(file.parent_path());
        // A file's content is its own path, so no two files here hold the same bytes. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::Bytes(path.begin(), path.end())));
    }
    // Returns a query whose first gathering is over, so callers can read results at once. An empty
    // format sets no predicate, which lets through all files in the scope. A counter passed as
    // updates has to outlive the query's notifications, as the observer keeps the bare pointer.
    std::shared_ptr<platform::NSMetadataQuery> start(const std::string& scope, const std::string& format,
                                                     std::vector<NSPredicateArgument> arguments, int* updates = nullptr) {
        auto query = platform::NSMetadataQuery::make(agent);
        query->setSearchScopes({scope});
        if (!format.empty()) query->setPredicate(platform::NSPredicate::predicateWithFormat(format, std::move(arguments)));
        // Shared with the observer's block, which stays registered after this method has returned;
        // a captured local would be gone by then.
        auto gathered = std::make_shared<bool>(false);
        auto& center = platform::NSNotificationCenter::defaultCenter();
        // Registered before startQuery(), so the notification cannot slip by unseen, and tied to
        // this one query, so that others running in the same test do not set the flag.
        observers.push_back(center.addObserverForName(platform::NSMetadataQueryDidFinishGatheringNotification,
                                                      query.get(),
                                                      [gathered](const platform::NSNotification&) { *gathered = true; }));
        if (updates)
            observers.push_back(center.addObserverForName(platform::NSMetadataQueryDidUpdateNotification, query.get(),
                                                          [updates](const platform::NSNotification&) { ++*updates; }));
        EXPECT_TRUE(query->startQuery());
        EXPECT_TRUE(settleUntil([gathered] { return *gathered; }));
        // Kept so that the query goes on living when the caller drops its pointer, until TearDown
        // stops it.
        queries.push_back(query);
        return query;
    }
    // As a set this ignores the order of the results. Tests that care about order or attributes
    // compare the items themselves.
    static std::set<std::string> names(const platform::NSMetadataQuery& query) {
        std::set<std::string> found;
        for (const auto& item : query.results()) found.insert(item->attributes().relativePath);
        return found;
    }

    std::shared_ptr<std::atomic<bool>> network;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::vector<std::shared_ptr<platform::NSMetadataQuery>> queries;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
};

TEST_F(NSMetadataQueryTest, PredicatesAndScopesSelectTheFiles) {
    struct Case {
        const char* what;
        const char* scope;
        std::string format;
        std::vector<NSPredicateArgument> arguments;
        std::set<std::string> expected;
    };
    const std::string path = platform::NSMetadataItemPathKey;
    // Arguments fill %K and %@ from left to right. In the first case "*c_A/i_*" needs a slash
    // right after c_A, which rules out c_AB/i_2, and an "i_" after the slash, which rules out
    // c_A/category-info.plist; the two files of i_1 remain.
    const std::vector<Case> cases = {
        {"the items of one category", platform::NSMetadataQueryUbiquitousDataScope, "%K like %@",
         {Value(path), Value("*c_A/i_*")},
         {"RootUserDocument/c_A/i_1/icon", "RootUserDocument/c_A/i_1/file"}},
        {"every file", platform::NSMetadataQueryUbiquitousDataScope, "%K like '*'", {Value(path)},
         {"RootUserDocument/c_A/category-info.plist", "RootUserDocument/c_A/i_1/icon", "RootUserDocument/c_A/i_1/file",
          "RootUserDocument/c_AB/i_2/icon", "RootUserDocument/c_B/i_3/item-info.plist", "iCloudKeys/DEV.plist",
          "Documents/backup.vqbd"}},
        {"by name", platform::NSMetadataQueryUbiquitousDataScope, "%K == %@",
         {Value(std::string(platform::NSMetadataItemFSNameKey)), Value("icon")},
         {"RootUserDocument/c_A/i_1/icon", "RootUserDocument/c_AB/i_2/icon"}},
        {"names in a list, none downloading", platform::NSMetadataQueryUbiquitousDataScope, "%K IN %@ AND %K == NO",
         {Value(std::string(platform::NSMetadataItemFSNameKey)), Value(Value::Array{Value("file"), Value("DEV.plist")}),
          Value(std::string("NSMetadataUbiquitousItemIsDownloadingKey"))},
         {"RootUserDocument/c_A/i_1/file", "iCloudKeys/DEV.plist"}},
        {"the documents scope", platform::NSMetadataQueryUbiquitousDocumentsScope, "", {}, {"Documents/backup.vqbd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto query = start(c.scope, c.format, c.arguments);
        EXPECT_EQ(names(*query), c.expected);
    }
}

TEST_F(NSMetadataQueryTest, WhileUpdatesAreDisabledTheResultsStayAndTheChangeComesOnceEnabled) {
    int updates = 0;
    auto query = start(platform::NSMetadataQueryUbiquitousDataScope, "", {}, &updates);
    const size_t before = query->resultCount();
    // Whatever the agent still reports about the first files settles first.
    ASSERT_TRUE(settleUntil([&] {
        for (const auto& item : query->results())
            if (!item->attributes().isUploaded) return false;
        return true;
    }));

    query->disableUpdates();
    const int updatesBefore = updates;
    write("Documents/new.txt");
    // Read after the write, then three more passes are awaited. A pass already under way at the
    // write may have missed the new file, so a single one would not prove that the agent had its
    // chance to report it.
    const uint64_t passes = agent->completedPasses();
    ASSERT_TRUE(settleUntil([&] { return agent->completedPasses() >= passes + 3; }));
    EXPECT_EQ(query->resultCount(), before);
    // Nothing may be posted while updates are off. The count was taken after the disabling, so
    // updates that came in earlier do not matter.
    EXPECT_EQ(updates, updatesBefore);

    query->enableUpdates();
    // The held-back file has to show up without another change on disk: enabling alone must bring
    // the results up to date.
    EXPECT_TRUE(settleUntil([&] { return query->resultCount() == before + 1; }));
    EXPECT_GT(updates, updatesBefore);
}

TEST_F(NSMetadataQueryTest, AfterEachKindOfChangeTheUpdatedResultsEqualAWholeWalks) {
    int updates = 0;
    auto query = start(platform::NSMetadataQueryUbiquitousDataScope, "", {}, &updates);
    // Waits until the names match and all the files are uploaded. The upload state is one of the
    // attributes compared later, and it would still be changing if only the names were awaited.
    const auto settled = [&](const std::set<std::string>& expected) {
        return settleUntil([&] {
            if (names(*query) != expected) return false;
            for (const auto& item : query->results())
                if (!item->attributes().isUploaded) return false;
            return true;
        });
    };
    // Compares item by item at the same index, so the order of the results has to agree as well as
    // the paths and attributes.
    const auto sameResults = [](const platform::NSMetadataQuery& a, const platform::NSMetadataQuery& b) {
        if (a.resultCount() != b.resultCount()) return false;
        for (size_t i = 0; i < a.resultCount(); ++i)
            if (a.results()[i]->path() != b.results()[i]->path() ||
                !a.results()[i]->sameAttributesAs(*b.results()[i]))
                return false;
        return true;
    };
    // A query started now walks the whole container once; the live one must
    // agree with it (it may lag one update behind the agent).
    const auto agreesWithAWholeWalk = [&] {
        for (int attempt = 0; attempt < 10; ++attempt) {
            auto fresh = start(platform::NSMetadataQueryUbiquitousDataScope, "", {});
            // Stopped right after its gathering, so that it stays a snapshot of one walk while the
            // live query moves on.
            fresh->stopQuery();
            if (sameResults(*query, *fresh)) return true;
            // The count is taken before waiting, so an update that arrives meanwhile ends the
            // wait. If none comes the result is ignored and the next round simply compares with a
            // new walk; after ten rounds the two count as different.
            const int seen = updates;
            settleUntil([&] { return updates > seen; }, 2);
        }
        return false;
    };
    std::set<std::string> expected = names(*query);
    write("Documents/first.txt");
    expected.insert("Documents/first.txt");
    ASSERT_TRUE(settled(expected));

    const fs::path container = agent->containerURL();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> added, removed;
    };
    // The cases build on one another and have to stay in this order: added.txt is renamed later,
    // and c_C is created, renamed to c_D and then deleted. From the eight files after first.txt
    // the count goes to 9, stays for the edit, drops to 8, stays for the rename, rises to 10,
    // stays, and ends at 8.
    const std::vector<Case> cases = {
        {"a file added", [&] { write("Documents/added.txt"); }, {"Documents/added.txt"}, {}},
        {"a file edited", [&] { write("RootUserDocument/c_A/i_1/file"); }, {}, {}},
        {"a file deleted", [&] { fs::remove(container / "RootUserDocument/c_A/i_1/icon"); }, {},
         {"RootUserDocument/c_A/i_1/icon"}},
        {"a file renamed",
         [&] { fs::rename(container / "Documents/added.txt", container / "Documents/renamed.txt"); },
         {"Documents/renamed.txt"},
         {"Documents/added.txt"}},
        {"a folder added with files",
         [&] {
             write("RootUserDocument/c_C/i_4/item-info.plist");
             write("RootUserDocument/c_C/category-info.plist");
         },
         {"RootUserDocument/c_C/i_4/item-info.plist", "RootUserDocument/c_C/category-info.plist"},
         {}},
        {"a folder renamed",
         [&] { fs::rename(container / "RootUserDocument/c_C", container / "RootUserDocument/c_D"); },
         {"RootUserDocument/c_D/i_4/item-info.plist", "RootUserDocument/c_D/category-info.plist"},
         {"RootUserDocument/c_C/i_4/item-info.plist", "RootUserDocument/c_C/category-info.plist"}},
        {"a folder deleted", [&] { fs::remove_all(container / "RootUserDocument/c_D"); }, {},
         {"RootUserDocument/c_D/i_4/item-info.plist", "RootUserDocument/c_D/category-info.plist"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        for (const auto& path : c.added) expected.insert(path);
        for (const auto& path : c.removed) expected.erase(path);
        EXPECT_TRUE(settled(expected));
        // This check carries the edit case: no name changes there, so settled() may hold before
        // the query has noticed anything, and only the comparison of attributes with a new walk
        // tells.
        EXPECT_TRUE(agreesWithAWholeWalk());
    }
}

// A file removed on the device leaves the results at once, even while its
// removal cannot go up, and a download asked for meanwhile never brings it
// back: the removal reaches the service.
TEST_F(NSMetadataQueryTest, AFileRemovedHereLeavesTheResultsAndIsNeverDownloadedBack) {
    const std::string path = "RootUserDocument/c_B/i_3/item-info.plist";
    // The file has to be in step with the service before the network goes. Otherwise there would
    // be no copy up there that a download could bring back, and the test would prove nothing.
    ASSERT_TRUE(settleUntil([&] { return isInStepOnDevice(*agent, path); }));
    network->store(false);
    auto query = start(platform::NSMetadataQueryUbiquitousDataScope, "", {});
    ASSERT_TRUE(names(*query).count(path));
    fs::remove_all(agent->containerURL() / "RootUserDocument/c_B/i_3");
    EXPECT_TRUE(settleUntil([&] { return !names(*query).count(path); }));
    // Asked once offline and once more after the network returns, so the request meets the pending
    // removal in both states. Neither may win over it.
    agent->startDownloadingUbiquitousItemAtURL(agent->containerURL() / path);
    network->store(true);
    agent->startDownloadingUbiquitousItemAtURL(agent->containerURL() / path);
    EXPECT_TRUE(settleUntil([&] {
        // The list may not be available yet, so an absent one counts as not done rather than as a
        // list without the file.
        const auto known = agent->knownFiles();
        return known && !known->count(path);
    }));
    EXPECT_FALSE(fs::exists(agent->containerURL() / path));
    EXPECT_FALSE(names(*query).count(path));
}

// A change made while the first gathering runs and before the watch of the
// tree is in place is seen no less: once the watch arrives the query walks
// again. The watch's set-up is held until the change is made, offline so that
// only the query's own watch can see it.
TEST_F(NSMetadataQueryTest, AChangeMadeBeforeTheWatchIsInPlaceReachesTheResults) {
    struct HeldWatch {
        std::mutex mutex;
        std::condition_variable released;
        bool go = false;
        void release() {
            {
                // The flag changes under the mutex the waiter holds while testing it. Without
                // that, the waiter could find it false, miss the notification and then sleep on.
                std::lock_guard lock(mutex);
                go = true;
            }
            released.notify_all();
        }
    };
    ASSERT_TRUE(settleUntil([&] { return isInStepOnDevice(*agent, "RootUserDocument/c_B/i_3/item-info.plist"); }));
    network->store(false);  // the agent then has nothing to tell of
    auto held = std::make_shared<HeldWatch>();
    struct Release {
        std::shared_ptr<HeldWatch> held;
        // Opens the gate however the test ends, a failed ASSERT included; otherwise the watch's
        // set-up would wait for ever. Locals go before TearDown runs, so the gate is open by the
        // time the query is stopped there. Releasing a second time does no harm.
        ~Release() { held->release(); }
    } releaseAtEnd{held};
    // The start() helper is not used because the query needs this special function for setting up
    // its watch; the steps below repeat what the helper does, observer first and start second.
    auto query = platform::NSMetadataQuery::make(
        agent, [held](const fs::path& root, std::function<void()> changed) {
            std::unique_lock lock(held->mutex);
            // The condition is tested before sleeping, so a release that came earlier is not
            // missed, and a wake-up without cause goes back to waiting.
            held->released.wait(lock, [&] { return held->go; });
            return std::shared_ptr<platform::UbiquityTreeWatcher>(
                platform::UbiquityTreeWatcher::watch(root, std::move(changed), 0.05, nullptr, true));
        });
    query->setSearchScopes({platform::NSMetadataQueryUbiquitousDataScope});
    auto gathered = std::make_shared<bool>(false);
    observers.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
        platform::NSMetadataQueryDidFinishGatheringNotification, query.get(),
        [gathered](const platform::NSNotification&) { *gathered = true; }));
    ASSERT_TRUE(query->startQuery());
    queries.push_back(query);
    // The gathering has to finish although the watch is still held, so the results below come from
    // the first walk alone.
    ASSERT_TRUE(settleUntil([gathered] { return *gathered; }));
    const std::string removed = "RootUserDocument/c_B/i_3/item-info.plist";
    ASSERT_TRUE(names(*query).count(removed));

    // One folder goes and another comes while no watch is there to notice. The gate opens only
    // after both changes, so the results can catch up only by walking the tree again.
    fs::remove_all(agent->containerURL() / "RootUserDocument/c_B");
    write("RootUserDocument/c_C/i_4/icon");
    held->release();
    EXPECT_TRUE(settleUntil([&] {
        const auto found = names(*query);
        return !found.count(removed) && found.count("RootUserDocument/c_C/i_4/icon");
    }));
}

TEST_F(NSMetadataQueryTest, AStartWithoutScopeIsRefusedAndAStoppedQueryPostsNothingMore) {
    auto unscoped = platform::NSMetadataQuery::make(agent);
    // The query never started, so it is not handed to queries for TearDown to stop.
    EXPECT_FALSE(unscoped->startQuery());

    int updates = 0;
    auto query = start(platform::NSMetadataQueryUbiquitousDataScope, "", {}, &updates);
    query->stopQuery();
    const int after = updates;
    write("Documents/later.txt");
    const uint64_t passes = agent->completedPasses();
    // As the agent has completed three more passes since the write, a query still listening would
    // have had its chance to post; the unchanged count then means silence and not mere delay.
    ASSERT_TRUE(settleUntil([&] { return agent->completedPasses() >= passes + 3; }));
    EXPECT_EQ(updates, after);
    EXPECT_TRUE(query->isStopped());
}

}  // namespace
}  // namespace kestrin::test
