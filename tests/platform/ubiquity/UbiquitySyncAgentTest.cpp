#include "platform/ubiquity/UbiquitySyncAgent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/foundation/NSFileManager.h"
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

}  // namespace
}  // namespace kestrin::test
