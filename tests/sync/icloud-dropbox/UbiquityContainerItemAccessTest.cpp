/*
 * Checks that file status, eviction, download and key synchronisation in the store code are
 * answered by the ubiquity agent of this process. SetUp starts the agent and a peer process on one
 * service, then registers an access object that hands out the agent. The tests write on one side,
 * wait until the agent's known files show the expected state, call the store function and wait
 * again for the file on disk. Those waits matter because both devices work in the background.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "crypto/iCloudKeyManagement.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/ubiquity/UbiquitySyncAgent.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_information.h"
#include "store/UbiquitousItemAccess.h"
#include "sync/icloud-dropbox/UbiquityContainerItemAccess.h"
#include "sync/icloud-dropbox/iCloudFilePresenter.h"
#include "sync/icloud-dropbox/iCloudSynchronisationManager.h"
#include "tests/platform/ubiquity/UbiquityPeerDevice.h"
#include "tests/store/StoreRegistryFixture.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
namespace info = file_information;

// This device's store asks its container (the agent of this process) about
// its files; another device of the account (the peer process) writes to the
// same service.
class UbiquityContainerItemAccessTest : public StoreRegistryTest {
protected:
    // The agent has to run before its container URL can be used, and the iCloud path and the
    // access object both depend on it.
    void SetUp() override {
        StoreRegistryTest::SetUp();
        ASSERT_TRUE(startUbiquityTwoDevices(root(), network, agent, peer));
        container = agent->containerURL();
        fs::create_directories(container);
        iCloudKeyManagement::sharedInstance()->setICloudPath(container.string(), {});
        // The callback holds its own shared reference to the agent, so the agent lives at least as
        // long as the callback does.
        UbiquitousItemAccess::registerAccess(std::make_shared<UbiquityContainerItemAccess>(
            [agent = agent](platform::Error*) { return agent; }));
    }
    // Undoes SetUp in reverse: the registered access goes first, so store code no longer reaches
    // the agent, then the peer, then the agent. The agent may be null if starting the devices
    // failed.
    void TearDown() override {
        UbiquitousItemAccess::registerAccess(nullptr);
        peer.reset();
        if (agent) agent->stop();
        agent.reset();
        StoreRegistryTest::TearDown();
    }

    void onOtherDevice(const std::string& command, const std::string& answer) {
        peer->send(command);
        ASSERT_TRUE(peer->waitForLine(answer).has_value()) << command;
    }
    // Returns after the peer reports the upload, so the service then holds this version.
    void writeOnOtherDevice(const std::string& path, const std::string& text) {
        onOtherDevice("write " + path + " " + text, "written");
        onOtherDevice("uploaded " + path, "uploaded");
    }
    // The service holds a version newer than this device's copy.
    bool overtaken(const std::string& path) const {
        const auto known = agent->knownFiles();
        const auto found = known->find(path);
        // A local version of 0 is left out, since nothing is here to be overtaken. Local 1 against
        // service 2 is overtaken; 2 against 2 is not.
        return found != known->end() && found->second.entry.localVersion > 0 &&
               found->second.entry.localVersion < found->second.entry.version;
    }

    std::shared_ptr<std::atomic<bool>> network;
    std::shared_ptr<platform::UbiquitySyncAgent> agent;
    std::unique_ptr<PeerProcess> peer;
    fs::path container;
};

TEST_F(UbiquityContainerItemAccessTest, StatusEvictionAndDownloadAreTheContainersAnswers) {
    const fs::path report = container / "Documents" / "report.txt";
    writeFile(report, "uploaded text");
    agent->setNeedsSync();
    // Eviction is only tried once the service has the content, otherwise it would be refused like
    // the file further down.
    ASSERT_TRUE(settleUntil([&] { return isInStepOnDevice(*agent, "Documents/report.txt"); }));
    EXPECT_EQ(info::iCloudStatus(report),
              " - DownloadingStatus:Current - IsDownloading:FALSE - IsUploaded:YES - IsUploading:FALSE");

    // The call only starts the eviction, so the file's absence and the new status are waited for
    // separately.
    EXPECT_TRUE(info::evictFile(report));
    EXPECT_TRUE(settleUntil([&] { return !fs::exists(report); }));
    EXPECT_TRUE(settleUntil([&] {
        return info::iCloudStatus(report).find("DownloadingStatus:NotDownloaded") != std::string::npos;
    })) << info::iCloudStatus(report);

    EXPECT_TRUE(info::downloadFileIfNotAvailable(report));
    EXPECT_TRUE(settleUntil([&] { return readFile(report) == "uploaded text"; }));
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());

    // What the service does not hold can be neither brought nor dropped, nor
    // has it a status; the refused download is silent, the eviction shown.
    const fs::path fresh = container / "Documents" / "fresh.txt";
    // With the network off the new file cannot reach the service, so this device has its only copy
    // and the eviction must leave it.
    network->store(false);
    writeFile(fresh, "not uploaded");
    EXPECT_FALSE(info::downloadFileIfNotAvailable(container / "Documents" / "never.txt"));
    EXPECT_EQ(reportsWithContext("downloadFileIfNotAvailable"), 1u);
    EXPECT_FALSE(info::evictFile(fresh));
    EXPECT_EQ(reportsWithContext("evictFile"), 1u);
    EXPECT_EQ(readFile(fresh), "not uploaded");
    EXPECT_NE(info::iCloudStatus(container / "Documents" / "never.txt").find("no such file"), std::string::npos);
}

TEST_F(UbiquityContainerItemAccessTest, KeySynchronisationAndChangesBringTheOtherDevicesNewerRecord) {
    const std::string relative = "iCloudKeys/DEVICE-A.plist";
    const fs::path record = container / relative;
    writeOnOtherDevice(relative, "first");
    ASSERT_TRUE(settleUntil([&] {
        // The record must be known before it can be asked for. The request sits inside the wait,
        // so it is repeated until the agent accepts it.
        const auto known = agent->knownFiles();
        return known->count(relative) && agent->startDownloadingUbiquitousItemAtURL(record);
    }));
    ASSERT_TRUE(settleUntil([&] { return isInStepOnDevice(*agent, relative); }));

    // A newer record from the other device stays there until it is asked for.
    writeOnOtherDevice(relative, "second");
    // Waiting for this state shows that the agent has heard of the newer version, so the old text
    // on disk means it was not fetched unasked.
    ASSERT_TRUE(settleUntil([&] { return overtaken(relative); }));
    EXPECT_EQ(readFile(record), "first");
    iCloudSynchronisationManager manager([] { return EncFileManagement::diriCloudKey(); });
    manager.startSynchKeys();
    EXPECT_TRUE(settleUntil([&] { return readFile(record) == "second"; })) << readFile(record);

    writeOnOtherDevice(relative, "third");
    ASSERT_TRUE(settleUntil([&] { return overtaken(relative); }));
    iCloudFilePresenter presenter(container, nullptr);
    // The change notice is delivered by hand, so the presenter alone has to bring the third
    // version.
    presenter.presentedSubitemDidChangeAtURL(record);
    EXPECT_TRUE(settleUntil([&] { return readFile(record) == "third"; })) << readFile(record);
    // Lets queued work end before the manager goes out of scope.
    manager.workingFileQueue().waitUntilAllOperationsAreFinished();
}

}  // namespace
}  // namespace kestrin::test
