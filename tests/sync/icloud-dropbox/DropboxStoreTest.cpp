// A Dropbox store of this device against the real service in the test's
// cloud folder; a second client of the same account stands for another device.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dropbox/DropboxAccount.h"
#include "platform/dropbox/DropboxAccountManager.h"
#include "platform/dropbox/DropboxAccounts.h"
#include "platform/dropbox/DropboxErrors.h"
#include "platform/dropbox/DropboxFileSystem.h"
#include "platform/dropbox/DropboxOpenFile.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/net/Reachability.h"
#include "store/ContextObjectFactory.h"
#include "store/ErrorManagement.h"
#include "sync/icloud-dropbox/ConflictsFolder.h"
#include "sync/icloud-dropbox/OversizeArrival.h"
#include "sync/icloud-dropbox/RefusedContainerVersion.h"
#include "sync/icloud-dropbox/CoordinationManager.h"
#include "sync/icloud-dropbox/DbxPathListener.h"
#include "sync/icloud-dropbox/DbxPathService.h"
#include "sync/icloud-dropbox/DropBoxContextObject.h"
#include "sync/icloud-dropbox/DropboxContextKind.h"
#include "sync/icloud-dropbox/DropboxLinkingUtil.h"
#include "sync/icloud-dropbox/LocalFileInfo.h"
#include "tests/support/DeepPropertyList.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/PeerProcess.h"
#include "tests/sync/icloud-dropbox/DropboxTestAccount.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::DropboxPath;

constexpr const char* kUser = "grace@example.com";

DropboxPath dbx(const std::string& text) { return *DropboxPath::fromString(text); }

std::string contentOf(const fs::path& path) {
    const auto bytes = platform::NSFileManager::contentsAtPath(path);
    return bytes ? textIn(path, std::string(bytes->begin(), bytes->end())) : std::string("<missing>");
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << storedText(path, text);
}

class DropboxStoreTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        platform::DropboxAccountManager::setAuthorizationPresenter(
            [this](platform::DropboxAccountManager::Authorize authorize) {
                authorize_ = std::move(authorize);
                ++screensShown_;
                return screenCanShow_;
            });
        DropboxLinkingUtil::initDropBoxKey();
        kind_ = std::make_shared<DropboxContextKind>();
    }

    void TearDown() override {
        if (store_) CoordinationManager::logOut(store_);
        if (other_) other_->stop();
        peer_.reset();
        platform::DropboxFileSystem::setSharedFileSystem(nullptr);
        platform::DropboxAccountManager::setSharedManager(nullptr);
        platform::DropboxAccountManager::setAuthorizationPresenter(nullptr);
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
        DropboxLinkingUtil::reset();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    // Links as a user would: the kind's availability check shows the
    // client's screen, the user allows, the screen's URL comes back.
    bool link() {
        std::optional<bool> available;
        kind_->checkAvailability([&](bool ok, std::optional<platform::Error>) { available = ok; });
        if (!authorize_) return false;
        DropboxLinkingUtil::handleAccountLinkingWithURL(authorize_(true, kUser));
        return available.value_or(false);
    }

    // This device's connected store of the linked account.
    bool connectStore() {
        if (!link()) return false;
        store_ = connectLinkedDropboxStore(*kind_, root() / "store");
        return store_ != nullptr;
    }

    // A second client of the account (another device's).
    platform::DropboxFileSystem& other() {
        if (!other_) other_ = anotherDropboxClient(kUser);
        return *other_;
    }

    std::optional<platform::DropboxEntry> otherWrites(const std::string& path, const std::string& text) {
        return otherWritesAsIs(path, storedText(path, text));
    }
    // The same with the content given as it is to be written.
    std::optional<platform::DropboxEntry> otherWritesAsIs(const std::string& path, const std::string& content) {
        const auto local = root() / ("other-" + std::to_string(++files_));
        writeText(local, content);
        auto file = other().openFile(dbx(path));
        if (!file) file = other().createFile(dbx(path));
        return file ? file->writeContentsOfFile(local) : std::nullopt;
    }

    // Another device of the account in a process of its own, on its own
    // network: it writes while this device is offline.
    PeerProcess& peer() {
        if (!peer_) {
            peer_ = std::make_unique<PeerProcess>(
                KESTRIN_DROPBOX_PEER, std::vector<std::string>{(root() / "device-b").string(),
                                                               platform::DeviceFolder::cloud().string(),
                                                               DropboxLinkingUtil::appKey(), kUser});
            EXPECT_TRUE(peer_->waitForLine("ready"));
        }
        return *peer_;
    }

    // The revision the peer's write made, or none when it failed.
    std::optional<int64_t> peerWrites(const std::string& path, const std::string& text) {
        peer().send("write " + path + " " + storedText(path, text));
        const auto answer = peer().waitForLine("written " + path + " ");
        if (!answer) return std::nullopt;
        return std::stoll(answer->substr(answer->rfind(' ') + 1));
    }

    // Writes the file of the store and mirrors it.
    void editHere(const fs::path& file, const std::string& text) {
        writeText(file, text);
        store_->sendSyncModificationAtURL(file);
    }

    // The contents of the conflicted copies that the app folder keeps beside `file`.
    std::vector<std::string> conflictedCopiesOf(const std::string& file) {
        std::vector<std::string> copies;
        const auto folder = file.substr(0, file.rfind('/'));
        const auto listed = other().listFolder(dbx(folder));
        if (!listed) return {"<not listed>"};
        for (const auto& entry : *listed)
            if (entry.path.stringValue().find("conflicted copy") != std::string::npos)
                copies.push_back(otherReads(entry.path.stringValue()));
        std::sort(copies.begin(), copies.end());
        return copies;
    }

    std::string otherReads(const std::string& path) {
        auto file = other().openFile(dbx(path));
        const auto out = root() / ("read-" + std::to_string(++files_));
        return file && file->readToFile(out) ? textIn(path, contentOf(out)) : "<missing>";
    }

    bool fullSync(std::vector<double>* progress = nullptr) {
        std::optional<bool> done;
        store_->startFullSynchronizationWithHandler(
            [progress](double value) {
                if (progress) progress->push_back(value);
            },
            [&](bool ok, std::optional<platform::Error>) { done = ok; });
        return settleUntil([&] { return done.has_value(); }) && *done;
    }

    fs::path local(const std::string& relative) const { return store_->directoryPath() / relative; }

    // This process becomes the device whose store lies in `directory`, as
    // its app starts: the earlier device's store ends, this one connects and
    // runs its full synchronisation (the first one keeps everything).
    bool launchDevice(const fs::path& directory, bool firstUse = false) {
        if (store_) CoordinationManager::logOut(store_);
        store_ = connectLinkedDropboxStore(*kind_, directory);
        if (!store_) return false;
        store_->setIsInFirstUse(firstUse);
        return fullSync();
    }

    // Whether the app folder lacks the path, as the other client sees it.
    bool goneFromTheAppFolder(const std::string& path) {
        platform::Error error;
        return !other().fileInfoForPath(dbx(path), &error) && error.code == platform::kDropboxErrorNotFound;
    }

    std::shared_ptr<DropboxContextKind> kind_;
    std::shared_ptr<DropBoxContextObject> store_;
    std::shared_ptr<platform::DropboxFileSystem> other_;
    std::unique_ptr<PeerProcess> peer_;
    platform::DropboxAccountManager::Authorize authorize_;
    int screensShown_ = 0;
    bool screenCanShow_ = true;
    int files_ = 0;
};

TEST_F(DropboxStoreTest, LinkingAnswersOnlyTheRequestItMade) {
    // Cancelled: NO.
    std::vector<bool> answers;
    kind_->checkAvailability([&](bool ok, std::optional<platform::Error>) { answers.push_back(ok); });
    ASSERT_TRUE(authorize_);
    DropboxLinkingUtil::handleAccountLinkingWithURL(authorize_(false, {}));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());

    // A forged callback (a credential under another state) does nothing, and
    // the request stays pending until its own answer comes.
    kind_->checkAvailability([&](bool ok, std::optional<platform::Error>) { answers.push_back(ok); });
    const auto answer = authorize_(true, kUser);
    std::string forged = answer;
    forged.replace(forged.find("state=") + 6, 4, "ffff");
    DropboxLinkingUtil::handleAccountLinkingWithURL(forged);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    DropboxLinkingUtil::handleAccountLinkingWithURL(answer);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    ASSERT_TRUE(DropboxLinkingUtil::linkedUserID());
    EXPECT_EQ(DropboxLinkingUtil::linkedUserName(), kUser);
    EXPECT_EQ((*DropboxLinkingUtil::currentLinkedAccountInfo())["userName"].string() != nullptr, true);

    // Linked already: YES at once, no screen.
    const int shown = screensShown_;
    kind_->checkAvailability([&](bool ok, std::optional<platform::Error>) { answers.push_back(ok); });
    EXPECT_EQ(answers.back(), true);
    EXPECT_EQ(screensShown_, shown);

    // The credential is in the keychain, not in the user defaults.
    const auto defaults = platform::DeviceFolder::preferences();
    for (auto& entry : fs::recursive_directory_iterator(defaults)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(contentOf(entry.path()).find(answer.substr(answer.find("credential=") + 11)), std::string::npos);
        }
    }
}

TEST_F(DropboxStoreTest, ALinkNotMadeEndsAtOnceAndSaysWhy) {
    struct Case {
        const char* name;
        bool screenCanShow;
        long code;
        const char* told;
    };
    for (const auto& c : {Case{"cancelled", true, DropboxLinkingUtil::LinkRefused, DropboxLinkingUtil::kLinkRefusedMessage},
                          Case{"no screen", false, DropboxLinkingUtil::LinkScreenNotShown,
                               DropboxLinkingUtil::kLinkScreenNotShownMessage}}) {
        SCOPED_TRACE(c.name);
        screenCanShow_ = c.screenCanShow;
        authorize_ = nullptr;
        std::vector<bool> answers;
        std::optional<platform::Error> reason;
        kind_->checkAvailability([&](bool ok, std::optional<platform::Error> error) {
            answers.push_back(ok);
            reason = std::move(error);
        });
        if (c.screenCanShow) {
            ASSERT_TRUE(authorize_);
            DropboxLinkingUtil::handleAccountLinkingWithURL(authorize_(false, {}));
        }
        EXPECT_EQ(answers, std::vector<bool>{false});
        ASSERT_TRUE(reason);
        EXPECT_EQ(reason->code, c.code);
        EXPECT_EQ(reason->localizedDescription(), c.told);
        EXPECT_FALSE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
        // Nothing is left waiting: a late answer of the screen links nothing.
        if (!c.screenCanShow && authorize_) DropboxLinkingUtil::handleAccountLinkingWithURL(authorize_(true, kUser));
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_FALSE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
    }
    // The screen shows again: the next request links.
    screenCanShow_ = true;
    EXPECT_TRUE(link());
}

TEST_F(DropboxStoreTest, AFullSynchronisationLosesNothingAndReportsItsProgress) {
    ASSERT_TRUE(connectStore());
    // On the other device: a file this device lacks, a newer copy of one it
    // has, and one in lower case that this device holds in its own case.
    ASSERT_TRUE(otherWrites("/RootUserDocument/c_AA/i_BB/item-info.plist", "remote only"));
    writeText(local("RootUserDocument/c_AA/i_CC/item-info.plist"), "old local");
    LocalFileInfo::setModificationDate(local("RootUserDocument/c_AA/i_CC/item-info.plist"),
                                       platform::Date::fromTimeIntervalSince1970(1000));
    ASSERT_TRUE(otherWrites("/rootuserdocument/c_aa/i_cc/item-info.plist", "newer remote"));
    writeText(local("RootUserDocument/c_AA/i_DD/file"), "local only");
    ASSERT_TRUE(otherWrites("/rootuserdocument/c_aa/i_ee/icon", "same"));
    writeText(local("RootUserDocument/c_AA/i_EE/icon"), "same");
    LocalFileInfo::setModificationDate(local("RootUserDocument/c_AA/i_EE/icon"),
                                       other().fileInfoForPath(dbx("/rootuserdocument/c_aa/i_ee/icon"))->modifiedTime);
    // A conflicted copy in the app folder stays there and never comes in.
    ASSERT_TRUE(otherWrites("/RootUserDocument/c_AA/i_BB/item-info (conflicted copy 2026-12-16).plist", "other"));

    std::vector<double> progress;
    ASSERT_TRUE(fullSync(&progress));
    EXPECT_EQ(contentOf(local("RootUserDocument/c_AA/i_BB/item-info.plist")), "remote only");
    EXPECT_EQ(contentOf(local("RootUserDocument/c_AA/i_CC/item-info.plist")), "newer remote");
    EXPECT_EQ(contentOf(local("RootUserDocument/c_AA/i_EE/icon")), "same");
    EXPECT_EQ(otherReads("/RootUserDocument/c_AA/i_DD/file"), "local only");
    EXPECT_FALSE(fs::exists(local("RootUserDocument/c_AA/i_BB/item-info (conflicted copy 2026-12-16).plist")));
    EXPECT_TRUE(other().fileInfoForPath(dbx("/RootUserDocument/c_AA/i_BB/item-info (conflicted copy 2026-12-16).plist")));
    // The case-different copies are one file, in this device's case.
    EXPECT_FALSE(fs::exists(local("rootuserdocument")));
    // The uploaded file compares equal on both sides.
    EXPECT_TRUE(LocalFileInfo::sameTime(LocalFileInfo(local("RootUserDocument/c_AA/i_DD/file")).lastModified(),
                                        other().fileInfoForPath(dbx("/RootUserDocument/c_AA/i_DD/file"))->modifiedTime));

    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    // Four files in the app folder (with the conflicted copy) at the start:
    // each found present counts a quarter.
    EXPECT_EQ(progress[1], 0.25);
}

TEST_F(DropboxStoreTest, EveryFolderMadeForTheStoreTheClientAndTheServiceIsOwnerOnly) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(otherWrites("/RootUserDocument/c_AA/i_BB/item-info.plist", "an item"));
    ASSERT_TRUE(otherWrites("/synchInfo/status", "a status"));
    ASSERT_TRUE(fullSync());
    ASSERT_EQ(contentOf(local("RootUserDocument/c_AA/i_BB/item-info.plist")), "an item");
    const auto user = *DropboxLinkingUtil::linkedUserID();
    const auto service = platform::DeviceFolder::cloud() / "dropbox";
    for (const auto& folder :
         {local("RootUserDocument/c_AA"), local("RootUserDocument/c_AA/i_BB"), local("synchInfo"),
          platform::DeviceFolder::caches() / "dropbox",
          platform::DeviceFolder::caches() / "dropbox" / user, service, service / user, service / user / "apps",
          service / user / "apps" / DropboxLinkingUtil::appKey()}) {
        SCOPED_TRACE(folder.string());
        ASSERT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

TEST_F(DropboxStoreTest, AFolderThatCannotBeListedLosesNothingAndAFileGoneAfterItsSyncIsDeleted) {
    ASSERT_TRUE(connectStore());
    const auto file = local("RootUserDocument/c_AA/i_BB/file");
    writeText(file, "kept");
    ASSERT_TRUE(fullSync());
    ASSERT_EQ(otherReads("/RootUserDocument/c_AA/i_BB/file"), "kept");

    // Deleted on the other device while this one does not listen.
    auto hub = CoordinationManager::sharedInstance(store_);
    hub->pathService()->removeAllObserver(hub->fileSystem().get());
    ASSERT_TRUE(other().deletePath(dbx("/RootUserDocument/c_AA/i_BB/file")));

    // Offline, no folder can be listed: nothing is deleted.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    EXPECT_TRUE(fullSync());
    EXPECT_EQ(contentOf(file), "kept");

    // Online, the file synchronised before and gone from the app folder goes.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(fullSync());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(local("RootUserDocument/c_AA/i_BB")));
}

TEST_F(DropboxStoreTest, LocalWritesAreMirroredAndRemoteEditsComeBack) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    const auto file = local("RootUserDocument/c_AB/i_CD/item-info.plist");
    writeText(file, "first");
    store_->sendSyncModificationAtURL(file);
    ASSERT_TRUE(settleUntil([&] { return otherReads("/RootUserDocument/c_AB/i_CD/item-info.plist") == "first"; }));
    ASSERT_TRUE(settleUntil([&] {
        auto remote = other().fileInfoForPath(dbx("/RootUserDocument/c_AB/i_CD/item-info.plist"));
        return remote && LocalFileInfo::sameTime(LocalFileInfo(file).lastModified(), remote->modifiedTime);
    }));

    std::atomic<int> refreshes{0};
    auto observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
        "REFRESH_DB", nullptr, [&](const platform::NSNotification&) { ++refreshes; });
    ASSERT_TRUE(otherWrites("/rootuserdocument/c_ab/i_cd/item-info.plist", "edited elsewhere"));
    EXPECT_TRUE(settleUntil([&] { return contentOf(file) == "edited elsewhere" && refreshes > 0; }));

    // A deletion made here reaches the app folder after the writes before it.
    writeText(local("RootUserDocument/c_AB/i_CD/file"), "doc");
    store_->sendSyncModificationAtURL(local("RootUserDocument/c_AB/i_CD/file"));
    fs::remove(local("RootUserDocument/c_AB/i_CD/file"));
    store_->sendSyncDeleteAtURL(local("RootUserDocument/c_AB/i_CD/file"));
    EXPECT_TRUE(settleUntil([&] { return !other().fileInfoForPath(dbx("/RootUserDocument/c_AB/i_CD/file")); }));
    platform::NSNotificationCenter::defaultCenter().removeObserver(observer);
}

// Another device's revision over the bound of its kind never replaces the
// store's file: it is kept aside (the device's conflicts folder) and
// reported once, also through a later full synchronisation.
TEST_F(DropboxStoreTest, ARevisionOverTheBoundOfItsKindIsRefusedKeptAsideAndReportedOnce) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    const auto file = local("RootUserDocument/c_AB/i_CD/item-info.plist");
    editHere(file, "store copy");
    ASSERT_TRUE(settleUntil([&] { return otherReads("/RootUserDocument/c_AB/i_CD/item-info.plist") == "store copy"; }));
    ErrorManagement::clearRecordedReports();
    const auto refusals = [] {
        size_t count = 0;
        for (const auto& report : ErrorManagement::recordedReports())
            count += report.context == OversizeArrival::kErrorContext;
        return count;
    };

    const auto huge = root() / "huge";
    std::ofstream(huge, std::ios::trunc).close();
    fs::resize_file(huge, uint64_t{200} << 20);
    auto remote = other().openFile(dbx("/rootuserdocument/c_ab/i_cd/item-info.plist"));
    ASSERT_TRUE(remote && remote->writeContentsOfFile(huge));
    ASSERT_TRUE(settleUntil([&] { return refusals() == 1; }));
    ASSERT_TRUE(fullSync());
    EXPECT_EQ(refusals(), 1u);
    ASSERT_EQ(fs::file_size(file), storedText(file, "store copy").size());
    EXPECT_EQ(contentOf(file), "store copy");
    const auto message = ErrorManagement::recordedReports().back().message;
    EXPECT_NE(message.find("The file item-info.plist of the item CD is too large (209715200 bytes"), std::string::npos)
        << message;
    size_t kept = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ConflictsFolder::defaultLocation()))
        if (entry.is_regular_file()) {
            ++kept;
            EXPECT_EQ(fs::file_size(entry.path()), uint64_t{200} << 20);
            EXPECT_NE(message.find(entry.path().string()), std::string::npos);
        }
    EXPECT_EQ(kept, 1u);
}

// Another device's revision of a property list that does not read as a
// dictionary (nested 200,000 levels, cut short, a list) never replaces the
// store's file: the store keeps its copy, the revision is kept aside in the
// device's conflicts folder, and the refusal is reported once, also through
// a later full synchronisation and a relaunch. An edit made here afterwards
// stays here as it goes up; the next good revision comes in.
TEST_F(DropboxStoreTest, ARevisionThatIsNoPropertyListDictionaryIsRefusedKeptAsideAndReportedOnce) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    const auto refusals = [] {
        size_t count = 0;
        for (const auto& report : ErrorManagement::recordedReports())
            count += report.context == RefusedContainerVersion::kReportContext;
        return count;
    };
    const auto keptFiles = [] {
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(ConflictsFolder::defaultLocation(), error))
            count += entry.is_regular_file();
        return count;
    };
    struct Case {
        const char* what;
        const char* path;
        std::string content;
    };
    const Case cases[] = {
        {"an item information nested 200,000 levels", "RootUserDocument/c_AB/i_CD/item-info.plist",
         deepPropertyList()},
        {"a category information nested 200,000 levels", "RootUserDocument/c_AB/category-info.plist",
         deepPropertyList()},
        {"a key record nested 200,000 levels", "contextKeys/DEVICE-B.plist", deepPropertyList()},
        {"an item information cut short", "RootUserDocument/c_AB/i_EF/item-info.plist",
         storedText("item-info.plist", "cut").substr(0, 60)},
        {"an item information that is a list", "RootUserDocument/c_AB/i_GH/item-info.plist",
         "<plist version=\"1.0\"><array><string>x</string></array></plist>"},
    };
    const std::string storeCopy = "store copy";
    size_t refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = local(c.path);
        const std::string remote = "/" + platform::DropboxPath::lowercase(c.path);
        editHere(file, storeCopy);
        ASSERT_TRUE(settleUntil([&] { return otherReads(remote) == storeCopy; }));
        ErrorManagement::clearRecordedReports();

        const auto written = otherWritesAsIs(remote, c.content);
        ASSERT_TRUE(written);
        ASSERT_TRUE(settleUntil([&] { return refusals() == 1; }));
        ASSERT_TRUE(fullSync());
        EXPECT_EQ(refusals(), 1u);
        EXPECT_TRUE(contentOf(file) == storeCopy) << contentOf(file).substr(0, 80);
        const auto kept = ConflictsFolder(ConflictsFolder::defaultLocation())
                              .refusedVersionPath(file, written->modifiedTime,
                                                  "Dropbox revision " + std::to_string(written->revision));
        EXPECT_TRUE(contentOf(kept) == c.content) << contentOf(kept).substr(0, 80);
        EXPECT_EQ(keptFiles(), ++refused);
    }

    ErrorManagement::clearRecordedReports();
    ASSERT_TRUE(launchDevice(store_->directoryPath()));
    EXPECT_EQ(refusals(), 0u);
    for (const auto& c : cases) EXPECT_TRUE(contentOf(local(c.path)) == storeCopy) << c.what;
    EXPECT_EQ(keptFiles(), refused);

    // The edit goes up as a conflicted copy of the refused revision and is
    // not written over by it.
    const auto item = local(cases[0].path);
    const std::string remote = "/rootuserdocument/c_ab/i_cd/item-info.plist";
    editHere(item, "edited here");
    ASSERT_TRUE(settleUntil([&] { return conflictedCopiesOf(remote).size() == 1; }));
    EXPECT_EQ(conflictedCopiesOf(remote), std::vector<std::string>{"edited here"});
    EXPECT_TRUE(contentOf(item) == "edited here") << contentOf(item).substr(0, 80);
    EXPECT_EQ(refusals(), 0u);

    ASSERT_TRUE(otherWrites(remote, "good"));
    EXPECT_TRUE(settleUntil([&] { return contentOf(item) == "good"; }));
}

// A notice of the app folder's change comes late, after an edit made here
// on top of that very version and before the edit is sent: the edit is not
// written over, and it goes up.
TEST_F(DropboxStoreTest, AnEditNotYetSentIsNotWrittenOverByALateNoticeOfTheVersionItCameFrom) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    const std::string remote = "/RootUserDocument/c_AB/i_CD/item-info.plist";
    const auto file = local("RootUserDocument/c_AB/i_CD/item-info.plist");
    editHere(file, "first");
    auto hub = CoordinationManager::sharedInstance(store_);
    ASSERT_TRUE(settleUntil([&] { return otherReads(remote) == "first" && hub->syncedPaths().revision(remote); }));
    auto listener = hub->pathService()->getObserverForPath(remote);
    ASSERT_TRUE(listener);

    // The store's queue is held while the late notice and then the edit's
    // upload line up on it, in that order.
    std::promise<void> gate;
    hub->queue()->async([held = gate.get_future().share()] { held.wait(); });
    listener->onPathChangedWithDropboxFileSystem(dbx(remote));
    editHere(file, "edited here");
    gate.set_value();

    EXPECT_TRUE(settleUntil([&] { return otherReads(remote) == "edited here"; })) << otherReads(remote);
    EXPECT_EQ(contentOf(file), "edited here");
}

// One item edited on both devices while this one is offline: the other
// device's edit, which reached the app folder first, stays the file's
// version on both; this device's edit stays in the app folder as a
// conflicted copy, never written over.
TEST_F(DropboxStoreTest, AnEditMadeOfflineMeetsTheOtherDevicesEditAsAConflictedCopy) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    const std::string remote = "/RootUserDocument/c_AB/i_CD/item-info.plist";
    const auto file = local("RootUserDocument/c_AB/i_CD/item-info.plist");
    editHere(file, "first");
    ASSERT_TRUE(settleUntil([&] { return otherReads(remote) == "first"; }));
    auto hub = CoordinationManager::sharedInstance(store_);
    ASSERT_TRUE(settleUntil([&] { return hub->syncedPaths().revision(remote).has_value(); }));
    ASSERT_TRUE(peer().isRunning());

    // Offline here: the edit waits on the list of failed uploads, and the
    // other device, still online, edits the same file.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    editHere(file, "edited here");
    ASSERT_TRUE(settleUntil([&] { return hub->failedUploads().count(file.string()) == 1; }));
    ASSERT_TRUE(peerWrites(remote, "edited there"));
    EXPECT_EQ(contentOf(file), "edited here");

    // Back online, the other device's edit, first in the app folder, is the file's version.
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(settleUntil([&] {
        return hub->failedUploads().empty() && contentOf(file) == "edited there" &&
               conflictedCopiesOf(remote) == std::vector<std::string>{"edited here"};
    }));
    EXPECT_EQ(otherReads(remote), "edited there");
    // Both sides are in step again: a later edit here is the file's next version.
    editHere(file, "later");
    EXPECT_TRUE(settleUntil([&] { return otherReads(remote) == "later"; }));
    EXPECT_EQ(conflictedCopiesOf(remote), std::vector<std::string>{"edited here"});
}

// The full synchronisation of a launch ran while the device was offline:
// once the network is back it runs again, and what the other device wrote
// before arrives (no path was followed yet to bring it otherwise).
TEST_F(DropboxStoreTest, AFullSynchronisationMadeOfflineRunsAgainOnceTheNetworkIsBack) {
    // Written before this device's client started following the app folder.
    const std::string remote = "/RootUserDocument/c_AB/i_CD/item-info.plist";
    ASSERT_TRUE(link());
    ASSERT_TRUE(peerWrites(remote, "written there"));
    store_ = connectLinkedDropboxStore(*kind_, root() / "store");
    ASSERT_TRUE(store_);
    const auto file = local("RootUserDocument/c_AB/i_CD/item-info.plist");
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    ASSERT_TRUE(fullSync());
    EXPECT_FALSE(fs::exists(file));

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(settleUntil([&] { return contentOf(file) == "written there"; }));
    // Followed from now on: a later edit there arrives too.
    ASSERT_TRUE(peerWrites(remote, "edited there"));
    EXPECT_TRUE(settleUntil([&] { return contentOf(file) == "edited there"; }));
}

// When the other device writes an item, relative to this device's time
// offline, and what this device edits meanwhile.
enum class OtherWrites { BeforeOffline, WhileOffline, AfterOnlineAgain };
enum class EditHere { Nothing, SameItem, AnotherItem, NewItem };

struct OfflineOrder {
    const char* name;
    OtherWrites otherWrites;
    EditHere editHere;
    // What both devices hold at the end: the other device's item, this
    // device's other item (when edited), and the conflicted copies of the first.
    const char* item;
    const char* otherItem;
    std::vector<std::string> conflictedCopies;
};

void PrintTo(const OfflineOrder& order, std::ostream* out) { *out << order.name; }

class DropboxOfflineOrderTest : public DropboxStoreTest, public ::testing::WithParamInterface<OfflineOrder> {};

// Whatever the order, every change made elsewhere while this device was
// offline arrives once it is back, every edit made here while offline goes
// up, and where both devices edited one item the edit that reached the app
// folder first is the version and the other one a conflicted copy.
TEST_P(DropboxOfflineOrderTest, BothDevicesEndWithTheVersionsKept) {
    const auto& order = GetParam();
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    auto hub = CoordinationManager::sharedInstance(store_);
    const std::string item = "/RootUserDocument/c_AB/i_CD/item-info.plist";
    const std::string otherItem = order.editHere == EditHere::NewItem ? "/RootUserDocument/c_AB/i_GH/item-info.plist"
                                                                      : "/RootUserDocument/c_AB/i_EF/item-info.plist";
    const auto itemFile = local(item.substr(1));
    const auto otherItemFile = local(otherItem.substr(1));
    auto inStep = [&](const std::string& remote, const fs::path& file, const std::string& text) {
        return otherReads(remote) == text && contentOf(file) == text && hub->syncedPaths().revision(remote);
    };
    editHere(itemFile, "first");
    ASSERT_TRUE(settleUntil([&] { return inStep(item, itemFile, "first"); }));
    if (order.editHere == EditHere::AnotherItem) {
        editHere(otherItemFile, "first");
        ASSERT_TRUE(settleUntil([&] { return inStep(otherItem, otherItemFile, "first"); }));
    }
    ASSERT_TRUE(peer().isRunning());

    if (order.otherWrites == OtherWrites::BeforeOffline) {
        const auto revision = peerWrites(item, "edited there");
        ASSERT_TRUE(revision);
        ASSERT_TRUE(settleUntil([&] {
            return contentOf(itemFile) == "edited there" && hub->syncedPaths().revision(item) == revision;
        }));
    }
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    if (order.otherWrites == OtherWrites::WhileOffline) {
        ASSERT_TRUE(peerWrites(item, "edited there"));
    }
    const auto edited = order.editHere == EditHere::SameItem ? itemFile : otherItemFile;
    if (order.editHere != EditHere::Nothing) {
        editHere(edited, "edited here");
        ASSERT_TRUE(settleUntil([&] { return hub->failedUploads().count(edited.string()) == 1; }));
    }
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    if (order.otherWrites == OtherWrites::AfterOnlineAgain) {
        // This device's edit goes up on its own once the network is back.
        const auto& remote = order.editHere == EditHere::SameItem ? item : otherItem;
        ASSERT_TRUE(settleUntil([&] { return hub->failedUploads().empty() && otherReads(remote) == "edited here"; }));
        ASSERT_TRUE(peerWrites(item, "edited there"));
    }

    EXPECT_TRUE(settleUntil([&] {
        return hub->failedUploads().empty() && inStep(item, itemFile, order.item) &&
               (!*order.otherItem || inStep(otherItem, otherItemFile, order.otherItem)) &&
               conflictedCopiesOf(item) == order.conflictedCopies;
    })) << "item here: " << contentOf(itemFile) << ", there: " << otherReads(item)
        << "; other item here: " << contentOf(otherItemFile) << ", there: " << otherReads(otherItem)
        << "; failed uploads: " << hub->failedUploads().size();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DropboxOfflineOrderTest,
    ::testing::Values(
        // This device had the other's edit before going offline: its own edit comes after it.
        OfflineOrder{"BeforeSameItem", OtherWrites::BeforeOffline, EditHere::SameItem, "edited here", "", {}},
        OfflineOrder{"BeforeAnotherItem", OtherWrites::BeforeOffline, EditHere::AnotherItem, "edited there",
                     "edited here", {}},
        OfflineOrder{"WhileNothingHere", OtherWrites::WhileOffline, EditHere::Nothing, "edited there", "", {}},
        OfflineOrder{"WhileSameItem", OtherWrites::WhileOffline, EditHere::SameItem, "edited there", "",
                     {"edited here"}},
        OfflineOrder{"WhileAnotherItem", OtherWrites::WhileOffline, EditHere::AnotherItem, "edited there",
                     "edited here", {}},
        OfflineOrder{"WhileNewItem", OtherWrites::WhileOffline, EditHere::NewItem, "edited there", "edited here",
                     {}},
        // This device's edit reached the app folder first: the other's later edit follows it.
        OfflineOrder{"AfterSameItem", OtherWrites::AfterOnlineAgain, EditHere::SameItem, "edited there", "", {}},
        OfflineOrder{"AfterAnotherItem", OtherWrites::AfterOnlineAgain, EditHere::AnotherItem, "edited there",
                     "edited here", {}}),
    [](const ::testing::TestParamInfo<OfflineOrder>& info) { return std::string(info.param.name); });

TEST_F(DropboxStoreTest, ARebuildRemovesTheLinkedStoresDataAndOpensItAgain) {
    using Reopened = std::optional<std::shared_ptr<ContextObject>>;
    auto rebuild = [] {
        Reopened reopened;
        DropboxLinkingUtil::rebuildDropboxContextWithCompletion([&](std::shared_ptr<ContextObject> store) {
            reopened = std::move(store);
        });
        settleUntil([&] { return reopened.has_value(); });
        return reopened;
    };
    // No linked account: nothing to rebuild.
    EXPECT_EQ(rebuild(), Reopened(nullptr));

    ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kDropbox, kind_);
    ASSERT_TRUE(link());
    const auto user = *DropboxLinkingUtil::linkedUserID();
    std::shared_ptr<ContextObject> opened;
    ContextObjectFactory::fileContextDropboxWithAccountID(user, [&](std::shared_ptr<ContextObject> s) { opened = s; });
    ASSERT_TRUE(settleUntil([&] { return opened != nullptr; }));
    const auto file = opened->directoryPath() / "RootUserDocument/c_AB/category-info.plist";
    writeText(file, "category");

    const auto reopened = rebuild();
    ASSERT_TRUE(reopened && *reopened);
    EXPECT_EQ((*reopened)->accountID(), user);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(DropboxStoreTest, StoppingLeavesTheAccountLinkedAndTheStoreNoLongerConnected) {
    ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kDropbox, kind_);
    ASSERT_TRUE(link());
    const auto user = *DropboxLinkingUtil::linkedUserID();
    std::shared_ptr<ContextObject> opened;
    ContextObjectFactory::fileContextDropboxWithAccountID(user, [&](std::shared_ptr<ContextObject> s) { opened = s; });
    ASSERT_TRUE(settleUntil([&] { return opened != nullptr; }));
    // Connected as the start-up launch leaves it: registered and following the app folder.
    opened->registerContext();
    opened->setIsConnectedToRemoteServer(true);
    platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(user), DropBoxContextObject::kLastIDLinkedKey);

    DropboxLinkingUtil::stopDropboxContext();
    EXPECT_FALSE(opened->isConnectedToRemoteServer());
    EXPECT_TRUE(platform::NSUserDefaults::standardUserDefaults()->objectForKey(DropBoxContextObject::kLastIDLinkedKey).isNull());
    EXPECT_TRUE(DropboxLinkingUtil::isAppCurrentlyLinkedToDropbox());
}

TEST_F(DropboxStoreTest, AFullAccountKeepsTheUploadUntilSpaceIsBack) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    auto accounts = platform::DropboxAccounts::open(platform::DeviceFolder::cloud());
    ASSERT_TRUE(accounts->setQuotaBytes(*DropboxLinkingUtil::linkedUserID(), 3));
    const auto file = local("RootUserDocument/c_AB/i_CD/file");
    writeText(file, "too large");
    store_->sendSyncModificationAtURL(file);
    auto hub = CoordinationManager::sharedInstance(store_);
    ASSERT_TRUE(settleUntil([&] { return hub->failedUploads().count(file.string()) == 1; }));
    EXPECT_FALSE(other().fileInfoForPath(dbx("/RootUserDocument/c_AB/i_CD/file")));

    ASSERT_TRUE(accounts->setQuotaBytes(*DropboxLinkingUtil::linkedUserID(), 1 << 20));
    ASSERT_TRUE(fullSync());
    EXPECT_EQ(otherReads("/RootUserDocument/c_AB/i_CD/file"), "too large");
    EXPECT_TRUE(hub->failedUploads().empty());
}

TEST_F(DropboxStoreTest, AStoreThatIsNotTheLinkedOneSynchronisesNothing) {
    ASSERT_TRUE(link());
    auto store = std::static_pointer_cast<DropBoxContextObject>(kind_->contextWithName("DropboxOTHER"));
    store->setAccountID(std::string("123"));
    std::optional<bool> done;
    std::optional<platform::Error> error;
    store->startFullSynchronizationWithHandler(nullptr, [&](bool ok, std::optional<platform::Error> e) {
        done = ok;
        error = e;
    });
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_TRUE(error);
}

// Two device folders on one account, this process being one device at a
// time: A makes two items, B joins and receives them, B deletes one (with
// its network on, or off and then launched again offline before the network
// comes back). The deletion reaches the app folder, A loses the item at its
// next launch, and through the relaunches of both it stays gone.
struct JoinedDeletion {
    const char* name;
    bool offline;
};

void PrintTo(const JoinedDeletion& deletion, std::ostream* out) { *out << deletion.name; }

class DropboxJoinedDeletionTest : public DropboxStoreTest, public ::testing::WithParamInterface<JoinedDeletion> {};

TEST_P(DropboxJoinedDeletionTest, AnItemDeletedOnTheJoinedDeviceLeavesEveryDeviceForGood) {
    const fs::path a = root() / "device-a";
    const fs::path b = root() / "device-b";
    const std::string kept = "RootUserDocument/c_CA/i_KEPT";
    const std::string deleted = "RootUserDocument/c_CA/i_GONE";
    ASSERT_TRUE(link());
    ASSERT_TRUE(launchDevice(a, true));
    editHere(local("RootUserDocument/c_CA/category-info.plist"), "category");
    editHere(local(kept + "/item-info.plist"), "kept");
    editHere(local(deleted + "/item-info.plist"), "deleted");
    ASSERT_TRUE(settleUntil([&] { return otherReads("/" + deleted + "/item-info.plist") == "deleted"; }));

    ASSERT_TRUE(launchDevice(b, true));
    ASSERT_EQ(contentOf(local(deleted + "/item-info.plist")), "deleted");
    if (GetParam().offline) platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    // As an item's deletion removes its folder.
    std::optional<bool> removed;
    store_->removeFile(local(deleted), [&](bool ok) { removed = ok; });
    ASSERT_EQ(removed, true);
    if (GetParam().offline) {
        ASSERT_TRUE(launchDevice(b));
        EXPECT_FALSE(fs::exists(local(deleted)));
        platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    }
    // Waits for the deletion to reach the app folder: without it nothing below proves anything.
    ASSERT_TRUE(settleUntil([&] { return goneFromTheAppFolder("/" + deleted); }));

    for (const auto& device : {a, b, a, b}) {
        ASSERT_TRUE(launchDevice(device)) << device;
        EXPECT_FALSE(fs::exists(local(deleted))) << device;
        EXPECT_EQ(contentOf(local(kept + "/item-info.plist")), "kept") << device;
        EXPECT_TRUE(goneFromTheAppFolder("/" + deleted)) << device;
    }
}

INSTANTIATE_TEST_SUITE_P(Dropbox, DropboxJoinedDeletionTest,
                         ::testing::Values(JoinedDeletion{"Online", false}, JoinedDeletion{"OfflineThenRelaunched", true}),
                         [](const ::testing::TestParamInfo<JoinedDeletion>& info) { return std::string(info.param.name); });

// The other device deletes a category while this one, offline, made an item
// in it: the item, never sent, is not lost; the category comes back with it.
TEST_F(DropboxStoreTest, AnItemMadeOfflineInACategoryDeletedElsewhereIsKept) {
    ASSERT_TRUE(link());
    ASSERT_TRUE(launchDevice(root() / "device-a", true));
    editHere(local("RootUserDocument/c_CA/i_OLD/item-info.plist"), "old");
    ASSERT_TRUE(settleUntil([&] { return otherReads("/RootUserDocument/c_CA/i_OLD/item-info.plist") == "old"; }));
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    ASSERT_TRUE(launchDevice(root() / "device-a"));
    editHere(local("RootUserDocument/c_CA/i_NEW/item-info.plist"), "made offline");
    CoordinationManager::logOut(store_);
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    ASSERT_TRUE(other().deletePath(dbx("/RootUserDocument/c_CA")));

    ASSERT_TRUE(launchDevice(root() / "device-a"));
    EXPECT_EQ(contentOf(local("RootUserDocument/c_CA/i_NEW/item-info.plist")), "made offline");
    EXPECT_EQ(otherReads("/RootUserDocument/c_CA/i_NEW/item-info.plist"), "made offline");
}

// The other device deletes an item while this one runs: its file leaves at
// once, and the folder left empty is not sent back at the next launch.
TEST_F(DropboxStoreTest, AnItemDeletedElsewhereWhileThisDeviceRunsIsNotSentBack) {
    ASSERT_TRUE(link());
    ASSERT_TRUE(launchDevice(root() / "device-a", true));
    editHere(local("RootUserDocument/c_CA/i_GONE/item-info.plist"), "item");
    ASSERT_TRUE(settleUntil([&] {
        auto hub = CoordinationManager::sharedInstance(store_);
        return hub->pathService()->getObserverForPath("/RootUserDocument/c_CA/i_GONE/item-info.plist") != nullptr;
    }));
    ASSERT_TRUE(other().deletePath(dbx("/RootUserDocument/c_CA/i_GONE")));
    ASSERT_TRUE(settleUntil([&] { return !fs::exists(local("RootUserDocument/c_CA/i_GONE/item-info.plist")); }));

    ASSERT_TRUE(launchDevice(root() / "device-a"));
    EXPECT_FALSE(fs::exists(local("RootUserDocument/c_CA/i_GONE")));
    EXPECT_TRUE(goneFromTheAppFolder("/RootUserDocument/c_CA/i_GONE"));
}

// A device launched with its network off connects at once on its local copy
// (no wait for the client), and its synchronisation follows once the network
// is back.
TEST_F(DropboxStoreTest, ADeviceLaunchedOfflineConnectsAtOnceAndSynchronisesWhenTheNetworkReturns) {
    ASSERT_TRUE(link());
    ASSERT_TRUE(otherWrites("/RootUserDocument/c_CA/i_EL/item-info.plist", "written there"));
    platform::Reachability::setDeviceStatus(platform::NetworkStatus::NotReachable);
    const auto user = *DropboxLinkingUtil::linkedUserID();
    store_ = std::static_pointer_cast<DropBoxContextObject>(
        kind_->contextWithName(std::string(ContextObject::kDropboxKindName) + user));
    store_->setDirectoryPath(root() / "store");
    store_->updateAllPathDependingOnContextDirectoryPath();
    fs::create_directories(store_->contextInfoDirectoryPath());
    store_->setAccountID(user);
    std::optional<bool> connected;
    store_->connectedToRemoteSpecifixWithCompletion([&](bool ok) { connected = ok; });
    ASSERT_EQ(connected, true);
    store_->setIsConnectedToRemoteServer(true);
    ASSERT_TRUE(fullSync());
    editHere(local("RootUserDocument/c_CA/i_HE/item-info.plist"), "made here offline");

    platform::Reachability::setDeviceStatus(platform::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(settleUntil([&] { return contentOf(local("RootUserDocument/c_CA/i_EL/item-info.plist")) == "written there"; }));
    EXPECT_TRUE(settleUntil([&] { return otherReads("/RootUserDocument/c_CA/i_HE/item-info.plist") == "made here offline"; }));
}

// A removal of a folder of the store waits for the transfer writing into it
// to end: a download still writing there would leave the folder in place
// (and its removal reported as failed).
TEST_F(DropboxStoreTest, AFolderIsRemovedOnlyOnceTheTransferWritingIntoItHasEnded) {
    ASSERT_TRUE(connectStore());
    ASSERT_TRUE(fullSync());
    const auto folder = local("RootUserDocument/c_RM");
    writeText(folder / "category-info.plist", "category");
    auto hub = CoordinationManager::sharedInstance(store_);
    ASSERT_TRUE(hub);

    // The hub's writer, held in the middle of its event: it has begun
    // writing into the folder and goes on once a removal is asked for.
    struct HeldWriter : CoordinationConsumer {
        std::weak_ptr<CoordinationManager> hub;
        fs::path folder;
        std::atomic<bool> started{false}, done{false};
        void onNotifyEvent(int, const std::shared_ptr<VqFileInfo>&) override {
            writeText(folder / "first-part", "1");
            started = true;
            const auto bound = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPumpTimeoutSeconds);
            for (auto held = hub.lock(); held && held->removalsWaiting() == 0;) {
                if (std::chrono::steady_clock::now() > bound) break;
                std::this_thread::yield();
            }
            writeText(folder / "second-part", "2");
            done = true;
        }
    };
    auto writer = std::make_shared<HeldWriter>();
    writer->hub = hub;
    writer->folder = folder;
    const auto remoteConsumers = hub->getConsumersForSystem(CoordinationSystemRemote);
    for (const auto& consumer : remoteConsumers) hub->removeRemoteconsumer(consumer);
    hub->addRemoteconsumer(writer);
    hub->queue()->async([hub, folder] {
        hub->notifySystem(CoordinationSystemRemote, CoordinationEventCreate,
                          std::make_shared<LocalFileInfo>(folder / "first-part"));
    });
    ASSERT_TRUE(settleUntil([&] { return writer->started.load(); }));

    std::optional<bool> removed;
    store_->removeFile(folder, [&](bool ok) { removed = ok; });
    ASSERT_TRUE(settleUntil([&] { return writer->done.load() && removed.has_value(); }));
    hub->removeRemoteconsumer(writer);
    for (const auto& consumer : remoteConsumers) hub->addRemoteconsumer(consumer);
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace kestrin::test
