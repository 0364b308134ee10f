// The item badge over the real cloud container: device A is a peer process,
// device B this process, each with its own device folder, sharing one cloud
// folder. B's status manager watches one category through the container's
// metadata query.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSFileVersion.h"
#include "platform/ubiquity/UbiquityServiceStore.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"
#include "sync/icloud-dropbox/MetadataItemSync.h"
#include "sync/icloud-dropbox/UbiquityFileVersions.h"
#include "sync/icloud-dropbox/UbiquityMetadataQuery.h"
#include "sync/icloud-dropbox/iCloudItemStatus.h"
#include "sync/icloud-dropbox/iCloudItemStatusManager.h"
#include "tests/platform/ubiquity/UbiquityPeerDevice.h"
#include "tests/platform/ubiquity/UbiquityTestLayout.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"
#include "tests/sync/icloud-dropbox/StatusItemChangedRecorder.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

class UbiquityItemStatusTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        ASSERT_TRUE(startUbiquityTwoDevices(root(), network, agent, peer));
        versions = std::make_unique<UbiquityFileVersions>(agent);
        resolver = std::make_unique<MetadataItemSync>(*versions, ConflictsFolder(root() / "Conflicts"));
        const fs::path store = root() / "store";
        manager = std::make_unique<iCloudItemStatusManager>(
            [this] { return std::make_unique<UbiquityMetadataQuery>(agent); },
            [store](const std::string& categoryID) -> std::optional<fs::path> {
                return store / "RootUserDocument" / ("c_" + categoryID);
            },
            *resolver);
        fs::create_directories(store / "RootUserDocument" / "c_A1");
        recorder = std::make_unique<StatusItemChangedRecorder>();
    }

    void TearDown() override {
        recorder.reset();
        manager.reset();
        resolver.reset();
        versions.reset();
        peer.reset();
        if (agent) agent->stop();
        agent.reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // Sends a command to device A and waits for its answer.
    void onA(const std::string& command, const std::string& answer) {
        peer->send(command);
        ASSERT_TRUE(peer->waitForLine(answer).has_value()) << command;
    }

    fs::path onB(const std::string& path) const { return agent->containerURL() / path; }
    // B's copy of the file is the latest version the service holds.
    bool inStepOnB(const std::string& path) const { return isInStepOnDevice(*agent, path); }

    std::shared_ptr<std::atomic<bool>> network;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::unique_ptr<PeerProcess> peer;
    std::unique_ptr<UbiquityFileVersions> versions;
    std::unique_ptr<MetadataItemSync> resolver;
    std::unique_ptr<iCloudItemStatusManager> manager;
    std::unique_ptr<StatusItemChangedRecorder> recorder;
};

TEST_F(UbiquityItemStatusTest, AnItemWrittenOnAIsNotDownloadedOnBThenCurrentAfterADownload) {
    const std::vector<std::string> files = {"RootUserDocument/c_A1/i_B2/item-info.plist",
                                            "RootUserDocument/c_A1/i_B2/file"};
    for (const auto& path : files) onA("write " + path + " written on A", "written");
    for (const auto& path : files) onA("uploaded " + path, "uploaded");
    // A file of another category is not watched.
    onA("write RootUserDocument/c_A2/i_B3/file other", "written");
    onA("uploaded RootUserDocument/c_A2/i_B3/file", "uploaded");
    // B knows them all before the category is watched, so the first gathering holds them.
    ASSERT_TRUE(settleUntil([&] {
        const auto known = agent->knownFiles();
        return known->count(files[0]) && known->count(files[1]) && known->count("RootUserDocument/c_A2/i_B3/file");
    }));

    manager->refreshStatusForCategory("A1");
    ASSERT_TRUE(manager->hasQuery());
    ASSERT_TRUE(settleUntil([&] { return manager->iCloudStatusForItem("B2") == iCloudItemStatusNeedToBeDownloaded; }));
    EXPECT_FALSE(manager->currentiCloudCatStatus()->count("B3"));
    EXPECT_NE(std::find(recorder->announced.begin(), recorder->announced.end(), "B2"), recorder->announced.end());

    recorder->announced.clear();
    for (const auto& path : files) ASSERT_TRUE(versions->startDownloadingUbiquitousItemAtURL(agent->containerURL() / path));
    ASSERT_TRUE(settleUntil([&] { return manager->iCloudStatusForItem("B2") == iCloudItemStatusOK; }));
    for (const auto& path : files) EXPECT_TRUE(fs::exists(agent->containerURL() / path)) << path;
    EXPECT_NE(std::find(recorder->announced.begin(), recorder->announced.end(), "B2"), recorder->announced.end());

    // A file the service does not hold is refused, not waited for.
    EXPECT_FALSE(versions->startDownloadingUbiquitousItemAtURL(agent->containerURL() / "RootUserDocument/none"));
}

TEST_F(UbiquityItemStatusTest, AConflictMetByTheBadgeKeepsTheCurrentVersionAndTheOtherAside) {
    const std::string path = "RootUserDocument/c_A1/i_B2/file";
    onA("write " + path + " first", "written");
    onA("uploaded " + path, "uploaded");
    ASSERT_TRUE(settleUntil([&] { return agent->knownFiles()->count(path) > 0; }));
    ASSERT_TRUE(versions->startDownloadingUbiquitousItemAtURL(onB(path)));
    ASSERT_TRUE(settleUntil([&] { return inStepOnB(path); }));

    // B is offline while both edit the version they know; B writes last.
    network->store(false);
    onA("write " + path + " edited on A", "written");
    onA("uploaded " + path, "uploaded");
    const std::string edited = "edited on B";
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(onB(path), platform::Bytes(edited.begin(), edited.end())));
    network->store(true);
    ASSERT_TRUE(settleUntil([&] { return !platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(onB(path)).empty(); }));
    // The version kept beside B's file is named after the device that wrote it, as the service records it.
    const auto service = platform::UbiquityServiceStore::open(root() / "cloud" / "ubiquity" / "account" / "container");
    ASSERT_TRUE(service);
    const auto record = service->record(path);
    ASSERT_TRUE(record && record->conflicts.size() == 1);
    const std::string deviceA = record->conflicts.front().device;
    ASSERT_FALSE(deviceA.empty());
    EXPECT_EQ(platform::NSFileVersion::unresolvedConflictVersionsOfItemAtURL(onB(path)).front().localizedNameOfSavingComputer(),
              deviceA);

    manager->refreshStatusForCategory("A1");
    ASSERT_TRUE(settleUntil([&] {
        return manager->currentiCloudCatStatus() && manager->iCloudStatusForItem("B2") == iCloudItemStatusOK &&
               platform::NSFileVersion::otherVersionsOfItemAtURL(onB(path)).empty();
    }));
    // The current version stays on both devices and the other versions are gone on both.
    onA("content " + path + " edited on B", "content");
    onA("versions " + path + " 0", "versions");
    // The discarded version is kept, as it was written, in the device's conflicts folder.
    std::vector<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(root() / "Conflicts"))
        if (entry.is_regular_file()) {
            const auto bytes = platform::NSFileManager::contentsAtPath(entry.path());
            kept.emplace_back(bytes->begin(), bytes->end());
            // In a folder named by the date and the writing device.
            const std::string folder = entry.path().parent_path().filename().string();
            EXPECT_TRUE(folder.ends_with(" " + deviceA)) << folder;
        }
    EXPECT_EQ(kept, std::vector<std::string>{"edited on A"});
}

class UbiquityFileVersionsTest : public TestDevice {};

TEST_F(UbiquityFileVersionsTest, AVersionIsNamedAfterItsDeviceOrAsAnotherDevice) {
    const fs::path file = root() / "container" / "file";
    const fs::path copy = root() / "copy";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(file, platform::toBytes("current")));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(copy, platform::toBytes("lost")));
    for (long number : {1, 2, 3}) ASSERT_TRUE(platform::NSFileVersion::addConflictVersionOfItemAtURLFromFile(file, copy, number));
    ASSERT_TRUE(platform::NSFileVersion::setNameOfSavingComputer(file, 2, "DEVICE-A"));
    // An empty name records nothing; a name too long to be one is refused.
    ASSERT_TRUE(platform::NSFileVersion::setNameOfSavingComputer(file, 3, ""));
    EXPECT_FALSE(platform::NSFileVersion::setNameOfSavingComputer(file, 3, std::string(4096, 'x')));

    UbiquityFileVersions versions(nullptr);
    const auto listed = versions.unresolvedConflictVersionsOfItemAtURL(file);
    ASSERT_TRUE(listed);
    std::vector<std::string> devices;
    for (const auto& version : *listed) devices.push_back(version.deviceName);
    EXPECT_EQ(devices, (std::vector<std::string>{"another device", "DEVICE-A", "another device"}));
    // The names go with the versions.
    ASSERT_TRUE(versions.removeOtherVersionsOfItemAtURL(file));
    EXPECT_FALSE(fs::exists(platform::NSFileVersion::versionsFolderOfItemAtURL(file)));
    // A file with no versions kept has none to list or remove.
    EXPECT_FALSE(versions.unresolvedConflictVersionsOfItemAtURL(file).has_value());
    // One whose versions were all resolved still lists (none) and is cleaned.
    ASSERT_TRUE(platform::NSFileVersion::addConflictVersionOfItemAtURLFromFile(file, copy, 4));
    const auto last = versions.unresolvedConflictVersionsOfItemAtURL(file);
    ASSERT_TRUE(last && last->size() == 1u);
    ASSERT_TRUE(versions.markResolved(file, last->front()));
    const auto none = versions.unresolvedConflictVersionsOfItemAtURL(file);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace kestrin::test
