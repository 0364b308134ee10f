#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/BackendCloudFunction.h"
#include "platform/backend/BackendError.h"
#include "platform/backend/BackendFile.h"
#include "platform/backend/BackendObject.h"
#include "platform/backend/BackendQuery.h"
#include "platform/backend/BackendRequest.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "tests/backend-server/BackendDeviceTest.h"

namespace kestrin::test {
namespace {

// The outcome of a call whose completion has run.
struct Outcome {
    bool done = false;
    bool succeeded = false;
    std::optional<platform::Error> error;
    std::vector<int> progress;
    bool progressOnMain = true;
};

Outcome finished(bool succeeded, const std::optional<platform::Error>& error) {
    Outcome outcome;
    outcome.done = true;
    outcome.succeeded = succeeded;
    outcome.error = error;
    return outcome;
}

// A device, its cloud folder and the backend serving it.
class BackendServiceTest : public BackendDeviceTest {
protected:
    Outcome save(const std::shared_ptr<platform::BackendObject>& record) {
        Outcome outcome;
        record->saveInBackgroundWithBlock([&](bool ok, const std::optional<platform::Error>& error) {
            outcome = finished(ok, error);
        });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return outcome;
    }
    Outcome upload(const std::shared_ptr<platform::BackendFile>& file) {
        Outcome outcome;
        file->saveInBackgroundWithBlock(
            [&](bool ok, const std::optional<platform::Error>& error) {
                outcome.done = true;
                outcome.succeeded = ok;
                outcome.error = error;
            },
            [&](int percent) {
                outcome.progressOnMain &= platform::MainRunLoop::isMainThread();
                outcome.progress.push_back(percent);
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return outcome;
    }
    std::pair<platform::Bytes, Outcome> download(const std::shared_ptr<platform::BackendFile>& file) {
        Outcome outcome;
        platform::Bytes data;
        file->getDataInBackgroundWithBlock(
            [&](const platform::Bytes& bytes, const std::optional<platform::Error>& error) {
                outcome.done = true;
                outcome.succeeded = !error;
                outcome.error = error;
                data = bytes;
            },
            [&](int percent) { outcome.progress.push_back(percent); });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return {data, outcome};
    }
    std::pair<std::shared_ptr<platform::BackendObject>, Outcome> fetch(const std::string& id) {
        Outcome outcome;
        std::shared_ptr<platform::BackendObject> found;
        platform::BackendQuery::getObjectInBackgroundWithId(
            "SenderRequest", id,
            [&](const std::shared_ptr<platform::BackendObject>& object, const std::optional<platform::Error>& error) {
                outcome = finished(object != nullptr, error);
                found = object;
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return {found, outcome};
    }
    Outcome call(const std::string& name, const nlohmann::json& parameters) {
        Outcome outcome;
        platform::BackendCloudFunction::callFunctionInBackground(
            name, parameters, [&](const nlohmann::json&, const std::optional<platform::Error>& error) {
                outcome = finished(!error, error);
            });
        EXPECT_TRUE(settleUntil([&] { return outcome.done; }));
        return outcome;
    }

    // A share of a package to the recipients, saved; its file uploaded.
    std::shared_ptr<platform::BackendObject> savedShare(const std::vector<std::string>& receivers, long minutes,
                                                        const platform::Bytes& package = platform::Bytes(1000, 7)) {
        auto file = platform::BackendFile::fileWithName("items.vqis", package);
        EXPECT_TRUE(upload(file).succeeded);
        auto record = platform::BackendObject::objectWithClassName("SenderRequest");
        record->setObject(receivers, "receiversMails");
        record->setObject(true, "autoDestruct");
        record->setFile(file, "vqis");
        record->setObject("Ann wants to securely share 2 items with you", "subject");
        record->setObject("<a href=\"kestrin://sharing/import?objectId=<objectId>&mail=<mail>\">Open</a>",
                          "senderMessage");
        record->setObject(minutes, "timeToLive");
        EXPECT_TRUE(save(record).succeeded);
        return record;
    }

    static std::string message(const Outcome& outcome) {
        return outcome.error ? platform::BackendError::message(*outcome.error) : std::string();
    }
};

TEST_F(BackendServiceTest, RecordsGetTheirIdentifierAndCreationFromTheServiceAndKeepThemOnUpdate) {
    auto record = platform::BackendObject::objectWithClassName("SenderRequest");
    record->setObject("A1B2", "salt");
    record->setObject("forged", "objectId");
    ASSERT_TRUE(save(record).succeeded);
    EXPECT_EQ(record->objectId().size(), 10u);
    EXPECT_NE(record->objectId(), "forged");
    EXPECT_EQ(record->createdAt().size(), 24u);

    auto [fetched, outcome] = fetch(record->objectId());
    ASSERT_TRUE(outcome.succeeded);
    EXPECT_EQ(fetched->objectForKey("salt"), "A1B2");
    EXPECT_EQ(fetched->createdAt(), record->createdAt());

    fetched->setObject(std::vector<std::string>{"bob@example.com"}, "alreadySent");
    ASSERT_TRUE(save(fetched).succeeded);
    EXPECT_EQ(fetched->objectId(), record->objectId());
    EXPECT_EQ(fetch(record->objectId()).first->objectForKey("alreadySent"), nlohmann::json({"bob@example.com"}));
    EXPECT_EQ(fetch(record->objectId()).first->createdAt(), record->createdAt());

    auto [missing, missingOutcome] = fetch("NoSuchOne1");
    EXPECT_FALSE(missing);
    ASSERT_TRUE(missingOutcome.error);
    EXPECT_EQ(missingOutcome.error->code, platform::kBackendErrorObjectNotFound);
    EXPECT_EQ(message(missingOutcome), "Object not found.");
}

TEST_F(BackendServiceTest, FilesGoUpAndComeBackWholeWithGrowingPercentagesOnTheMainQueue) {
    platform::Bytes package(3 * 1024 * 1024);
    for (size_t i = 0; i < package.size(); ++i) package[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    auto file = platform::BackendFile::fileWithName("items.vqis", package);
    const Outcome sent = upload(file);
    ASSERT_TRUE(sent.succeeded) << message(sent);
    EXPECT_TRUE(file->isUploaded());
    EXPECT_TRUE(sent.progressOnMain);
    ASSERT_FALSE(sent.progress.empty());
    EXPECT_TRUE(std::is_sorted(sent.progress.begin(), sent.progress.end()));
    EXPECT_EQ(sent.progress.back(), 100);

    auto record = platform::BackendObject::objectWithClassName("SenderRequest");
    record->setFile(file, "vqis");
    ASSERT_TRUE(save(record).succeeded);
    auto stored = fetch(record->objectId()).first->fileForKey("vqis");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name(), "items.vqis");
    auto [data, received] = download(stored);
    ASSERT_TRUE(received.succeeded) << message(received);
    EXPECT_EQ(data, package);
    EXPECT_TRUE(std::is_sorted(received.progress.begin(), received.progress.end()));
    EXPECT_EQ(received.progress.back(), 100);
    // Stored owner-only.
    const auto folder = platform::DeviceFolder::cloud() / "backend" / "files";
    EXPECT_EQ(std::filesystem::status(folder / stored->url()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BackendServiceTest, ARecordPointsOnlyAtAFileOfItsOwn) {
    auto first = savedShare({"bob@example.com"}, 60);
    auto thief = platform::BackendObject::objectWithClassName("SenderRequest");
    thief->setObject(first->objectForKey("vqis"), "vqis");
    const Outcome taken = save(thief);
    EXPECT_FALSE(taken.succeeded);
    EXPECT_EQ(message(taken), "The file of \"vqis\" belongs to another record.");

    auto invented = platform::BackendObject::objectWithClassName("SenderRequest");
    invented->setObject({{"__type", "File"}, {"name", "items.vqis"}, {"url", "records.sqlite"}}, "vqis");
    EXPECT_EQ(message(save(invented)), "The file of \"vqis\" does not exist.");
}

TEST_F(BackendServiceTest, MailsGoToTheOutboxOnePerRecipientWithThePlaceholdersFilled) {
    auto share = savedShare({"bob@example.com", "carol+v@example.org"}, 60);
    for (const char* mail : {"bob@example.com", "carol+v@example.org"}) {
        EXPECT_TRUE(call("sendMailsToReceivers", {{"mail", mail}, {"objectID", share->objectId()}}).succeeded);
    }
    const Outcome stranger = call("sendMailsToReceivers", {{"mail", "eve@example.com"}, {"objectID", share->objectId()}});
    EXPECT_FALSE(stranger.succeeded);
    EXPECT_EQ(message(stranger), "This address is not a recipient of the share.");

    const auto outbox = platform::DeviceFolder::cloud() / "backend" / "outbox";
    const auto names = platform::NSFileManager::contentsOfDirectoryAtPath(outbox);
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 2u);
    const auto second = platform::NSFileManager::contentsAtPath(outbox / (share->objectId() + "-1.eml"));
    ASSERT_TRUE(second);
    const std::string text(second->begin(), second->end());
    EXPECT_NE(text.find("kestrin://sharing/import?objectId=" + share->objectId() + "&mail=carol+v@example.org"),
              std::string::npos);
    EXPECT_NE(text.find("To: <carol+v@example.org>"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(outbox / names->front()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(BackendServiceTest, AShareEndsWithItsTimeToLiveOnTheServersClock) {
    auto share = savedShare({"bob@example.com"}, 60);
    const nlohmann::json validity = {{"createdAt", share->createdAt()}, {"timeToLive", 60}};
    EXPECT_TRUE(call("isReceiverValid", validity).succeeded);
    EXPECT_TRUE(download(share->fileForKey("vqis")).second.succeeded);

    ASSERT_TRUE(backend_->advance(61 * 60));
    const Outcome late = call("isReceiverValid", validity);
    EXPECT_FALSE(late.succeeded);
    EXPECT_EQ(message(late), "The shared items are not available anymore: their availability period is over.");
    // The client cannot stretch the period: the file keeps the record's end of life.
    EXPECT_FALSE(call("isReceiverValid", {{"createdAt", "2026-06-16"}, {"timeToLive", 60}}).succeeded);
    const auto [data, outcome] = download(share->fileForKey("vqis"));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(message(outcome), "The file is not available anymore.");
}

TEST_F(BackendServiceTest, ThePackageIsDroppedOnlyOnceEveryRecipientHasItAndTheRecordStays) {
    auto share = savedShare({"bob@example.com", "carol@example.com"}, 60);
    const Outcome early =
        call("removeFileDownloaded", {{"senderRequestId", share->objectId()}, {"alreadySent", {"bob@example.com"}}});
    EXPECT_FALSE(early.succeeded);
    EXPECT_EQ(message(early), "Not every recipient has downloaded the shared items.");
    EXPECT_TRUE(download(share->fileForKey("vqis")).second.succeeded);

    EXPECT_TRUE(call("removeFileDownloaded", {{"senderRequestId", share->objectId()},
                                              {"alreadySent", {"bob@example.com", "carol@example.com"}}})
                    .succeeded);
    auto [record, fetched] = fetch(share->objectId());
    ASSERT_TRUE(fetched.succeeded);
    EXPECT_FALSE(record->fileForKey("vqis"));
    EXPECT_EQ(record->objectForKey("subject"), "Ann wants to securely share 2 items with you");
    EXPECT_FALSE(download(share->fileForKey("vqis")).second.succeeded);
}

TEST_F(BackendServiceTest, StaleCopiesOfARecordChangeOnlyWhatTheyChangedAndNeverBringBackADroppedFile) {
    auto share = savedShare({"bob@example.com", "carol@example.com"}, 60);
    // Two devices fetch the share before either saves.
    auto bobs = fetch(share->objectId()).first;
    auto carols = fetch(share->objectId()).first;
    ASSERT_TRUE(bobs && carols);
    bobs->addUniqueObject("bob@example.com", "alreadySent");
    ASSERT_TRUE(save(bobs).succeeded);
    carols->addUniqueObject("carol@example.com", "alreadySent");
    carols->addUniqueObject("carol@example.com", "alreadySent");
    ASSERT_TRUE(save(carols).succeeded);
    const nlohmann::json both = {"bob@example.com", "carol@example.com"};
    EXPECT_EQ(carols->objectForKey("alreadySent"), both) << "the save answers the merged list";
    EXPECT_EQ(fetch(share->objectId()).first->objectForKey("alreadySent"), both);

    // The package goes; a copy fetched before sets another key and removes one.
    auto stale = fetch(share->objectId()).first;
    ASSERT_TRUE(call("removeFileDownloaded", {{"senderRequestId", share->objectId()}, {"alreadySent", both}}).succeeded);
    stale->setObject("Renamed", "subject");
    stale->removeObjectForKey("timeToLive");
    ASSERT_TRUE(save(stale).succeeded);
    auto now = fetch(share->objectId()).first;
    EXPECT_EQ(now->objectForKey("subject"), "Renamed");
    EXPECT_TRUE(now->objectForKey("timeToLive").is_null());
    EXPECT_FALSE(now->fileForKey("vqis"));
    EXPECT_EQ(now->objectForKey("alreadySent"), both);
    // Naming the dropped file again is refused, and changes nothing.
    stale->setObject(share->objectForKey("vqis"), "vqis");
    stale->setObject("Again", "subject");
    EXPECT_EQ(message(save(stale)), "The file of \"vqis\" does not exist.");
    now = fetch(share->objectId()).first;
    EXPECT_FALSE(now->fileForKey("vqis"));
    EXPECT_EQ(now->objectForKey("subject"), "Renamed");
}

TEST_F(BackendServiceTest, BadCallsAnswerWithTheServicesMessage) {
    const Outcome unknown = call("dropEverything", nlohmann::json::object());
    EXPECT_EQ(message(unknown), "Invalid function: \"dropEverything\"");
    EXPECT_EQ(message(call("isReceiverValid", {{"timeToLive", "60"}})),
              "\"createdAt\" and \"timeToLive\" are required.");
    nlohmann::json deep = 1;
    for (int i = 0; i < 40; ++i) deep = nlohmann::json::array({deep});
    EXPECT_EQ(message(call("isReceiverValid", {{"x", deep}})), "The request is not a JSON object.");
    const Outcome large = call("isReceiverValid", {{"x", std::string(2 * 1024 * 1024, 'x')}});
    EXPECT_FALSE(large.succeeded);
    EXPECT_EQ(message(large), "The request is too large.");
    // The service still answers afterwards.
    auto record = platform::BackendObject::objectWithClassName("SenderRequest");
    EXPECT_TRUE(save(record).succeeded);
}

TEST_F(BackendServiceTest, AnUnreachedServiceIsAConnectionFailure) {
    backend_.reset();
    const Outcome outcome = call("isReceiverValid", nlohmann::json::object());
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, platform::kBackendErrorConnectionFailed);
    EXPECT_FALSE(message(outcome).empty());
}

}  // namespace
}  // namespace kestrin::test
