/*
 * Runs the upload site over HTTP and checks which forms it stores, under which name, and what
 * remains when an upload is refused or cut off. The body arrives in a hidden temporary file, and a
 * finished upload appears under its final name and is announced by a notification that the fixture
 * records together with the file's content at that moment. Connections of one site share their
 * space reservations, so uploads running at the same time are measured together. Some tests use
 * raw sockets to control where the request is split or broken off.
 */
#include "backup/http/MyHTTPUploadConnection.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/NSNotificationCenter.h"
#include "store/EncFileManagement.h"
#include "tests/backup/http/WifiSiteFixture.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/SettleUntil.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kForm = "multipart/form-data; boundary=----kestrin";

// Delimiter lines have six dashes: two from the multipart format and four that belong to the
// boundary in kForm. The note part comes first, so the site has to pass over a part without a
// file. The file name is inserted as it is, without escaping, which lets tests send backslashes
// and control characters.
std::string formBody(const std::string& fileName, const std::string& bytes) {
    return "------kestrin\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nx\r\n"
           "------kestrin\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
           fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n------kestrin--\r\n";
}

class UploadSiteTest : public WifiSiteTest {
protected:
    void SetUp() override {
        WifiSiteTest::SetUp();
        folder_ = EncFileManagement::dirTemp() / "WifiUpload";
        // The callback takes the lock because it need not run on the test's thread. It reads the
        // file at once, so the content recorded is that of the moment of the notification and not
        // of some later time.
        observer_ = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            MyHTTPUploadConnection::kNewFileUploadedNotification, nullptr, [this](const platform::NSNotification& note) {
                const std::string path = note.userInfo[MyHTTPUploadConnection::kFileKey].stringOr();
                std::lock_guard lock(mutex_);
                posted_.push_back(path);
                // The file is complete when the notification comes.
                contentAtPost_.push_back(readFile(path));
            });
    }
    void TearDown() override {
        // Dropped before the base tears down, as the callback writes to members of this fixture.
        observer_.reset();
        WifiSiteTest::TearDown();
    }
    void serveUploads(std::uint64_t space = UINT64_MAX) {
        // The reservations are created once, when the lambda is made, so all connections of this
        // site share them. The space provider gives the same number however much has been written;
        // without an argument that number is so large that no test upload reaches it.
        serve([folder = folder_, space, reservations = std::make_shared<UploadSpaceReservations>()] {
            return std::make_unique<MyHTTPUploadConnection>(folder, reservations,
                                                            [space](const fs::path&) { return space; });
        });
    }
    std::vector<std::string> posted() {
        // Returns a copy made under the lock, so the caller can compare it freely. Calling this
        // while holding mutex_ would deadlock, as std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(mutex_);
        return posted_;
    }

    fs::path folder_;
    std::shared_ptr<platform::NotificationObserver> observer_;
    std::mutex mutex_;
    std::vector<std::string> posted_;
    std::vector<std::string> contentAtPost_;
};

TEST_F(UploadSiteTest, AWindowsPathSentByTheCurlCommandIsStoredUnderItsLastName) {
    serveUploads();
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i % 251);
    bytes += "\r\n------kestrin";  // the boundary of another form inside the file
    const fs::path source = root() / "b.vqbx";
    writeFile(source, bytes);
    const auto page = curl({"-F", "file=@" + source.string() + ";filename=C:\\x\\b.vqbx", url("/")});
    EXPECT_NE(page.find("File has been uploaded. Please return to iPad/Iphone to finish restoring your backup"),
              std::string::npos)
        << page;
    EXPECT_TRUE(readFile(folder_ / "b.vqbx") == bytes);
    // A single entry also shows that the temporary file is gone.
    EXPECT_EQ(entries(folder_), std::vector<std::string>{"b.vqbx"});
    EXPECT_EQ(posted(), std::vector<std::string>{(folder_ / "b.vqbx").string()});
    // Taken only now, after the call to posted() above has released the same mutex.
    std::lock_guard lock(mutex_);
    EXPECT_TRUE(contentAtPost_.at(0) == bytes);
    EXPECT_EQ(fs::status(folder_ / "b.vqbx").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(UploadSiteTest, HeadersSplitAcrossChunksAndASecondUploadReplacesTheFirst) {
    serveUploads();
    const std::string body = formBody("b.vqbx", "second");
    // The name is already in use when the upload arrives, so the new file has to take the old
    // one's place.
    writeFile(folder_ / "b.vqbx", "first");
    const std::string head = "POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: " + std::string(kForm) +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    // Cut inside the request head, inside the boundary, inside the part
    // headers and inside the closing boundary.
    const std::string all = head + body;
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // The offsets depend on the exact text of head and body. The cut at 140 falls inside the file
    // name, between "b.vqb" and "x", and the last one splits the closing line into "------kes" and
    // "trin--" with its line break. Changing formBody or the name moves these places.
    for (std::size_t cut : {std::size_t{20}, head.size() + 5, head.size() + 60, head.size() + 140, all.size() - 8}) {
        pieces.push_back(all.substr(at, cut - at));
        at = cut;
    }
    pieces.push_back(all.substr(at));
    const auto answer = LoopbackClient::exchange(port(), pieces, 30ms);
    EXPECT_EQ(LoopbackClient::statusOf(answer), 200) << answer;
    EXPECT_EQ(readFile(folder_ / "b.vqbx"), "second");
    EXPECT_EQ(posted().size(), 1u);
}

TEST_F(UploadSiteTest, RefusedUploadsLeaveNothingBehind) {
    struct Case {
        const char* name;
        std::string contentType;
        std::string body;
        long status;
        std::uint64_t space = UINT64_MAX;
    };
    // In the first row a body of more than 2000 bytes meets 1000 bytes of free space. The
    // extension is compared with its case, and "a\.." is judged by its last component, "..". The
    // row without a closing boundary stops after 150 bytes, inside the Content-Type line of the
    // file part, before any byte of the file.
    const std::vector<Case> cases = {
        {"larger than the free space", kForm, formBody("big.vqbx", std::string(2000, 'x')), 413, 1000},
        {"wrong extension", kForm, formBody("evil.sh", "#!/bin/sh"), 415},
        {"upper-case extension", kForm, formBody("b.VQBX", "x"), 415},
        {"dot dot", kForm, formBody("..", "x"), 415},
        {"parent folder only", kForm, formBody("a\\..", "x"), 415},
        {"control character", kForm, formBody("a\tb.vqbx", "x"), 415},
        {"no closing boundary", kForm, formBody("b.vqbx", "x").substr(0, 150), 400},
        {"garbage after the boundary", kForm, "------kestrin\r\nX: y\r\n\r\nd\r\n------kestrinjunk", 400},
        {"no multipart", "application/octet-stream", "raw bytes", 400},
        {"no boundary", "multipart/form-data", formBody("b.vqbx", "x"), 400},
    };
    for (const auto& c : cases) {
        serveUploads(c.space);
        auto answer = post("/", c.contentType, c.body);
        EXPECT_EQ(answer.status, c.status) << c.name;
        if (c.status == 415) {
            EXPECT_NE(answer.body.find("File must have .vqb* extension. Please try again."), std::string::npos);
        }
        EXPECT_TRUE(entries(folder_).empty()) << c.name;
        // Each row gets a new site, because the free space is fixed when serving starts, and an
        // empty folder, so that one row cannot hide what another left.
        TearDown();
        SetUp();
    }
    // SetUp does not clear posted_, so this one check covers the whole table.
    EXPECT_TRUE(posted().empty());
}

TEST_F(UploadSiteTest, TraversalNamesLandInTheUploadFolderOnly) {
    serveUploads();
    for (const char* name : {"../../escape.vqbx", "..\\..\\escape.vqbx", "/etc/escape.vqbx"}) {
        EXPECT_EQ(post("/", kForm, formBody(name, "inside")).status, 200) << name;
    }
    // All three names reduce to the same last component, so each upload replaces the one before
    // and a single file remains.
    EXPECT_EQ(entries(folder_), std::vector<std::string>{"escape.vqbx"});
    EXPECT_FALSE(fs::exists(EncFileManagement::dirTemp() / "escape.vqbx"));
    EXPECT_FALSE(fs::exists(root() / "escape.vqbx"));
    // Posting elsewhere than the form's address is not found.
    EXPECT_EQ(post("/BACKUP/x.vqbx", kForm, formBody("x.vqbx", "x")).status, 404);
    EXPECT_FALSE(fs::exists(folder_ / "x.vqbx"));
}

TEST_F(UploadSiteTest, AnUploadCutShortIsDeleted) {
    serveUploads();
    const std::string body = formBody("cut.vqbx", std::string(100000, 'y'));
    {
        // The request announces the full length but sends only 50000 bytes. The inner block ends
        // the client's life, and with it the connection, while the site is still waiting for the
        // rest.
        LoopbackClient client(port());
        ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nContent-Type: " + std::string(kForm) +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                body.substr(0, 50000)));
        // The temporary file exists while the body arrives, hidden.
        ASSERT_TRUE(settleUntil([&] { return !entries(folder_).empty(); }));
        const auto during = entries(folder_);
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during[0].substr(0, 8), ".upload-");
    }
    // The site notices the closed connection in its own time, so the test waits for the file to go
    // instead of checking once.
    EXPECT_TRUE(settleUntil([&] { return entries(folder_).empty(); }));
    EXPECT_TRUE(posted().empty());
}

TEST_F(UploadSiteTest, UploadsSideBySideMustFitTheFreeSpaceTogether) {
    const auto bodyOf = [](const std::string& name) { return formBody(name, std::string(1000, name[0])); };
    const auto headOf = [](const std::string& body) {
        return "POST / HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: " + std::string(kForm) +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    };
    // Looks for the prefix of the temporary files, since finished uploads stay in the folder and
    // it is no longer empty after the first.
    const auto partlyWritten = [&] {
        for (const auto& name : entries(folder_)) {
            if (name.rfind(".upload-", 0) == 0) return true;
        }
        return false;
    };
    // Room for any one of these uploads, not for two.
    const std::string first = bodyOf("first.vqbx");
    // The first body is 1209 bytes, which makes the free space 2417. The second is 1210 because
    // its name is one letter longer: it fits alone, but the two together need 2419.
    serveUploads(2 * first.size() - 1);

    LoopbackClient under(port());
    ASSERT_TRUE(under.send(headOf(first) + first.substr(0, 600)));
    // Without this wait the second request could arrive before the first had claimed its space,
    // and would then be accepted.
    ASSERT_TRUE(settleUntil(partlyWritten)) << "the first upload is under way";
    // The second fits the free space on its own, not beside the first.
    EXPECT_EQ(post("/", kForm, bodyOf("second.vqbx")).status, 413);
    ASSERT_TRUE(under.send(first.substr(600)));
    EXPECT_EQ(LoopbackClient::statusOf(under.readToEnd()), 200);
    EXPECT_EQ(readFile(folder_ / "first.vqbx"), std::string(1000, 'f'));

    // The upload that ended gave its place back (the provider answers the same).
    EXPECT_EQ(post("/", kForm, bodyOf("second.vqbx")).status, 200);
    // So does one cut short.
    {
        LoopbackClient cut(port());
        const std::string third = bodyOf("third.vqbx");
        ASSERT_TRUE(cut.send(headOf(third) + third.substr(0, 600)));
        ASSERT_TRUE(settleUntil(partlyWritten));
    }
    ASSERT_TRUE(settleUntil([&] { return !partlyWritten(); }));
    // The third and fourth bodies would need 2419 bytes together, so this succeeds only if the
    // broken upload no longer counts.
    EXPECT_EQ(post("/", kForm, bodyOf("fourth.vqbx")).status, 200);
    // The outer parentheses keep the macro from reading the commas of the list as separate
    // arguments.
    EXPECT_EQ(entries(folder_), (std::vector<std::string>{"first.vqbx", "fourth.vqbx", "second.vqbx"}));
}

TEST_F(UploadSiteTest, AFormWithoutAFileAsksForOne) {
    serveUploads();
    // An empty file name is what a browser sends when no file was chosen. It is answered with the
    // page and a request for a file, not with an error status.
    auto answer = post("/", kForm, formBody("", ""));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("Please upload your backup"), std::string::npos);
    EXPECT_TRUE(entries(folder_).empty());
    EXPECT_TRUE(posted().empty());
    auto page = fetch("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("'Please upload your backup'"), std::string::npos);
    EXPECT_EQ(page.body.find("[["), std::string::npos);
    EXPECT_EQ(fetch("/WifiUpload/").status, 404);
    EXPECT_EQ(fetch("/upload.png").status, 200);
}

TEST_F(UploadSiteTest, ConcurrentUploadsEachLandWhole) {
    serveUploads();
    std::vector<std::thread> clients;
    std::atomic<int> good{0};
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            const std::string name = "c" + std::to_string(c) + ".vqbx";
            // Each client sends its own letter and its own length, 50000 to 50005 bytes, so bytes
            // mixed between uploads or a lost end would show. The counter is atomic because six
            // threads raise it.
            if (post("/", kForm, formBody(name, std::string(50000 + c, static_cast<char>('a' + c)))).status == 200) ++good;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(good, 6);
    const auto names = entries(folder_);
    ASSERT_EQ(names.size(), 6u);
    for (int c = 0; c < 6; ++c) {
        // Matching names[c] to client c relies on entries giving the names in sorted order, c0 to
        // c5.
        EXPECT_EQ(readFile(folder_ / names[c]), std::string(50000 + c, static_cast<char>('a' + c)));
    }
    EXPECT_EQ(posted().size(), 6u);
}

}  // namespace
}  // namespace kestrin::test
