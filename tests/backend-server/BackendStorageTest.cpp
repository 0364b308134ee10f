#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend-server/BackendRecordStore.h"
#include "backend-server/BackendServerClock.h"
#include "platform/foundation/DeviceFolder.h"
#include "tests/backend-server/BackendDeviceTest.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/RunSQL.h"

namespace kestrin::test {
namespace {

// What the service answered one raw request.
struct Answer {
    int status = 0;
    nlohmann::json body;
};

// The service's files, records and their bound, through raw requests to the
// running kestrin-backend; what is stored is looked at on disk.
class BackendStorageTest : public BackendDeviceTest {
protected:
    static std::filesystem::path filesFolder() { return platform::DeviceFolder::cloud() / "backend" / "files"; }

    // The stored files (uploads still coming in are named ".upload-...").
    static std::vector<std::string> storedFiles(bool inFlight = false) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(filesFolder())) {
            const auto name = entry.path().filename().string();
            if ((name.rfind(".upload-", 0) == 0) == inFlight) names.push_back(name);
        }
        return names;
    }

    std::uint16_t port() const {
        const auto& address = backend_->address();
        return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
    }
    static std::string head(const std::string& method, const std::string& path, std::size_t length,
                            const std::string& headers = {}) {
        return method + " " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
               std::to_string(length) + "\r\n" + headers + "\r\n";
    }
    static Answer answerOf(const std::string& response) {
        return {LoopbackClient::statusOf(response), nlohmann::json::parse(LoopbackClient::bodyOf(response), nullptr, false)};
    }
    Answer request(const std::string& method, const std::string& path, const std::string& body = {}) {
        return answerOf(LoopbackClient::exchange(port(), {head(method, path, body.size()) + body}));
    }
    // The answer to the head alone: a refusal comes before any byte of the body is sent.
    Answer answerToHead(const std::string& method, const std::string& path, std::size_t length,
                        const std::string& headers = {}) {
        LoopbackClient client(port());
        EXPECT_TRUE(client.send(head(method, path, length, headers)));
        return answerOf(client.readToEnd());
    }
    // An upload of `size` bytes; the stored file's url, empty when refused.
    std::string upload(std::size_t size) {
        const Answer answer = request("POST", "/files/part.bin", std::string(size, 'p'));
        EXPECT_EQ(answer.status, 200) << answer.body;
        return answer.status == 200 ? answer.body["result"]["url"].get<std::string>() : std::string();
    }
    // Moves the server's clock on, then lets a request reach it (a sweep is due).
    void advanceAndAsk(double seconds) {
        ASSERT_TRUE(backend_->advance(seconds));
        ASSERT_EQ(request("GET", "/connectivity").status, 200);
    }
    // Starts the service again over the same cloud, with its store bounded.
    void restartBounded(std::uint64_t maxStoreBytes) {
        backend_.reset();
        backend_ = std::make_unique<BackendProcess>(platform::DeviceFolder::cloud(),
                                                    std::vector<std::string>{"--max-store-bytes",
                                                                             std::to_string(maxStoreBytes)});
        ASSERT_TRUE(backend_->listening());
    }
    static void expectStorageFull(const Answer& answer) {
        EXPECT_EQ(answer.status, 507) << answer.body;
        ASSERT_TRUE(answer.body.is_object()) << answer.body;
        EXPECT_EQ(answer.body.value("code", 0), 162) << answer.body;
        EXPECT_EQ(answer.body.value("error", ""), "The service's storage is full. Try again later.") << answer.body;
    }
};

TEST_F(BackendStorageTest, UploadsNoRecordTookAreSweptFromDiskAfterAnHourOfServerClock) {
    for (int i = 0; i < 20; ++i) ASSERT_FALSE(upload(1024 * 1024).empty());
    ASSERT_EQ(storedFiles().size(), 20u);
    advanceAndAsk(59 * 60);
    EXPECT_EQ(storedFiles().size(), 20u) << "an upload lives an hour";
    // Nobody asks for them: the next request past their life sweeps them all.
    advanceAndAsk(2 * 60);
    EXPECT_TRUE(storedFiles().empty());
    EXPECT_TRUE(storedFiles(true).empty());
}

TEST_F(BackendStorageTest, AFileOfARecordIsSweptFromDiskAfterTheRecordsLife) {
    const std::string url = upload(5000);
    ASSERT_FALSE(url.empty());
    const nlohmann::json share = {
        {"receiversMails", {"bob@example.com"}},
        {"keyVerifier", std::string(64, 'a')},
        {"timeToLive", 120},
        {"vqis", {{"__type", "File"}, {"name", "items.vqis"}, {"url", url}}},
    };
    ASSERT_EQ(request("POST", "/classes/SenderRequest", share.dump()).status, 200);
    // Past an unattached upload's life, the record's file stays.
    advanceAndAsk(61 * 60);
    EXPECT_EQ(storedFiles(), std::vector<std::string>{url});
    advanceAndAsk(60 * 60);
    EXPECT_TRUE(storedFiles().empty());
}

TEST_F(BackendStorageTest, WhatWouldPassTheBoundIsRefusedBeforeItsBodyWhileSmallerOnesStillGo) {
    restartBounded(300000);
    ASSERT_FALSE(upload(200000).empty());
    expectStorageFull(answerToHead("POST", "/files/big.bin", 150000));
    EXPECT_EQ(storedFiles().size(), 1u);
    EXPECT_TRUE(storedFiles(true).empty());
    ASSERT_FALSE(upload(50000).empty());

    // Records count too: one of 60 kB would pass the bound, one of a few bytes does not.
    expectStorageFull(answerToHead("POST", "/classes/Notes", 60000));
    const Answer small = request("POST", "/classes/Notes", nlohmann::json{{"text", "short"}}.dump());
    ASSERT_EQ(small.status, 200) << small.body;
    const auto& created = small.body["result"];
    const std::string secret = created.contains("writeSecret") ? created["writeSecret"].get<std::string>() : "";
    expectStorageFull(answerToHead("POST", "/classes/Notes/" + created["objectId"].get<std::string>(), 60000,
                                   secret.empty() ? "" : "X-Kestrin-Write-Secret: " + secret + "\r\n"));

    // Once the uploads' life is over, their room is free again.
    ASSERT_TRUE(backend_->advance(61 * 60));
    ASSERT_FALSE(upload(150000).empty());
    EXPECT_EQ(storedFiles().size(), 1u);
}

TEST_F(BackendStorageTest, TwoUploadsAtOnceCannotPassTheBoundTogether) {
    restartBounded(100000);
    LoopbackClient first(port());
    ASSERT_TRUE(first.send(head("POST", "/files/first.bin", 60000) + std::string(1000, 'f')));
    // Its room is held from the moment its body is taken in.
    ASSERT_TRUE(settleUntil([] { return storedFiles(true).size() == 1; }));
    expectStorageFull(answerToHead("POST", "/files/second.bin", 60000));
    ASSERT_TRUE(first.send(std::string(59000, 'f')));
    EXPECT_EQ(answerOf(first.readToEnd()).status, 200);
    // A body that fits beside it still goes; a failed one gives its room back.
    {
        LoopbackClient cut(port());
        ASSERT_TRUE(cut.send(head("POST", "/files/cut.bin", 30000) + std::string(10, 'c')));
        ASSERT_TRUE(settleUntil([] { return storedFiles(true).size() == 1; }));
    }
    ASSERT_TRUE(settleUntil([] { return storedFiles(true).empty(); }));
    EXPECT_FALSE(upload(30000).empty());
    EXPECT_EQ(storedFiles().size(), 2u);
}

// The store in this process, over a database that an earlier version wrote.
class BackendStoreUpgradeTest : public TestDevice {
protected:
    std::filesystem::path folder() const { return root() / "backend"; }
    void writeFile(const std::string& url, std::size_t size) const {
        std::filesystem::create_directories(folder() / "files");
        std::ofstream(folder() / "files" / url, std::ios::binary) << std::string(size, 'x');
    }
};

TEST_F(BackendStoreUpgradeTest, AnOlderDatabaseOpensWithTheSizesOfItsFilesAndItsEndedFilesSwept) {
    backend::BackendServerClock clock;
    const double now = clock.now();
    std::filesystem::create_directories(folder());
    std::ofstream(folder() / "records.sqlite");  // an empty file is an empty database
    // The schema before the files had their sizes.
    runSQL(folder() / "records.sqlite",
           "CREATE TABLE records (objectId TEXT PRIMARY KEY, className TEXT NOT NULL, createdAt REAL NOT NULL, "
           "body TEXT NOT NULL);"
           "CREATE TABLE files (url TEXT PRIMARY KEY, name TEXT NOT NULL, expiresAt REAL NOT NULL, record TEXT);"
           "INSERT INTO records VALUES ('rec1', 'SenderRequest', " + std::to_string(now) +
               ", '{\"vqis\":{\"__type\":\"File\",\"name\":\"a\",\"url\":\"attached\"}}');"
           "INSERT INTO files VALUES ('live', 'a.bin', " + std::to_string(now + 600) + ", NULL);"
           "INSERT INTO files VALUES ('attached', 'a', " + std::to_string(now + 3000) + ", 'rec1');"
           "INSERT INTO files VALUES ('ended', 'e.bin', " + std::to_string(now - 60) + ", NULL);"
           "INSERT INTO files VALUES ('dropped', 'd.bin', 0, NULL);");
    writeFile("live", 1234);
    writeFile("attached", 500);
    writeFile("ended", 700);
    const std::uint64_t body = std::string("{\"vqis\":{\"__type\":\"File\",\"name\":\"a\",\"url\":\"attached\"}}").size();

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening ? "opened again" : "upgraded");
        std::string message;
        auto store = backend::BackendRecordStore::open(folder(), clock, &message);
        ASSERT_TRUE(store) << message;
        EXPECT_EQ(store->storedBytes(), 1234 + 500 + body);
        EXPECT_FALSE(std::filesystem::exists(folder() / "files" / "ended")) << "swept at open";
        EXPECT_EQ(store->servableFile("live"), folder() / "files" / "live");
        EXPECT_EQ(store->servableFile("attached"), folder() / "files" / "attached");
        EXPECT_FALSE(store->servableFile("dropped"));
    }
    // Opened past the files' lives: their bytes are removed and stop counting.
    clock.advance(3600);
    std::string message;
    auto store = backend::BackendRecordStore::open(folder(), clock, &message);
    ASSERT_TRUE(store) << message;
    EXPECT_EQ(store->storedBytes(), body);
    EXPECT_FALSE(std::filesystem::exists(folder() / "files" / "live"));
    EXPECT_FALSE(std::filesystem::exists(folder() / "files" / "attached"));
}

}  // namespace
}  // namespace kestrin::test
