/*
 * Drives a running backend through the device's client and checks records, files, mails, expiry
 * and error answers. A test builds or saves a share, fetches it back or calls a named function,
 * then reads the outcome and, for files and mails, what lies on disk under the cloud folder. Order
 * matters: a file is uploaded before the save of the record that names it, and a record is saved
 * before its objectId serves in a fetch, a mail or a download. Expiry is reached by moving the
 * service's clock through backend_, which the tests share with their fixture.
 */
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/backend-server/BackendClientTest.h"

namespace kestrin::test {
namespace {

// A device, its cloud folder and the backend serving it.
class BackendServiceTest : public BackendClientTest {};

TEST_F(BackendServiceTest, RecordsGetTheirIdentifierAndCreationFromTheServiceAndKeepThemOnUpdate) {
    auto record = newShare({"bob@example.com"});
    record->setObject("A1B2", "salt");
    // objectId is set like an ordinary field, so the service has to overrule it: the checks below
    // want ten characters, while "forged" has six.
    record->setObject("forged", "objectId");
    ASSERT_TRUE(save(record).succeeded);
    EXPECT_EQ(record->objectId().size(), 10u);
    EXPECT_NE(record->objectId(), "forged");
    // The check is on length alone: 24 characters is what an ISO 8601 UTC time with milliseconds
    // takes, ten for the date, one T, twelve for the time and one Z.
    EXPECT_EQ(record->createdAt().size(), 24u);

    // This fetch passes no credential, so it also shows that reading a record's plain fields needs
    // no write secret.
    auto [fetched, outcome] = fetch(record->objectId());
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(fetched->objectForKey("salt"), "A1B2");
    EXPECT_EQ(fetched->createdAt(), record->createdAt());

    // The sender's copy, fetched with the record's write secret, saves with it.
    fetched = fetch(record->objectId(), record->credential()).first;
    ASSERT_TRUE(fetched);
    fetched->setObject(std::vector<std::string>{"bob@example.com"}, "alreadySent");
    ASSERT_TRUE(save(fetched).succeeded);
    // A fetched object saves onto its own record; a save that made a new record would show here as
    // another identifier.
    EXPECT_EQ(fetched->objectId(), record->objectId());
    // Each check fetches anew, so it sees what the service stored and not what the local copy was
    // given.
    EXPECT_EQ(fetch(record->objectId()).first->objectForKey("alreadySent"), nlohmann::json({"bob@example.com"}));
    EXPECT_EQ(fetch(record->objectId()).first->createdAt(), record->createdAt());

    // The name has ten characters like a real identifier, so the refusal is about a record that is
    // absent, not about a malformed length.
    auto [missing, missingOutcome] = fetch("NoSuchOne1");
    EXPECT_FALSE(missing);
    ASSERT_TRUE(missingOutcome.error);
    EXPECT_EQ(missingOutcome.error->code, platform::kBackendErrorObjectNotFound);
    EXPECT_EQ(message(missingOutcome), "Object not found.");
}

TEST_F(BackendServiceTest, FilesGoUpAndComeBackWholeWithGrowingPercentagesOnTheMainQueue) {
    platform::Bytes package(3 * 1024 * 1024);
    // i * 31 repeats every 256 bytes, and i >> 11 adds one more for each 2 KiB block: byte 0 is 0,
    // byte 2048 is 1. Two blocks swapped within the same 512 KiB would therefore fail the
    // comparison at the end.
    for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    auto file = platform::BackendFile::fileWithName("items.vqis", package);
    const Outcome sent = upload(file);
    ASSERT_TRUE(sent.succeeded) << message(sent);
    EXPECT_TRUE(file->isUploaded());
    EXPECT_TRUE(sent.progressOnMain);
    // back() needs at least one entry, so an upload that reported no progress must stop the test
    // here.
    ASSERT_FALSE(sent.progress.empty());
    // Sorted order allows equal neighbours: a percentage may be reported twice, but it may not
    // fall back.
    EXPECT_TRUE(std::is_sorted(sent.progress.begin(), sent.progress.end()));
    EXPECT_EQ(sent.progress.back(), 100);

    auto record = newShare({"bob@example.com"});
    record->setFile(file, "vqis");
    ASSERT_TRUE(save(record).succeeded);
    // The file is taken from a fresh fetch, so its name and url are those the record holds on the
    // service and not those of the local upload object.
    auto stored = fetch(record->objectId()).first->fileForKey("vqis");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name(), "items.vqis");
    auto [data, received] = download(stored, record->credential());
    ASSERT_TRUE(received.succeeded) << message(received);
    EXPECT_EQ(data, package);
    EXPECT_TRUE(std::is_sorted(received.progress.begin(), received.progress.end()));
    EXPECT_EQ(received.progress.back(), 100);
    // Stored owner-only.
    const auto folder = platform::DeviceFolder::cloud() / "backend" / "files";
    // The url doubles as the file's name in the folder. The mask keeps the nine read, write and
    // execute bits, so the comparison is with mode 0600.
    EXPECT_EQ(std::filesystem::status(folder / stored->url()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BackendServiceTest, ARecordPointsOnlyAtAFileOfItsOwn) {
    auto first = savedShare({"bob@example.com"}, 60);
    auto thief = newShare({"eve@example.com"});
    // The reference is copied whole from a saved share, so the file exists and its url is right;
    // what is left to refuse is that another record holds it.
    thief->setObject(first->objectForKey("vqis"), "vqis");
    const Outcome taken = save(thief);
    EXPECT_FALSE(taken.succeeded);
    EXPECT_EQ(message(taken), "The file of \"vqis\" belongs to another record.");

    auto invented = newShare({"eve@example.com"});
    // The reference has the right shape, but its url is the name of the store's database, which
    // lies one folder above the files. It must be looked up as an upload and found missing.
    invented->setObject({{"__type", "File"}, {"name", "items.vqis"}, {"url", "records.sqlite"}}, "vqis");
    EXPECT_EQ(message(save(invented)), "The file of \"vqis\" does not exist.");
}

TEST_F(BackendServiceTest, MailsGoToTheOutboxOnePerRecipientWithThePlaceholdersFilled) {
    auto share = savedShare({"bob@example.com", "carol+v@example.org"}, 60);
    for (const char* mail : {"bob@example.com", "carol+v@example.org"}) {
        EXPECT_TRUE(
            call("sendMailsToReceivers", {{"mail", mail}, {"objectID", share->objectId()}}, share->credential()).succeeded);
    }
    // The credential is the sender's own, as in the calls above, so the address alone can cause
    // the refusal.
    const Outcome stranger = call("sendMailsToReceivers", {{"mail", "eve@example.com"}, {"objectID", share->objectId()}},
                                  share->credential());
    EXPECT_FALSE(stranger.succeeded);
    EXPECT_EQ(message(stranger), "This address is not a recipient of the share.");

    const auto outbox = platform::DeviceFolder::cloud() / "backend" / "outbox";
    const auto names = platform::NSFileManager::contentsOfDirectoryAtPath(outbox);
    ASSERT_TRUE(names);
    // Two mails, not three: the refused call must leave nothing in the outbox.
    ASSERT_EQ(names->size(), 2u);
    // Carol is second both among the recipients and in the order of the calls, and her mail
    // carries the suffix -1.
    const auto second = platform::NSFileManager::contentsAtPath(outbox / (share->objectId() + "-1.eml"));
    ASSERT_TRUE(second);
    const std::string text(second->begin(), second->end());
    // The plus sign is expected as it is, not as %2B, so a change in how the link is escaped fails
    // here.
    EXPECT_NE(text.find("kestrin://sharing/import?objectId=" + share->objectId() + "&mail=carol+v@example.org"),
              std::string::npos);
    EXPECT_NE(text.find("To: <carol+v@example.org>"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(outbox / names->front()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BackendServiceTest, AShareEndsWithItsTimeToLiveOnTheServersClock) {
    auto share = savedShare({"bob@example.com"}, 60);
    // The same arguments are sent before and after the clock moves, so the different answers can
    // come from the service's time alone.
    const nlohmann::json validity = {{"createdAt", share->createdAt()}, {"timeToLive", 60}};
    EXPECT_TRUE(call("isReceiverValid", validity).succeeded);
    EXPECT_TRUE(download(share->fileForKey("vqis"), share->credential()).second.succeeded);

    // timeToLive counts minutes while advance takes seconds: 60 minutes are 3600 seconds, and 3660
    // lands one minute past the end.
    ASSERT_TRUE(backend_->advance(61 * 60));
    const Outcome late = call("isReceiverValid", validity);
    EXPECT_FALSE(late.succeeded);
    EXPECT_EQ(message(late), "The shared items are not available anymore: their availability period is over.");
    // The client cannot stretch the period: the file keeps the record's end of life.
    EXPECT_FALSE(call("isReceiverValid", {{"createdAt", "2026-06-16"}, {"timeToLive", 60}}).succeeded);
    const auto [data, outcome] = download(share->fileForKey("vqis"), share->credential());
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(message(outcome), "The file is not available anymore.");
}

TEST_F(BackendServiceTest, ThePackageIsDroppedOnlyOnceEveryRecipientHasItAndTheRecordStays) {
    auto share = savedShare({"bob@example.com", "carol@example.com"}, 60);
    // This call and the accepted one below differ in alreadySent alone: one of the two recipients
    // is not enough, both are.
    const Outcome early =
        call("removeFileDownloaded", {{"senderRequestId", share->objectId()}, {"alreadySent", {"bob@example.com"}}},
             rightProof());
    EXPECT_FALSE(early.succeeded);
    EXPECT_EQ(message(early), "Not every recipient has downloaded the shared items.");
    // A refused removal must leave the package downloadable for the recipient who still lacks it.
    EXPECT_TRUE(download(share->fileForKey("vqis"), rightProof()).second.succeeded);

    EXPECT_TRUE(call("removeFileDownloaded",
                     {{"senderRequestId", share->objectId()}, {"alreadySent", {"bob@example.com", "carol@example.com"}}},
                     rightProof())
                    .succeeded);
    auto [record, fetched] = fetch(share->objectId(), share->credential());
    ASSERT_TRUE(fetched.succeeded);
    EXPECT_FALSE(record->fileForKey("vqis"));
    EXPECT_EQ(record->objectForKey("subject"), "Ann wants to securely share 2 items with you");
    // The local share still holds the old reference, so this asks for the dropped file by its
    // former url, with a valid credential.
    EXPECT_FALSE(download(share->fileForKey("vqis"), share->credential()).second.succeeded);
}

TEST_F(BackendServiceTest, StaleCopiesOfARecordChangeOnlyWhatTheyChangedAndNeverBringBackADroppedFile) {
    auto share = savedShare({"bob@example.com", "carol@example.com"}, 60);
    // Two recipients' devices fetch the share with the key's proof before either saves.
    auto bobs = fetch(share->objectId(), rightProof()).first;
    auto carols = fetch(share->objectId(), rightProof()).first;
    ASSERT_TRUE(bobs && carols);
    // Carol's copy was fetched before this save and knows nothing of Bob. The service has to add
    // to the stored list: Bob's save makes it [bob], and Carol's makes it [bob, carol] instead of
    // replacing it with [carol].
    bobs->addUniqueObject("bob@example.com", "alreadySent");
    ASSERT_TRUE(save(bobs).succeeded);
    carols->addUniqueObject("carol@example.com", "alreadySent");
    // The second add of the same address must have no effect: the list expected below names Carol
    // once.
    carols->addUniqueObject("carol@example.com", "alreadySent");
    ASSERT_TRUE(save(carols).succeeded);
    const nlohmann::json both = {"bob@example.com", "carol@example.com"};
    EXPECT_EQ(carols->objectForKey("alreadySent"), both) << "the save answers the merged list";
    EXPECT_EQ(fetch(share->objectId()).first->objectForKey("alreadySent"), both);

    // The package goes; a copy fetched before sets another key and removes one.
    // The sender's copy.
    auto stale = fetch(share->objectId(), share->credential()).first;
    // The stale copy was fetched before this call and so still carries the file's reference;
    // saving its other changes must not send that reference back.
    ASSERT_TRUE(call("removeFileDownloaded", {{"senderRequestId", share->objectId()}, {"alreadySent", both}},
                     share->credential())
                    .succeeded);
    stale->setObject("Renamed", "subject");
    stale->removeObjectForKey("timeToLive");
    ASSERT_TRUE(save(stale).succeeded);
    auto now = fetch(share->objectId(), share->credential()).first;
    EXPECT_EQ(now->objectForKey("subject"), "Renamed");
    EXPECT_TRUE(now->objectForKey("timeToLive").is_null());
    EXPECT_FALSE(now->fileForKey("vqis"));
    EXPECT_EQ(now->objectForKey("alreadySent"), both);
    // Naming the dropped file again is refused, and changes nothing.
    stale->setObject(share->objectForKey("vqis"), "vqis");
    // The new subject travels in the same save as the refused file. It must still read "Renamed"
    // afterwards, which shows that a save is applied whole or not at all.
    stale->setObject("Again", "subject");
    EXPECT_EQ(message(save(stale)), "The file of \"vqis\" does not exist.");
    now = fetch(share->objectId(), share->credential()).first;
    EXPECT_FALSE(now->fileForKey("vqis"));
    EXPECT_EQ(now->objectForKey("subject"), "Renamed");
}

TEST_F(BackendServiceTest, BadCallsAnswerWithTheServicesMessage) {
    const Outcome unknown = call("dropEverything", nlohmann::json::object());
    EXPECT_EQ(message(unknown), "Invalid function: \"dropEverything\"");
    // createdAt is missing and timeToLive is a string instead of a number; one message covers
    // both.
    EXPECT_EQ(message(call("isReceiverValid", {{"timeToLive", "60"}})),
              "\"createdAt\" and \"timeToLive\" are required.");
    nlohmann::json deep = 1;
    // Forty passes leave the 1 inside forty arrays. json::array makes the wrapping explicit, since
    // plain braces around a single json value may copy it on some compilers and add no depth.
    for (int i = 0; i < 40; ++i) deep = nlohmann::json::array({deep});
    EXPECT_EQ(message(call("isReceiverValid", {{"x", deep}})), "The request is not a JSON object.");
    const Outcome large = call("isReceiverValid", {{"x", std::string(2 * 1024 * 1024, 'x')}});
    EXPECT_FALSE(large.succeeded);
    EXPECT_EQ(message(large), "The request is too large.");
    // The service still answers afterwards.
    EXPECT_TRUE(save(newShare({"bob@example.com"})).succeeded);
}

TEST_F(BackendServiceTest, AnUnreachedServiceIsAConnectionFailure) {
    // The process is gone, but the setting still names its address, so the client really tries a
    // port where the service no longer listens.
    backend_.reset();
    const Outcome outcome = call("isReceiverValid", nlohmann::json::object());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, platform::kBackendErrorConnectionFailed);
    EXPECT_FALSE(message(outcome).empty());
}

}  // namespace
}  // namespace kestrin::test
