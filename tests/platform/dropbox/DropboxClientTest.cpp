// The client in this process (device B) and, where two devices are needed, a
// peer process (device A) on its own device folder and the same cloud folder.
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxCallbackURL.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/net/Reachability.h"
#include "platform/security/Keychain.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::DropboxAccountManager;
using platform::DropboxPath;

constexpr const char* kAppKey = "abcdefghij12345";
constexpr const char* kUser = "ada@example.com";

// For literals known to be valid paths: the parsed result is dereferenced at once.
DropboxPath at(const char* text) { return *DropboxPath::fromString(text); }

// An unreadable file yields a marker text, so a comparison fails with a readable message instead
// of dereferencing nothing.
std::string clientText(const fs::path& path) {
    const auto bytes = platform::NSFileManager::contentsAtPath(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// Plays the user's part in linking: the presenter shows no screen but keeps the function that
// answers the request, and each test decides when to call it and with what. The file system is
// started only by the tests that need it.
class DropboxClientTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        DropboxAccountManager::setAuthorizationPresenter(
            [this](DropboxAccountManager::Authorize authorize) {
                // Calling this later with true and a user gives the URL of an allowed request,
                // with false the URL of a cancelled one. That URL still has to be passed to
                // handleOpenURL.
                authorize_ = std::move(authorize);
                return true;
            });
    }
    void TearDown() override {
        // Stopped before the queue and device folder it works with are cleaned up; it is null in
        // tests that only link.
        if (fileSystem_) fileSystem_->stop();
        // The network status is not part of the fixture, so a test that switched it off must not
        // leave the next one offline.
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        // The presenter captures this fixture and must not outlive it.
        DropboxAccountManager::setAuthorizationPresenter(nullptr);
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // Links through the screen as a user would; answers the manager.
    std::shared_ptr<DropboxAccountManager> linkedManager() {
        auto manager = DropboxAccountManager::make(kAppKey, "secret000000000");
        manager->linkFromController();
        // Without a presented request there is nothing to answer, so the manager comes back
        // unlinked; callers check linkedAccount().
        if (!authorize_) return manager;
        manager->handleOpenURL(authorize_(true, kUser));
        return manager;
    }

    // Returns false when the link fails, the file system cannot be made or the first
    // synchronisation does not finish in time, so tests assert on it before using fileSystem_.
    bool startFileSystem() {
        manager_ = linkedManager();
        if (!manager_->linkedAccount()) return false;
        fileSystem_ = platform::DropboxFileSystem::make(manager_->linkedAccount(), kAppKey);
        return fileSystem_ && settleUntil([&] { return fileSystem_->completedFirstSync(); });
    }

    fs::path localFile(const std::string& text) {
        // The counter gives each call a new name, local-1, local-2 and so on, so one test can
        // upload several sources.
        const auto path = root() / ("local-" + std::to_string(++files_));
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    }

    DropboxAccountManager::Authorize authorize_;
    std::shared_ptr<DropboxAccountManager> manager_;
    std::shared_ptr<platform::DropboxFileSystem> fileSystem_;
    int files_ = 0;
};

TEST_F(DropboxClientTest, OnlyTheAnswerToThePendingRequestLinksAndTheLinkLastsInTheKeychain) {
    auto manager = DropboxAccountManager::make(kAppKey, "secret000000000");
    std::atomic<int> heard{0};
    // The fixture's address identifies the observer, and the same address removes it at the end.
    manager->addObserver(this, [&](std::shared_ptr<platform::DropboxAccount>) { ++heard; });
    manager->linkFromController();
    ASSERT_TRUE(authorize_);
    const auto state = manager->pendingState();
    ASSERT_FALSE(state.empty());
    const auto answer = authorize_(true, kUser);

    // The same credential under another state is a forged callback.
    auto forged = *platform::DropboxCallbackURL::parse(answer, kAppKey);
    forged.state = "0000";
    // True says that the URL was the manager's to handle, not that it linked anything. A URL of
    // another scheme, as below, gives false.
    EXPECT_TRUE(manager->handleOpenURL(forged.text(kAppKey)));
    EXPECT_FALSE(manager->linkedAccount());
    EXPECT_FALSE(manager->handleOpenURL("kestrin://open"));

    EXPECT_TRUE(manager->handleOpenURL(answer));
    auto account = manager->linkedAccount();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->info().userName, kUser);
    // Accepting the answer clears the pending state, which is why the same URL finds no request to
    // answer the second time.
    EXPECT_TRUE(manager->pendingState().empty());
    EXPECT_TRUE(settleUntil([&] { return heard == 1; }));

    // The request is answered once: the same URL again changes nothing.
    EXPECT_TRUE(manager->handleOpenURL(answer));
    // Compares pointers: the replay must not even replace the account by an equal one.
    EXPECT_EQ(manager->linkedAccount(), account);

    // A new launch finds the link; after an unlink it does not.
    EXPECT_EQ(DropboxAccountManager::make(kAppKey, "secret000000000")->linkedAccount()->userID(), account->userID());
    account->unlink();
    EXPECT_FALSE(manager->linkedAccount());
    // One call for the link and one for the unlink. The forged and the repeated URL must not have
    // added any.
    EXPECT_TRUE(settleUntil([&] { return heard == 2; }));
    EXPECT_FALSE(DropboxAccountManager::make(kAppKey, "secret000000000")->linkedAccount());
    platform::KeychainItem item;
    // Looks at the keychain itself, since a manager without an account could still have left the
    // stored item behind.
    EXPECT_EQ(platform::Keychain::SecItemCopyMatching({std::string("dropbox.") + kAppKey, {}, {}}, &item),
              platform::errSecItemNotFound);
    manager->removeObserver(this);
}

TEST_F(DropboxClientTest, ANewLaunchChecksItsKeptLinkWhenFirstAskedForIt) {
    // Whether the service forgets the credential between the launch and the
    // first question: the link is restored, or its keychain item deleted.
    for (const bool revokedMeanwhile : {false, true}) {
        SCOPED_TRACE(revokedMeanwhile ? "revoked meanwhile" : "still known");
        const auto linked = linkedManager()->linkedAccount();
        ASSERT_TRUE(linked);
        const std::string credential = linked->credential();
        auto launched = DropboxAccountManager::make(kAppKey, "secret000000000");
        // The credential is revoked after the manager is made but before it is first asked, so the
        // second pass succeeds only if the check happens at the question and not during make.
        if (revokedMeanwhile) platform::DropboxAccounts::open(platform::DeviceFolder::cloud())->revoke(credential);
        const auto restored = launched->linkedAccount();
        platform::KeychainItem item;
        const auto kept = platform::Keychain::SecItemCopyMatching({std::string("dropbox.") + kAppKey, {}, {}}, &item);
        if (revokedMeanwhile) {
            EXPECT_FALSE(restored);
            EXPECT_EQ(kept, platform::errSecItemNotFound);
        } else {
            ASSERT_TRUE(restored);
            EXPECT_EQ(restored->userID(), linked->userID());
            EXPECT_EQ(kept, platform::errSecSuccess);
            // Asking again returns the same object, not a newly restored one.
            EXPECT_EQ(launched->linkedAccount(), restored);
        }
    }
}

TEST_F(DropboxClientTest, ACancelledRequestLinksNothing) {
    auto manager = DropboxAccountManager::make(kAppKey, "secret000000000");
    manager->linkFromController();
    ASSERT_TRUE(authorize_);
    // A cancel is a valid answer: it is handled and ends the pending request, but creates no
    // account.
    EXPECT_TRUE(manager->handleOpenURL(authorize_(false, {})));
    EXPECT_FALSE(manager->linkedAccount());
    EXPECT_TRUE(manager->pendingState().empty());
}

TEST_F(DropboxClientTest, FilesAreWrittenReadAndOpenedOnceAtATime) {
    ASSERT_TRUE(startFileSystem());
    const auto path = at("/RootUserDocument/c_A/i_B/file");
    platform::Error error;
    // Opening does not create: a path without a file is reported as not found.
    EXPECT_FALSE(fileSystem_->openFile(path, &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorNotFound);

    auto created = fileSystem_->createFile(path);
    ASSERT_TRUE(created);
    // A created file has no info until its first contents are written; that write then reports 12
    // bytes, the length of the text.
    EXPECT_FALSE(created->info());
    auto written = created->writeContentsOfFile(localFile("secret bytes"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size, 12);
    EXPECT_EQ(created->status().state, platform::DropboxOpenFile::kStateIdle);

    // A path can be open only once, even within one client, so the handle has to be closed before
    // the next open succeeds.
    EXPECT_FALSE(fileSystem_->openFile(path, &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorAlreadyOpen);
    created->close();

    auto opened = fileSystem_->openFile(path);
    ASSERT_TRUE(opened);
    const auto out = root() / "out";
    // The target already exists, which shows that reading replaces its contents instead of failing
    // or appending.
    std::ofstream(out) << "replaced";
    ASSERT_TRUE(opened->readToFile(out));
    EXPECT_EQ(clientText(out), "secret bytes");
    EXPECT_FALSE(opened->newerStatus());
    // Neither the upload nor the download may leave a working copy of the contents in the
    // account's cache folder.
    EXPECT_TRUE(fs::is_empty(platform::DeviceFolder::caches() / "dropbox" / manager_->linkedAccount()->userID()));
}

TEST_F(DropboxClientTest, TheNetworkSwitchHoldsTheServiceAndTheFirstSynchronisation) {
    // Switched off before linking, which shows that the link itself succeeds offline while file
    // system calls fail with a network error.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    manager_ = linkedManager();
    ASSERT_TRUE(manager_->linkedAccount());
    fileSystem_ = platform::DropboxFileSystem::make(manager_->linkedAccount(), kAppKey);
    ASSERT_TRUE(fileSystem_);
    platform::Error error;
    EXPECT_FALSE(fileSystem_->listFolder(DropboxPath::root(), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorNetwork);
    EXPECT_FALSE(fileSystem_->createFolder(at("/synchInfo")));
    EXPECT_FALSE(fileSystem_->completedFirstSync());

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    // No call restarts the synchronisation: the return of the network alone has to complete it.
    EXPECT_TRUE(settleUntil([&] { return fileSystem_->completedFirstSync(); }));
    EXPECT_TRUE(fileSystem_->createFolder(at("/synchInfo")));

    manager_->linkedAccount()->unlink();
    // The unlink reaches a file system made earlier, which now refuses calls as unauthorized
    // although the network is up.
    EXPECT_FALSE(fileSystem_->listFolder(DropboxPath::root(), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorUnauthorized);
}

TEST_F(DropboxClientTest, ChangesOfAnotherProcessReachTheObserversOnABoundedNumberOfThreads) {
    ASSERT_TRUE(startFileSystem());
    // The peer has its own device folder but the same cloud folder, key and user, so both
    // processes work on one account.
    PeerProcess peer(KESTRIN_DROPBOX_PEER, {(root() / "device-a").string(), (root() / "cloud").string(), kAppKey, kUser});
    ASSERT_TRUE(peer.waitForLine("ready"));

    std::mutex mutex;
    std::set<std::thread::id> threads;
    // Atomic because the observers run on several threads, possibly at the same time.
    std::atomic<int> folderCalls{0}, fileCalls{0}, running{0}, mostAtOnce{0};
    // Only the address counts, as the observer's identity, so it must stay valid and distinct from
    // the other owner's until removal.
    const int owner = 0;
    fileSystem_->addObserverForPathAndChildren(&owner, at("/RootUserDocument"), [&] {
        const int now = ++running;
        // Keeps the maximum without a lock. With now at 3 and 2 stored, it tries to put 3 in
        // place; if another thread was faster, seen is reloaded and the loop ends once the stored
        // value is 3 or more.
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        ++folderCalls;
        --running;
    });
    const int fileOwner = 0;
    // Written in another case than the peer uses, so the call arrives only if paths are matched
    // without regard to case.
    fileSystem_->addObserver(&fileOwner, at("/ROOTUSERDOCUMENT/c_a/one"), [&] { ++fileCalls; });

    peer.send("write /RootUserDocument/c_A/one first");
    ASSERT_TRUE(peer.waitForLine("written /RootUserDocument/c_A/one"));
    // Only a lower bound, so the test does not depend on how many calls one write produces.
    EXPECT_TRUE(settleUntil([&] { return fileCalls >= 1 && folderCalls >= 1; }));

    for (int i = 0; i < 200; ++i) peer.send("write /RootUserDocument/c_B/f" + std::to_string(i) + " x");
    // The answer to the ping comes after the writes sent before it, so one reply is enough to know
    // that the peer has got through all 200.
    peer.send("ping");
    ASSERT_TRUE(peer.waitForLine("pong"));
    EXPECT_TRUE(settleUntil([&] { return fileSystem_->listFolder(at("/RootUserDocument/c_B"))->size() == 200; }));
    const int callsSoFar = folderCalls;
    peer.send("remove /RootUserDocument/c_B");
    ASSERT_TRUE(peer.waitForLine("removed"));
    EXPECT_TRUE(settleUntil([&] { return folderCalls > callsSoFar; }));
    {
        // An observer may still be adding its thread, so the set is read under the same lock.
        std::lock_guard lock(mutex);
        // Two limits are checked: the number of distinct threads ever used, here, and the number
        // of calls running at once, below.
        EXPECT_LE(threads.size(), platform::DropboxFileSystem::kObserverThreads);
    }
    EXPECT_LE(mostAtOnce.load(), static_cast<int>(platform::DropboxFileSystem::kObserverThreads));

    // The observers of an owner go together.
    fileSystem_->removeObserver(&fileOwner);
    const int fileCallsBefore = fileCalls;
    // Counted before the write: its call may come before the peer says it wrote.
    const int folderBefore = folderCalls;
    peer.send("write /RootUserDocument/c_A/one second");
    ASSERT_TRUE(peer.waitForLine("written /RootUserDocument/c_A/one"));
    // A new call of the folder observer proves that the change was delivered, so an unchanged
    // count for the removed one means it was really skipped.
    EXPECT_TRUE(settleUntil([&] { return folderCalls > folderBefore; }));
    EXPECT_EQ(fileCalls, fileCallsBefore);
    fileSystem_->removeObserver(&owner);
}

TEST_F(DropboxClientTest, ANewerRevisionOfAnotherProcessShowsAndIsTakenByUpdate) {
    ASSERT_TRUE(startFileSystem());
    PeerProcess peer(KESTRIN_DROPBOX_PEER, {(root() / "device-a").string(), (root() / "cloud").string(), kAppKey, kUser});
    ASSERT_TRUE(peer.waitForLine("ready"));
    peer.send("write /synchInfo/x one");
    ASSERT_TRUE(peer.waitForLine("written"));

    // The open file now stands at the revision holding one; the peer's next write moves the cloud
    // ahead of it.
    auto file = fileSystem_->openFile(at("/synchinfo/X"));
    ASSERT_TRUE(file);
    peer.send("write /synchInfo/x two");
    ASSERT_TRUE(peer.waitForLine("written"));
    auto newer = file->newerStatus();
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->state, platform::DropboxOpenFile::kStateIdle);

    // Written from the older revision: the service keeps it as a conflicted copy.
    auto late = file->writeContentsOfFile(localFile("three"));
    ASSERT_TRUE(late);
    EXPECT_NE(late->path.name().find("conflicted copy"), std::string::npos);

    // Moves the open file to the newest revision of its own path. That is two, since three went to
    // the conflicted copy under another name.
    ASSERT_TRUE(file->update());
    EXPECT_FALSE(file->newerStatus());
    ASSERT_TRUE(file->readToFile(root() / "read"));
    EXPECT_EQ(clientText(root() / "read"), "two");
}

TEST_F(DropboxClientTest, AFullAccountRefusesUploadsUntilSpaceIsBack) {
    ASSERT_TRUE(startFileSystem());
    auto accounts = platform::DropboxAccounts::open(platform::DeviceFolder::cloud());
    const auto user = manager_->linkedAccount()->userID();
    // A quota of 4 bytes is one short of the 5 bytes uploaded below.
    ASSERT_TRUE(accounts->setQuotaBytes(user, 4));
    auto file = fileSystem_->createFile(at("/a"));
    platform::Error error;
    EXPECT_FALSE(file->writeContentsOfFile(localFile("12345"), &error));
    EXPECT_EQ(error.code, platform::kDropboxErrorQuota);
    // A refused upload leaves nothing visible at the path.
    EXPECT_FALSE(fileSystem_->fileInfoForPath(at("/a")));
    // Exactly the size of the text, so the limit is inclusive. The same open file can then retry
    // after its failed write.
    ASSERT_TRUE(accounts->setQuotaBytes(user, 5));
    EXPECT_TRUE(file->writeContentsOfFile(localFile("12345")));
}

}  // namespace
}  // namespace kestrin::test
