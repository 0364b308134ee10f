#include "platform/ubiquity/UbiquitySyncAgent.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "platform/dispatch/PendingWork.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/ParallelSync.h"
#include "platform/ubiquity/UbiquityContainer.h"
#include "platform/ubiquity/UbiquityServiceStore.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class UbiquitySyncAgentTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        network = std::make_shared<std::atomic<bool>>(true);
        configuration = ubiquityConfiguration(root() / "device", root() / "cloud", network);
    }
    void TearDown() override {
        if (agent) agent->stop();
        agent.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }
    // A file put on the service by another device.
    void putOnService(const std::string& path, const std::string& text) {
        auto service = platform::UbiquityServiceStore::open(configuration.serviceFolder);
        ASSERT_TRUE(service);
        const fs::path file = root() / "upload";
        ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::Bytes(text.begin(), text.end())));
        ASSERT_TRUE(service->upload({path, 0, 1, "other"}, file));
    }
    // The files that the device's journal, read from its file, records as
    // downloaded in their latest version.
    std::set<std::string> recordedDownloads() const {
        std::set<std::string> paths;
        sqlite3* db = nullptr;
        const auto file = configuration.stateFolder / "journal.sqlite";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT path FROM entries WHERE version > 0 AND local_version = version", -1,
                                   &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                    paths.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return paths;
    }
    bool knows(const std::string& path) const {
        const auto known = agent->knownFiles();
        return known && known->count(path) > 0;
    }

    std::shared_ptr<std::atomic<bool>> network;
    platform::UbiquitySyncAgent::Configuration configuration;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
};

TEST_F(UbiquitySyncAgentTest, ADamagedDeviceJournalIsKeptAsideReportedAndTheDeviceStartsAfresh) {
    const fs::path journal = configuration.stateFolder / "journal.sqlite";
    fs::create_directories(journal.parent_path());
    const std::string garbage(4096, 'q');
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(journal, platform::Bytes(garbage.begin(), garbage.end())));
    putOnService("Documents/kept.txt", "kept");

    platform::Error error;
    agent = platform::UbiquitySyncAgent::start(configuration, &error);
    ASSERT_TRUE(agent);
    EXPECT_EQ(error.code, platform::UbiquityErrorDamagedJournal);
    EXPECT_EQ(fs::file_size(journal.string() + ".damaged"), garbage.size());
    // The new journal learns the service's files again.
    EXPECT_TRUE(settleUntil([this] { return knows("Documents/kept.txt"); }));
}

TEST_F(UbiquitySyncAgentTest, AFolderLinkedOutOfTheContainerNeverReceivesADownload) {
    const fs::path outside = root() / "outside";
    fs::create_directories(outside);
    fs::create_directories(configuration.localFolder / "Documents");
    fs::create_directory_symlink(outside, configuration.localFolder / "Documents" / "link");
    putOnService("Documents/link/evil", "evil");
    putOnService("Documents/fine", "fine");

    agent = platform::UbiquitySyncAgent::start(configuration);
    ASSERT_TRUE(agent);
    ASSERT_TRUE(settleUntil([this] { return knows("Documents/fine"); }));
    EXPECT_FALSE(knows("Documents/link/evil"));
    EXPECT_FALSE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / "Documents/link/evil"));
    EXPECT_FALSE(agent->startDownloadingUbiquitousItemAtURL(root() / "outside" / "evil"));
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / "Documents/fine"));
    ASSERT_TRUE(settleUntil([this] { return fs::exists(configuration.localFolder / "Documents/fine"); }));
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(fs::status(configuration.localFolder / "Documents/fine").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(UbiquitySyncAgentTest, AFileNotUploadedYetIsNeverEvicted) {
    network->store(false);
    agent = platform::UbiquitySyncAgent::start(configuration);
    ASSERT_TRUE(agent);
    const fs::path file = configuration.localFolder / "Documents" / "local.txt";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::Bytes{'x'}));
    platform::Error error;
    EXPECT_FALSE(agent->evictUbiquitousItemAtURL(file, &error));
    EXPECT_EQ(error.code, platform::UbiquityErrorNotFound);
    EXPECT_TRUE(fs::exists(file));
}

// A long batch of downloads is published as it goes: the files already here
// show as current while the rest of the batch is still downloading.
TEST_F(UbiquitySyncAgentTest, ALongBatchOfDownloadsIsPublishedAsItGoes) {
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back("Documents/file" + std::to_string(i));
        putOnService(paths.back(), "text " + std::to_string(i));
    }
    configuration.downloadsPerPublish = 2;
    agent = platform::UbiquitySyncAgent::start(configuration);
    ASSERT_TRUE(agent);
    ASSERT_TRUE(settleUntil([&] { return std::all_of(paths.begin(), paths.end(), [&](const auto& p) { return knows(p); }); }));
    std::atomic<bool> seenPartway = false;
    const auto observation = agent->observeChanges([&] {
        const auto known = agent->knownFiles();
        if (!known) return;
        bool here = false, coming = false;
        for (const auto& path : paths) {
            const auto& file = known->at(path);
            here = here || (file.entry.localVersion == file.entry.version && !file.isDownloading);
            coming = coming || file.isDownloading;
        }
        if (here && coming) seenPartway = true;
    });

    // Asked while offline, the downloads wait; they come in one batch once online.
    network->store(false);
    for (const auto& path : paths) ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / path));
    const auto passes = agent->completedPasses();
    ASSERT_TRUE(settleUntil([&] { return agent->completedPasses() >= passes + 2; }));
    network->store(true);
    agent->setNeedsSync();
    ASSERT_TRUE(settleUntil([&] {
        return std::all_of(paths.begin(), paths.end(), [&](const auto& p) { return fs::exists(configuration.localFolder / p); });
    }));
    EXPECT_TRUE(seenPartway);
}

// What one folder sync saw: the folder, and which of the downloads (by
// relative path) had their file there, their folder made, and their record
// in the journal.
struct FolderSync {
    fs::path folder;
    std::set<std::string> filesThere, foldersThere, recorded;
};

// The journal records a download only once its file is in place and durable
// in its folder, and its folder (new here) durable in the folder holding it:
// a recorded copy that a loss of power took back would be taken for a
// removal made on this device.
TEST_F(UbiquitySyncAgentTest, ADownloadIsRecordedOnlyAfterItsFolderAndTheFolderHoldingItWereSynced) {
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i) {
        paths.push_back("Documents/folder" + std::to_string(i) + "/file");
        putOnService(paths.back(), "text " + std::to_string(i));
    }
    configuration.downloadsPerPublish = 2;
    agent = platform::UbiquitySyncAgent::start(configuration);
    ASSERT_TRUE(agent);
    ASSERT_TRUE(settleUntil([&] { return std::all_of(paths.begin(), paths.end(), [&](const auto& p) { return knows(p); }); }));

    std::mutex mutex;
    std::vector<FolderSync> seen;
    platform::ParallelSync::setFolderSyncHook([&](const fs::path& folder) {
        FolderSync sync{folder, {}, {}, recordedDownloads()};
        for (const auto& path : paths) {
            const fs::path file = configuration.localFolder / path;
            if (fs::exists(file)) sync.filesThere.insert(path);
            if (fs::exists(file.parent_path())) sync.foldersThere.insert(path);
        }
        std::lock_guard lock(mutex);
        seen.push_back(std::move(sync));
        return 0;
    });
    for (const auto& path : paths) ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / path));
    const bool settled = settleUntil([&] { return recordedDownloads().size() == paths.size(); });
    platform::ParallelSync::setFolderSyncHook(nullptr);
    ASSERT_TRUE(settled);

    std::lock_guard lock(mutex);
    for (const auto& path : paths) {
        const fs::path folder = (configuration.localFolder / path).parent_path();
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const FolderSync& sync) {
            return sync.folder == folder && sync.filesThere.count(path) && !sync.recorded.count(path);
        })) << path << ": the file's folder";
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const FolderSync& sync) {
            return sync.folder == folder.parent_path() && sync.foldersThere.count(path) && !sync.recorded.count(path);
        })) << path << ": the folder holding its new folder";
    }
}

// A download that fails in a chunk leaves nothing of it (no record, no
// temporary copy); the others of the chunk are recorded.
TEST_F(UbiquitySyncAgentTest, AFailedDownloadInAChunkIsNotRecordedAndTheOthersAre) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& local, const fs::path& content)> fault;
    };
    const std::vector<Case> cases = {
        {"its content is gone from the service", [](const fs::path&, const fs::path& content) { fs::remove(content); }},
        {"a folder stands where it goes", [](const fs::path& local, const fs::path&) { fs::create_directories(local); }},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        std::vector<std::string> paths;
        for (int i = 0; i < 3; ++i) {
            paths.push_back("Documents/case" + std::to_string(c) + "/file" + std::to_string(i));
            putOnService(paths.back(), "case " + std::to_string(c) + " text " + std::to_string(i));
        }
        if (!agent) agent = platform::UbiquitySyncAgent::start(configuration);
        ASSERT_TRUE(agent);
        ASSERT_TRUE(settleUntil([&] { return std::all_of(paths.begin(), paths.end(), [&](const auto& p) { return knows(p); }); }));
        const auto failing = agent->knownFiles()->at(paths[1]).entry;
        auto service = platform::UbiquityServiceStore::open(configuration.serviceFolder);
        ASSERT_TRUE(service);
        cases[c].fault(configuration.localFolder / paths[1], service->contents().pathOf(failing.hash));

        for (const auto& path : paths) ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / path));
        ASSERT_TRUE(settleUntil([&] {
            const auto recorded = recordedDownloads();
            return recorded.count(paths[0]) && recorded.count(paths[2]);
        }));
        EXPECT_EQ(recordedDownloads().count(paths[1]), 0u);
        EXPECT_FALSE(fs::is_regular_file(configuration.localFolder / paths[1]));
        for (const auto& entry : fs::directory_iterator((configuration.localFolder / paths[1]).parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".download-"), std::string::npos) << entry.path();
    }
}

// A download asked for counts as work in flight from the request until the
// pass that serves it has told its observers, so that a scripted run prints
// its screen only once the file is here; one asked for while offline stops
// counting once its pass has put it off.
TEST_F(UbiquitySyncAgentTest, ARequestedDownloadCountsAsWorkInFlightUntilItsPassHasEnded) {
    const std::string path = "Documents/asked.txt";
    putOnService(path, "asked");
    // The network switch, read at the start of each pass, holds the pass while asked to.
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;  // GUARDED_BY(mutex)
        bool held = false;     // GUARDED_BY(mutex)
    };
    auto hold = std::make_shared<Hold>();
    configuration.networkAvailable = [network = network, hold] {
        std::unique_lock lock(hold->mutex);
        if (hold->holding) {
            hold->held = true;
            hold->changed.notify_all();
            hold->changed.wait(lock, [&] { return !hold->holding; });
        }
        return network->load();
    };
    // Released on every way out, so that the agent's thread can end.
    struct Release {
        std::shared_ptr<Hold> hold;
        void operator()() const {
            std::lock_guard lock(hold->mutex);
            hold->holding = false;
            hold->changed.notify_all();
        }
        ~Release() { (*this)(); }
    } release{hold};
    agent = platform::UbiquitySyncAgent::start(configuration);
    ASSERT_TRUE(agent);
    ASSERT_TRUE(settleUntil([&] { return knows(path); }));
    const int before = platform::PendingWork::count();
    // What was in flight when the agent told that the file is here (held by
    // the agent's thread too, which may still be telling when the test ends).
    auto countWhenHere = std::make_shared<std::atomic<int>>(-1);
    const auto observation = agent->observeChanges([this, path, countWhenHere] {
        if (isInStepOnDevice(*agent, path) && *countWhenHere < 0) *countWhenHere = platform::PendingWork::count();
    });

    {
        std::lock_guard lock(hold->mutex);
        hold->holding = true;
    }
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / path));
    EXPECT_EQ(platform::PendingWork::count(), before + 1);
    const bool held = settleUntil([&] {
        std::lock_guard lock(hold->mutex);
        return hold->held;
    });
    EXPECT_EQ(platform::PendingWork::count(), before + 1);
    EXPECT_FALSE(isInStepOnDevice(*agent, path));
    release();
    ASSERT_TRUE(held);
    ASSERT_TRUE(settleUntil([&] { return platform::PendingWork::count() == before; }));
    EXPECT_TRUE(isInStepOnDevice(*agent, path));
    EXPECT_EQ(countWhenHere->load(), before + 1);

    ASSERT_TRUE(agent->evictUbiquitousItemAtURL(configuration.localFolder / path));
    ASSERT_TRUE(settleUntil([&] { return !fs::exists(configuration.localFolder / path); }));
    network->store(false);
    ASSERT_TRUE(agent->startDownloadingUbiquitousItemAtURL(configuration.localFolder / path));
    ASSERT_TRUE(settleUntil([&] { return platform::PendingWork::count() == before; }));
    EXPECT_FALSE(fs::exists(configuration.localFolder / path));
}

}  // namespace
}  // namespace kestrin::test
