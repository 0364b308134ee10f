/*
 * Runs a sender and a recipient against a live backend, with fakes for the package, the alerts and
 * the final move, and checks the stored record, the mails, the notifications and the alerts. A
 * send leaves mails whose link, given to handle, makes the share pending; importItemWithPassword
 * restores the package and importInCategory then moves the items, after which the import is
 * recorded. Notifications and alerts pile up in shared lists, so a test clears them before a step
 * whose outcome could be mistaken for an earlier one. Tests of wrong keys use a virtual clock for
 * the waits between attempts.
 */
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/BackendError.h"
#include "items/CategoryInteractionController.h"
#include "platform/backend/BackendQuery.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/Settling.h"
#include "platform/foundation/Clock.h"
#include "platform/backend/BackendRequest.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "sharing/SharingItems.h"
#include "tests/backend-server/BackendDeviceTest.h"
#include "tests/sharing/ShareRecords.h"
#include "tests/sharing/SharingFakes.h"

namespace kestrin::test {
namespace {

// The notifications the fixture listens to. A name left out here would make waitFor time out and
// would let a check that it was not posted pass for no reason.
const char* kNames[] = {SharingItems::kItemsSuccessfullyShared,        SharingItems::kErrorWhileSharingItems,
                        SharingItems::kDismissSharing,                 SharingItems::kSharingItemsSuccessfullyImported,
                        SharingItems::kWrongPasswordSharingItems,      SharingItems::kErrorWhileImportingSharingItems,
                        kRefreshDBNotification,                      SharingItems::kCategoryChanged,
                        SharingItems::kPopupMenuToDismiss};

// A sender and a recipient device (two services) over one running backend.
class SharingItemsTest : public BackendDeviceTest {
protected:
    void SetUp() override {
        BackendDeviceTest::SetUp();
        // A fatal failure in the base's SetUp ends that function but not this one, so it has to be
        // asked for before anything relies on the backend.
        if (HasFatalFailure()) return;
        std::filesystem::create_directories(root() / "staging");
        packages_ = std::make_shared<FakeSharingPackages>(root() / "staging");
        // Both devices get the same fakes, so the counts of restores and moves and the list of
        // alerts cover the two together.
        sender_ = std::make_unique<SharingItems>(SharingItems::Services{packages_, details_, alerts_, mover_});
        recipient_ = std::make_unique<SharingItems>(SharingItems::Services{packages_, details_, alerts_, mover_});
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setObject(platform::Value("Ann"), SharingItems::kSenderNameKey);
        defaults->setObject(platform::Value("ann@example.com"), SharingItems::kSenderMailKey);
        defaults->setInteger(1, SharingItems::kSecurityLevelKey);
        for (const char* name : kNames) {
            observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& note) {
                    posted_.push_back(note.name);
                    // The object is read as a string for this one name, and the string is copied
                    // while the notification is being delivered.
                    if (note.name == SharingItems::kItemsSuccessfullyShared && note.object)
                        sharedKey_ = *static_cast<const std::string*>(note.object);
                }));
        }
    }
    void TearDown() override {
        // The observers' callbacks write to this fixture, so they are let go first, ahead of the
        // services and the base's own teardown.
        observers_.clear();
        sender_.reset();
        recipient_.reset();
        BackendDeviceTest::TearDown();
    }

    // Looks through everything posted since the last clear; how often or in what order a name came
    // makes no difference.
    bool wasPosted(const std::string& name) const {
        return std::find(posted_.begin(), posted_.end(), name) != posted_.end();
    }
    bool waitFor(const std::string& name) {
        return settleUntil([&] { return wasPosted(name); });
    }

    // Sends to the recipients; the progress reported.
    std::vector<double> send(const std::vector<std::string>& mails) {
        std::vector<double> progress;
        // The empty second argument is the list of items, which is why the subject checked later
        // speaks of 0 items.
        sender_->sendWithValidMail(mails, {}, "123456",
                                   "<a href=\"kestrin://sharing/import?objectId=<objectId>&mail=<mail>\">Open</a>",
                                   [&](double value) { progress.push_back(value); });
        // An alert ends the wait as well, so a failed send returns without running into the
        // timeout. The caller has to check which of the two happened.
        EXPECT_TRUE(settleUntil([&] { return wasPosted(SharingItems::kItemsSuccessfullyShared) || !alerts_->shown.empty(); }));
        return progress;
    }
    // The sharing link of a mail in the outbox.
    std::string linkInMail(const std::string& objectId, int index) {
        // The index is the recipient's place in the list given to send: the first mail of share X
        // is X-0.eml.
        const auto path = platform::DeviceFolder::cloud() / "backend" / "outbox" /
                          (objectId + "-" + std::to_string(index) + ".eml");
        const auto bytes = platform::NSFileManager::contentsAtPath(path);
        if (!bytes) return {};
        const std::string text(bytes->begin(), bytes->end());
        std::smatch match;
        // The link ends at the quote that closes the href, so the match includes the whole query.
        static const std::regex link("kestrin://sharing/import\\?[^\"]*");
        return std::regex_search(text, match, link) ? match.str() : std::string();
    }
    bool recordBecomes(const std::string& id, const std::function<bool(const platform::BackendObject&)>& condition) {
        return shareRecordBecomes(id, condition);
    }
    std::shared_ptr<platform::BackendObject> fetch(const std::string& id) { return fetchShareRecord(id); }
    // Imports the pending share with the key; the progress reported.
    std::vector<double> import(SharingItems& service, const std::string& key, const char* outcome) {
        // Without this, a notification from an earlier import would satisfy the wait below at
        // once, before the new import has answered.
        posted_.clear();
        std::vector<double> progress;
        // The callback writes to a local vector, so the wait for the outcome has to come before
        // the return.
        service.importItemWithPassword(key, [&](double value) { progress.push_back(value); });
        EXPECT_TRUE(waitFor(outcome)) << outcome;
        return progress;
    }
    // The identifier of the one share saved so far, read from its link.
    std::string sharedObjectId() {
        const auto names = platform::NSFileManager::contentsOfDirectoryAtPath(platform::DeviceFolder::cloud() /
                                                                             "backend" / "outbox");
        if (!names || names->empty()) return {};
        // The file name Ab12Cd34Ef-0.eml gives Ab12Cd34Ef. With several recipients any of the
        // mails will do, as they carry the same identifier, but a second share would make the
        // answer ambiguous.
        return names->front().substr(0, names->front().find('-'));
    }

    // A share sent to Bob and pending on the recipient's device, from here on
    // the virtual clock; its identifier.
    std::string shareWithBobOnTheVirtualClock() {
        // The send finishes before the clock is switched, so the virtual time serves the
        // recipient's attempts alone.
        send({"bob@example.com"});
        const std::string id = sharedObjectId();
        platform::Clock::useVirtual();
        recipient_->handle(linkInMail(id, 0), nullptr);
        return id;
    }

    std::shared_ptr<FakeSharingPackages> packages_;
    std::shared_ptr<FakeSendDetails> details_ = std::make_shared<FakeSendDetails>();
    std::shared_ptr<FakeSharingAlerts> alerts_ = std::make_shared<FakeSharingAlerts>();
    std::shared_ptr<FakeImportMover> mover_ = std::make_shared<FakeImportMover>();
    std::unique_ptr<SharingItems> sender_;
    std::unique_ptr<SharingItems> recipient_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    // The names in the order they came, with repeats, from either device.
    std::vector<std::string> posted_;
    std::string sharedKey_;
};

// Follows one send from its progress to the mails and then reads the record twice: as a recipient
// may fetch it and as the backend stores it.
TEST_F(SharingItemsTest, ASendUploadsTheRecordAndMailsEveryRecipientWithGrowingProgress) {
    const auto progress = send({"bob@example.com", "carol@example.com"});
    ASSERT_TRUE(wasPosted(SharingItems::kItemsSuccessfullyShared)) << (alerts_->shown.empty() ? "" : alerts_->shown[0].message);
    EXPECT_EQ(sharedKey_, "123456");
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The marks are compared exactly, so they have to be reported as these very values and not as
    // sums that merely come close.
    for (double mark : {0.5, 0.9, 1.0}) EXPECT_NE(std::find(progress.begin(), progress.end(), mark), progress.end()) << mark;
    EXPECT_EQ(progress.back(), 1.0);

    const std::string id = sharedObjectId();
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(linkInMail(id, 0), "kestrin://sharing/import?objectId=" + id + "&mail=bob@example.com");
    EXPECT_EQ(linkInMail(id, 1), "kestrin://sharing/import?objectId=" + id + "&mail=carol@example.com");
    const auto record = fetch(id);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->objectForKey("receiversMails"), nlohmann::json({"bob@example.com", "carol@example.com"}));
    EXPECT_EQ(record->objectForKey("salt").get<std::string>().size(), 36u);
    EXPECT_EQ(record->objectForKey("autoDestruct"), true);
    ASSERT_TRUE(record->fileForKey("vqis"));
    EXPECT_EQ(record->fileForKey("vqis")->name(), "items.vqis");
    EXPECT_EQ(record->objectForKey("security"), 1);
    // The period of the fake details, in minutes: 24 hours of 60 minutes are 1440.
    EXPECT_EQ(record->objectForKey("timeToLive"), 1440);
    EXPECT_EQ(record->objectForKey("displayLifetime"), "24 hours");
    // The sender's keys are stored, but only the sender's write secret fetches them.
    const auto stored = storedShareRecord(id);
    // The defaults given to value differ from what is expected, so a field missing from the stored
    // record fails the check.
    EXPECT_EQ(stored.value("listOfItems", ""), "/9j/4AAQSkZJRg==");
    EXPECT_EQ(stored.value("senderMail", ""), "ann@example.com");
    EXPECT_EQ(stored.value("senderName", ""), "Ann");
    EXPECT_EQ(stored.value("notifySender", false), true);
    EXPECT_EQ(stored.value("subject", ""), "Ann wants to securely share 0 items with you");
    EXPECT_EQ(stored.value("language", "").size(), 10u);
    // These fields may be in the stored record, but a fetch without the sender's secret must not
    // return them.
    for (const char* key : {"listOfItems", "senderMail", "senderName", "senderMessage", "subject", "language"})
        EXPECT_TRUE(record->objectForKey(key).is_null()) << key;
    // The field stays absent until a first recipient's import is recorded.
    EXPECT_TRUE(record->objectForKey("alreadySent").is_null());
}

TEST_F(SharingItemsTest, AFailedPackageEndsTheSendBeforeAnyBackendCall) {
    packages_->failBuild = true;
    const auto progress = send({"bob@example.com"});
    ASSERT_EQ(alerts_->shown.size(), 1u);
    EXPECT_EQ(alerts_->shown[0].title, "Error while sharing your items");
    EXPECT_EQ(alerts_->shown[0].message, "Unexpected Error while creating an archive of the items");
    EXPECT_TRUE(wasPosted(SharingItems::kDismissSharing));
    EXPECT_TRUE(wasPosted(SharingItems::kPopupMenuToDismiss));
    // The fake reports 1.0 even for a build that fails, so this holds only if the send fits the
    // package's own progress into the first half of the whole.
    EXPECT_LE(*std::max_element(progress.begin(), progress.end()), 0.5);
    // The folder may not exist when nothing was ever uploaded, so no listing and an empty one both
    // mean that no file arrived.
    const auto files = platform::NSFileManager::contentsOfDirectoryAtPath(platform::DeviceFolder::cloud() / "backend" / "files");
    EXPECT_TRUE(!files || files->empty());
    // The sharing screen and the menu are dismissed by now, while the error notification is looked
    // for after the alert is closed, which the fake leaves to the test.
    alerts_->shown[0].closed();
    EXPECT_TRUE(wasPosted(SharingItems::kErrorWhileSharingItems));
    // The import has an error notification of its own, and a failed send must not post it.
    EXPECT_FALSE(wasPosted(SharingItems::kErrorWhileImportingSharingItems));
}

// A package over the service's file bound (sparse) is refused before it is
// read: the alert says which file and why, and nothing reaches the backend.
TEST_F(SharingItemsTest, APackageOverTheServicesBoundIsRefusedUnreadAndNothingIsSent) {
    // One byte over the bound, the smallest size that has to be refused. The build itself
    // succeeds, so the refusal comes from the step that would read the file.
    packages_->packageSize = platform::BackendRequest::kMaxFileBytes + 1;
    send({"bob@example.com"});
    ASSERT_EQ(alerts_->shown.size(), 1u);
    EXPECT_EQ(alerts_->shown[0].title, "Error while sharing your items");
    // The file name comes from the fake and the folder name from SetUp, where staging was created.
    EXPECT_EQ(alerts_->shown[0].message, "The file items.vqis of the folder staging is too large (" +
                                             std::to_string(platform::BackendRequest::kMaxFileBytes + 1) +
                                             " bytes, at most " +
                                             std::to_string(platform::BackendRequest::kMaxFileBytes) +
                                             "): it was refused");
    EXPECT_TRUE(wasPosted(SharingItems::kDismissSharing));
    const auto backend = platform::DeviceFolder::cloud() / "backend";
    // Checks the uploads and the mails, since a mail without its package would lead the recipient
    // to nothing.
    for (const char* folder : {"files", "outbox"}) {
        const auto names = platform::NSFileManager::contentsOfDirectoryAtPath(backend / folder);
        EXPECT_TRUE(!names || names->empty()) << folder;
    }
}

// A package the reader refused (a file over its bound) is said so once, in
// the import's alert, and never taken for a wrong access key; the import
// screen closes once the alert is read.
TEST_F(SharingItemsTest, ARefusedPackageShowsOnlyTheRefusal) {
    send({"bob@example.com"});
    const std::string id = sharedObjectId();
    ASSERT_FALSE(id.empty());
    // The fake passes this text on as it is, so the alert has to show the same string with nothing
    // added.
    const std::string refusal = "The file notes.plist of the item X is too large (16777217 bytes, at most 16777216): it was refused";
    packages_->refusal = refusal;
    recipient_->handle(linkInMail(id, 0), nullptr);
    // Cleared so that the alert and notifications checked below can come from this import alone.
    alerts_->shown.clear();
    posted_.clear();
    recipient_->importItemWithPassword("123456", [](double) {});
    ASSERT_TRUE(settleUntil([&] { return !alerts_->shown.empty(); }));
    // The key is right, so the backend hands over the package and it reaches the restore, once and
    // without a second try.
    EXPECT_EQ(packages_->restores, 1);
    ASSERT_EQ(alerts_->shown.size(), 1u);
    EXPECT_EQ(alerts_->shown[0].title, "Unable to import the shared Items");
    EXPECT_EQ(alerts_->shown[0].message, refusal);
    // The restore answers false here just as for a wrong key; the reason that comes with it has to
    // decide which outcome is reported.
    EXPECT_FALSE(wasPosted(SharingItems::kWrongPasswordSharingItems));
    EXPECT_FALSE(wasPosted(SharingItems::kSharingItemsSuccessfullyImported));
    alerts_->shown[0].closed();
    EXPECT_TRUE(wasPosted(SharingItems::kErrorWhileImportingSharingItems));
    // The items are moved by a separate call after a successful import, and nothing was restored
    // here to move.
    EXPECT_EQ(mover_->moves, 0);
}

// Bob tries a wrong key and then imports; Carol's first move fails and her second works. The
// package has to outlast Bob's import and Carol's failure and go once both recipients are
// recorded.
TEST_F(SharingItemsTest, EachRecipientImportsAndThePackageGoesAfterTheLastMove) {
    send({"bob@example.com", "carol@example.com"});
    const std::string id = sharedObjectId();
    ASSERT_FALSE(id.empty());

    // Bob: a wrong key leaves the share pending, the right one restores it.
    bool pending = false;
    // The answer is checked straight after the call, without settling, so handle has to give it
    // before returning.
    recipient_->handle(linkInMail(id, 0), [&](bool answer) { pending = answer; });
    ASSERT_TRUE(pending);
    import(*recipient_, "000000", SharingItems::kWrongPasswordSharingItems);
    // The pending share survives a wrong key, so the next attempt needs no new link.
    EXPECT_TRUE(recipient_->hasPendingShare());
    EXPECT_TRUE(recipient_->keptSenderRequestObject());
    const auto progress = import(*recipient_, "123456", SharingItems::kSharingItemsSuccessfullyImported);
    EXPECT_EQ(packages_->restoredPayload, packages_->payload);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.9), progress.end());
    EXPECT_EQ(progress.back(), 1.0);
    // Nothing is recorded until the items are in a category.
    EXPECT_TRUE(fetch(id)->objectForKey("alreadySent").is_null());
    // The fake mover ignores the category, so none is needed here.
    recipient_->importInCategory(nullptr);
    ASSERT_TRUE(waitFor(SharingItems::kCategoryChanged));
    EXPECT_TRUE(wasPosted(kRefreshDBNotification));
    // A finished move also clears the pending share and its access key, and the next import has to
    // start from a link again.
    EXPECT_FALSE(recipient_->hasPendingShare());
    EXPECT_FALSE(recipient_->itemSharedPIN());

    // Carol: a failed move destroys nothing and keeps the share for another try.
    recipient_->handle(linkInMail(id, 1), nullptr);
    import(*recipient_, "123456", SharingItems::kSharingItemsSuccessfullyImported);
    // Set before the call below, because the fake copies the switch when the move is asked for.
    mover_->succeed = false;
    posted_.clear();
    recipient_->importInCategory(nullptr);
    // The count goes on from Bob's move, so 2 means that Carol's failing move has been asked for.
    ASSERT_TRUE(settleUntil([&] { return mover_->moves == 2; }));
    ASSERT_TRUE(recordBecomes(id, [](const auto& record) { return !record.objectForKey("alreadySent").is_null(); }));
    // Bob's import is recorded and Carol's is not, as her items never reached a category; the
    // package must therefore still be there for her.
    EXPECT_EQ(fetch(id)->objectForKey("alreadySent"), nlohmann::json({"bob@example.com"}));
    EXPECT_TRUE(fetch(id)->fileForKey("vqis"));
    EXPECT_TRUE(recipient_->hasPendingShare());
    EXPECT_FALSE(wasPosted(SharingItems::kCategoryChanged));

    mover_->succeed = true;
    // Tried again without a new link or key: the items restored before the failed move are still
    // at hand.
    recipient_->importInCategory(nullptr);
    ASSERT_TRUE(waitFor(SharingItems::kCategoryChanged));
    // With both recipients recorded the package file goes, while the record itself stays and can
    // still be read.
    ASSERT_TRUE(recordBecomes(id, [](const auto& record) { return !record.fileForKey("vqis"); }));
    EXPECT_EQ(storedShareRecord(id).value("subject", ""), "Ann wants to securely share 0 items with you");

    // A third import stops at the missing package, before any download.
    const int restores = packages_->restores;
    // The link still opens, since handle does not ask the backend; the missing package shows up at
    // the import.
    recipient_->handle(linkInMail(id, 0), nullptr);
    posted_.clear();
    recipient_->importItemWithPassword("123456", [](double) {});
    ASSERT_TRUE(settleUntil([&] { return wasPosted(SharingItems::kPopupMenuToDismiss); }));
    // The list of alerts is not cleared in this test, so the newest one is at the end.
    EXPECT_EQ(alerts_->shown.back().title, "Unable to import the shared Items");
    EXPECT_EQ(alerts_->shown.back().message,
              "Items have already been downloaded or were destructed and are not available anymore.");
    EXPECT_EQ(packages_->restores, restores);
    alerts_->shown.back().closed();
    EXPECT_TRUE(wasPosted(SharingItems::kErrorWhileImportingSharingItems));
}

// The wait is 2 to the power of n-1 seconds: 5 wrong keys give 16, while 6 would give 32 and are
// held at 30. Zero or fewer wrong keys cost no wait, and 1000 shows that the cap holds where
// doubling an integer would overflow.
TEST(SharingItemsWaitTest, TheWaitBeforeAKeyDoublesAfterEachWrongKeyUpToThirtySeconds) {
    const std::vector<std::pair<int, double>> cases = {{-1, 0}, {0, 0}, {1, 1},  {2, 2},  {3, 4},
                                                       {4, 8},  {5, 16}, {6, 30}, {7, 30}, {1000, 30}};
    for (const auto& [wrongKeys, wait] : cases) EXPECT_EQ(SharingItems::waitBeforeKeyAttempt(wrongKeys), wait) << wrongKeys;
}

// The recipient's attempts on the virtual clock: the backend refuses a wrong
// key's proof before any byte of the package leaves it, and says how many
// more it takes; each next attempt waits before its proof goes.
TEST_F(SharingItemsTest, WrongKeysWaitLongerEachTimeAndTheRightKeyStillImports) {
    const std::string id = shareWithBobOnTheVirtualClock();
    ASSERT_FALSE(id.empty());
    EXPECT_FALSE(recipient_->wrongKeysLeft());
    import(*recipient_, "000000", SharingItems::kWrongPasswordSharingItems);
    // One wrong key leaves 4, so a share takes 5 in all. Before the first attempt the number is
    // unknown, not 5.
    EXPECT_EQ(recipient_->wrongKeysLeft(), 4);
    EXPECT_EQ(packages_->restores, 0) << "a wrong key's proof gets no package";

    // One attempt after the first wrong key: the seconds it has to wait, its outcome and the
    // number of wrong keys left afterwards.
    struct Attempt {
        const char* key;
        double wait;
        const char* outcome;
        std::optional<int> left;
    };
    // The waits follow the wrong keys so far: 1 second after one, 2 after two. The right key uses
    // up none, so the number left stays at 3.
    const std::vector<Attempt> attempts = {
        {"000001", 1, SharingItems::kWrongPasswordSharingItems, 3},
        {"123456", 2, SharingItems::kSharingItemsSuccessfullyImported, 3},
    };
    for (const auto& attempt : attempts) {
        SCOPED_TRACE(attempt.key);
        posted_.clear();
        recipient_->importItemWithPassword(attempt.key, [](double) {});
        std::string due;
        // Lets the attempt get as far as its wait, so that the clock moved next acts on a timer
        // that is already set.
        ASSERT_TRUE(platform::Settling::settle(kPumpTimeoutSeconds, &due)) << due;
        // Stops just short of the wait: for 2 seconds the clock moves 1.99, nothing may happen,
        // and the last 0.01 lets the proof go.
        platform::MainRunLoop::advanceVirtualClock(attempt.wait - 0.01);
        ASSERT_TRUE(platform::Settling::settle(kPumpTimeoutSeconds, &due)) << due;
        EXPECT_TRUE(posted_.empty()) << "nothing is sent before the wait is over";
        platform::MainRunLoop::advanceVirtualClock(0.01);
        EXPECT_TRUE(waitFor(attempt.outcome));
        // Compared after the outcome has been posted, since the number left comes with the
        // backend's answer.
        EXPECT_EQ(recipient_->wrongKeysLeft(), attempt.left);
    }
    EXPECT_EQ(packages_->restoredPayload, packages_->payload);
    // The right key's proof also records the import and destroys the package.
    recipient_->importInCategory(nullptr);
    ASSERT_TRUE(waitFor(SharingItems::kCategoryChanged));
    ASSERT_TRUE(recordBecomes(id, [](const auto& record) { return !record.fileForKey("vqis"); }));
    // The wrong keys tried before leave no trace in the list of recipients served.
    EXPECT_EQ(fetch(id)->objectForKey("alreadySent"), nlohmann::json({"bob@example.com"}));
}

// Uses up the five wrong keys a share takes and then checks that the package is gone for the right
// key as well.
TEST_F(SharingItemsTest, TheWrongKeyThatReachesTheLimitDestroysTheShareAndSaysSo) {
    const std::string id = shareWithBobOnTheVirtualClock();
    ASSERT_FALSE(id.empty());
    // Four wrong keys are answered as such, counting down to 1. By the table above they wait 0, 1,
    // 2 and 4 virtual seconds.
    for (const std::optional<int> left : {4, 3, 2, 1}) {
        posted_.clear();
        recipient_->importItemWithPassword("000000", [](double) {});
        ASSERT_TRUE(settleUntil([&] { return wasPosted(SharingItems::kWrongPasswordSharingItems); },
                                kPumpTimeoutSeconds, 0.5));
        EXPECT_EQ(recipient_->wrongKeysLeft(), left);
    }
    alerts_->shown.clear();
    posted_.clear();
    // The fifth wrong key, after a wait of 8 virtual seconds.
    recipient_->importItemWithPassword("000000", [](double) {});
    ASSERT_TRUE(settleUntil([&] { return !alerts_->shown.empty(); }, kPumpTimeoutSeconds, 0.5));
    EXPECT_EQ(alerts_->shown[0].title, "Unable to import the shared Items");
    EXPECT_EQ(alerts_->shown[0].message, "The shared items were destroyed after too many wrong access keys.");
    // The last wrong key is reported as the end of the share and not as a wrong key, which would
    // invite another try.
    EXPECT_FALSE(wasPosted(SharingItems::kWrongPasswordSharingItems));
    alerts_->shown[0].closed();
    EXPECT_TRUE(wasPosted(SharingItems::kErrorWhileImportingSharingItems));
    // The record can still be fetched; it is the package file that was destroyed.
    EXPECT_FALSE(fetch(id)->fileForKey("vqis"));
    // Even the right key finds nothing to import any more.
    alerts_->shown.clear();
    recipient_->importItemWithPassword("123456", [](double) {});
    ASSERT_TRUE(settleUntil([&] { return !alerts_->shown.empty(); }, kPumpTimeoutSeconds, 0.5));
    EXPECT_EQ(alerts_->shown[0].message, SharingItems::kNotAvailableMessage);
    // No attempt got as far as a restore: the wrong proofs were refused by the backend and the
    // right key came too late.
    EXPECT_EQ(packages_->restores, 0);
}

// Each device works from a state in which the other has not imported yet. Were the list of served
// recipients written back from such a copy, one import would overwrite the other and the package
// would stay.
TEST_F(SharingItemsTest, RecipientsImportingAtOnceFromShareCopiesFetchedBeforeEitherLeaveNoPackage) {
    send({"bob@example.com", "carol@example.com"});
    const std::string id = sharedObjectId();
    ASSERT_FALSE(id.empty());
    // Carol's device: both devices open their link before either has imported.
    SharingItems carols(SharingItems::Services{packages_, details_, alerts_, mover_});
    bool bobPending = false;
    bool carolPending = false;
    recipient_->handle(linkInMail(id, 0), [&](bool answer) { bobPending = answer; });
    carols.handle(linkInMail(id, 1), [&](bool answer) { carolPending = answer; });
    // Both links are open before the first import starts, which is what the case depends on.
    ASSERT_TRUE(settleUntil([&] { return bobPending && carolPending; }));
    import(*recipient_, "123456", SharingItems::kSharingItemsSuccessfullyImported);
    import(carols, "123456", SharingItems::kSharingItemsSuccessfullyImported);
    // The two moves are started one after the other with no wait between them, so their recordings
    // may overlap.
    recipient_->importInCategory(nullptr);
    carols.importInCategory(nullptr);
    ASSERT_TRUE(settleUntil([&] { return mover_->moves == 2; }));
    ASSERT_TRUE(recordBecomes(id, [](const auto& record) { return !record.fileForKey("vqis"); }));
    // Both recipients have to be listed; the order is left open, as either may be recorded first.
    EXPECT_EQ(fetch(id)->objectForKey("alreadySent").size(), 2u);
}

// Goes through links that lead to no import, each with its own message, and checks that none gets
// as far as a restore.
TEST_F(SharingItemsTest, ImportsStopWithAnAlertForForeignLinksAndEndedShares) {
    send({"bob@example.com"});
    const std::string id = sharedObjectId();
    ASSERT_FALSE(id.empty());
    // The seconds are how far the backend's clock is moved before the link is opened.
    struct Case {
        const char* name;
        std::string link;
        double advanceSeconds;
        std::string message;
    };
    // The expired share comes last because the backend's clock stays advanced, and the cases after
    // it would find the share over. It moves 1441 minutes, one more than the period of 1440.
    const Case cases[] = {
        {"an address the share was not sent to", "kestrin://sharing/import?objectId=" + id + "&mail=eve@example.com", 0,
         SharingItems::kNotARecipientMessage},
        {"the escaped form of a recipient is another address",
         "kestrin://sharing/import?objectId=" + id + "&mail=bob%40example.com", 0, SharingItems::kInvalidLinkMessage},
        {"an identifier that cannot be one", "kestrin://sharing/import?objectId=..%2F&mail=bob@example.com", 0,
         SharingItems::kInvalidLinkMessage},
        {"no such share", "kestrin://sharing/import?objectId=Zz99Zz99Zz&mail=bob@example.com", 0, "Object not found."},
        {"a share past its period", linkInMail(id, 0), 1441 * 60,
         "The shared items are not available anymore: their availability period is over."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.advanceSeconds > 0) {
            ASSERT_TRUE(backend_->advance(c.advanceSeconds));
        }
        // A new service for each case, so that no pending share is carried over from the link
        // before.
        SharingItems service(SharingItems::Services{packages_, details_, alerts_, mover_});
        service.handle(c.link, nullptr);
        // Cleared after the link is opened, so the alert waited for is the one of the import.
        alerts_->shown.clear();
        service.importItemWithPassword("123456", [](double) {});
        ASSERT_TRUE(settleUntil([&] { return !alerts_->shown.empty(); }));
        EXPECT_EQ(alerts_->shown[0].title, "Unable to import the shared Items");
        EXPECT_EQ(alerts_->shown[0].message, c.message);
        // The fake is shared by the cases, so this covers the earlier ones too.
        EXPECT_EQ(packages_->restores, 0);
    }
}

// The check reports a state and leaves alerts to its caller, unlike an import, which shows them
// itself.
TEST_F(SharingItemsTest, TheCheckOfAPendingShareAnswersLaterAndFollowsItsState) {
    send({"bob@example.com"});
    const std::string id = sharedObjectId();
    ASSERT_FALSE(id.empty());
    struct Case {
        const char* name;
        std::string link;
        double advanceSeconds;
        // A share the backend does not know is expected as Unreachable, while one whose period is
        // over is NotAvailable.
        SharingReceiver::ShareCheck expected;
    };
    // The expired share is last here too, since the advanced clock would end the share for the
    // other cases.
    const Case cases[] = {
        {"a share in its period", linkInMail(id, 0), 0, SharingReceiver::ShareCheck::Available},
        {"no such share", "kestrin://sharing/import?objectId=Zz99Zz99Zz&mail=bob@example.com", 0,
         SharingReceiver::ShareCheck::Unreachable},
        {"a share past its period", linkInMail(id, 0), 1441 * 60, SharingReceiver::ShareCheck::NotAvailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.advanceSeconds > 0) {
            ASSERT_TRUE(backend_->advance(c.advanceSeconds));
        }
        SharingItems service(SharingItems::Services{packages_, details_, alerts_, mover_});
        service.handle(c.link, nullptr);
        // Empty until the check calls back, which tells an answer that has not come from one that
        // has.
        std::optional<SharingReceiver::ShareCheck> answer;
        service.checkPendingShare([&](SharingReceiver::ShareCheck check) { answer = check; });
        EXPECT_FALSE(answer) << "the check never answers before it returns";
        // The callback writes to a local of this turn of the loop, so the answer has to arrive
        // before the turn ends.
        ASSERT_TRUE(settleUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.expected);
        EXPECT_TRUE(alerts_->shown.empty()) << "the screens show the check's alerts";
        service.clearPendingShare();
        EXPECT_FALSE(service.hasPendingShare());
    }
}

}  // namespace
}  // namespace kestrin::test
